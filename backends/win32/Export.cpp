// The DLL's one export: the header the host asks for, with the plug-in on
// the Win32 platform.
#include "backends/win32/Win32Platform.h"
#include "plugin/EntryPoints.h"

extern "C" selv::winampVisHeader* winampVisGetHeader() {
  static selv::win32::Win32Platform platform;
  return selv::VisHeaderOn(platform);
}
