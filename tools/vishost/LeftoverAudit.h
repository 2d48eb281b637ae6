// Finds what a plug-in leaves behind after FreeLibrary: windows, window classes and timers whose
// code went away with the DLL. Each is reported and then disarmed, so the host itself survives
// to say so.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "PluginLibrary.h"

namespace vishost {

class LeftoverAudit {
 public:
  LeftoverAudit() = default;
  ~LeftoverAudit() { StopTracking(); }
  LeftoverAudit(const LeftoverAudit&) = delete;
  LeftoverAudit& operator=(const LeftoverAudit&) = delete;

  // Starts recording every window created on this thread, and the class of each. Call before
  // the plug-in is loaded.
  void Begin();
  // Records the windows created on the calling thread too (the render thread), until it ends.
  static void TrackCurrentThread();
  static void UntrackCurrentThread();
  void StopTracking();

  // Call right after FreeLibrary. Returns one line per finding.
  std::vector<std::string> CheckAfterUnload(HMODULE formerHandle, const ImageRange& image, HWND host);
};

}  // namespace vishost
