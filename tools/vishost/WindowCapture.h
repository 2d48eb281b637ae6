// Capturing the plug-in's window into a BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace vishost {

// The window that shows the plug-in's picture: the first visible top-level window of this
// process, in stacking order, that is not the host's (dialogs only when nothing else is there);
// failing that, a visible child of the host window. Null when there is none.
HWND FindPluginWindow(HWND host);

struct CaptureInfo {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
};

// Copies the client area of `window` from its device context into a 24-bit BMP at `path`.
bool CaptureWindow(HWND window, const std::string& path, CaptureInfo& info, std::string& error);

// The same for the whole window, its frame and caption too.
bool CaptureWholeWindow(HWND window, const std::string& path, CaptureInfo& info, std::string& error);

}  // namespace vishost
