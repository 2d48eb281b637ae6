// The display window as a real borderless popup window with a timer.
#pragma once

#include <windows.h>

#include "platform/PixelExpand.h"
#include "platform/Platform.h"

namespace selv::win32 {

class Win32Platform;

class Win32Window final : public DisplayWindow {
 public:
  Win32Window(Win32Platform& platform, WindowEvents& events);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void SetToolWindowStyle() override;
  void Place(int32_t x, int32_t y, int32_t width, int32_t height, bool topMost) override;
  void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void Resize(int32_t width, int32_t height) override;
  void SetTopMost(bool topMost) override;
  void Show() override;
  bool IsVisible() const override;
  Rect Bounds() const override;
  Size ClientSize() const override;
  void SetTimer(bool enabled, uint32_t intervalMs) override;
  void Present(const Picture8& picture, bool stretch) override;
  void PresentFrame(Picture8& picture, const uint8_t* frame, size_t frameStride, bool stretch) override;
  MenuItem* TrackPopupMenu(MenuItem& root, Point screen) override;
  void BeginCaptionDrag() override;
  void ReleaseMouseCapture() override;

  HWND Handle() const { return hwnd_; }

 private:
  // Destroys the window (on its own thread) and what goes with it; the
  // object stays, a window of nothing.
  void ReleaseWindow();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The picture brought into the 32-bit one by expand(colours, scale,
  // stride), which returns the part it wrote, and that copied into the
  // window; false when there is no window or no 32-bit picture.
  template <typename Expand>
  bool ShowExpanded(const Picture8& picture, bool stretch, Expand expand);
  // The 8-bit picture copied into the window by the system.
  void PresentEightBit(const Picture8& picture, bool stretch);
  // The 32-bit picture the palette picture is expanded into, of this size.
  bool PrepareScreenPicture(Size size);
  void FreeScreenPicture();

  Win32Platform& platform_;
  WindowEvents& events_;
  HWND hwnd_ = nullptr;
  HDC windowDc_ = nullptr;  // the window's own, never released
  Size clientSize_;
  HDC screenDc_ = nullptr;
  HBITMAP screenBitmap_ = nullptr;
  HGDIOBJ previousObject_ = nullptr;
  uint32_t* screenBits_ = nullptr;
  ExpansionMemory expansion_;  // what screenBits_ holds
  // The next presentation copies the whole picture into the window.
  bool presentWhole_ = true;
  Size screenSize_;
};

}  // namespace selv::win32
