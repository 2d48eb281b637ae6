/*
 * Picks the plug-in's window from this process's windows and saves its pixels. Both public capture
 * functions go through Capture, which blits from the window's device context into a DIB section
 * and passes those bits to the BMP writer.
 */
#include "WindowCapture.h"

#include <cstdint>

#include "BmpWriter.h"
#include "ProcessWindows.h"

namespace vishost {

HWND FindPluginWindow(HWND host) {
  HWND dialog = nullptr;
  for (HWND hwnd : ProcessTopLevelWindows()) {
    if (hwnd == host || !IsWindowVisible(hwnd)) continue;
    // "#32770" is the system's dialog class. The topmost dialog is only remembered, so an ordinary
    // window further down still wins.
    if (ClassNameOf(hwnd) != "#32770") return hwnd;
    if (dialog == nullptr) dialog = hwnd;
  }
  if (dialog != nullptr) return dialog;
  // EnumChildWindows with a null parent would list top-level windows instead, hence the null test.
  if (host != nullptr && IsWindow(host))
    for (HWND child : ChildWindows(host))
      if (IsWindowVisible(child)) return child;
  return nullptr;
}

namespace {

bool Capture(HWND window, bool whole, const std::string& path, CaptureInfo& info, std::string& error) {
  // Set before any check, so the caller can tell which window was tried even on failure.
  info = {window, 0, 0};
  RECT area{};
  if (window == nullptr || !(whole ? GetWindowRect(window, &area) : GetClientRect(window, &area))) {
    error = "no plug-in window to capture";
    return false;
  }
  info.width = area.right - area.left;
  info.height = area.bottom - area.top;
  if (info.width <= 0 || info.height <= 0) {
    error = "the plug-in window has an empty client area";
    return false;
  }

  // A top-down 32-bit DIB section: its rows are exactly what the BMP writer takes.
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = info.width;
  // A negative height makes the DIB top-down; a positive one would store the bottom row first.
  bmi.bmiHeader.biHeight = -info.height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // Each context has its origin at the corner of the area measured above, so the blit can start at
  // 0,0 in both cases.
  HDC source = whole ? GetWindowDC(window) : GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateDIBSection(source, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = source != nullptr && memory != nullptr && bitmap != nullptr;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, info.width, info.height, source, 0, 0, SRCCOPY) != 0;
    // GDI may batch the blit; it must be finished before the bits are read directly.
    GdiFlush();
    // A bitmap cannot be deleted properly while it is selected into a device context.
    SelectObject(memory, old);
    if (!ok) error = "copying the plug-in window failed";
  } else {
    error = "cannot set up a bitmap for the capture";
  }
  // The bits belong to the bitmap, so they are written out before DeleteObject frees them.
  if (ok) ok = WriteBmp24(path, info.width, info.height, static_cast<const uint8_t*>(bits), error);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  if (source != nullptr) ReleaseDC(window, source);
  return ok;
}

}  // namespace

bool CaptureWindow(HWND window, const std::string& path, CaptureInfo& info, std::string& error) {
  return Capture(window, false, path, info, error);
}

bool CaptureWholeWindow(HWND window, const std::string& path, CaptureInfo& info, std::string& error) {
  return Capture(window, true, path, info, error);
}

}  // namespace vishost
