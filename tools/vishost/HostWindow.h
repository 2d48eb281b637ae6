// The host's main window, the one the plug-in gets as hwndParent.
#pragma once

#include <windows.h>

#include <string>

#include "Options.h"

namespace vishost {

class HostWindow {
 public:
  HostWindow() = default;
  ~HostWindow() { Destroy(); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // A visible overlapped window whose outer rectangle is `rect`. Closing it posts a quit message.
  // unicode: a Unicode window, its caption the UTF-8 text as UTF-16; otherwise an ANSI window
  // with the caption's bytes.
  bool Create(const std::string& caption, const HostRect& rect, bool unicode, std::string& error);
  void Destroy();
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace vishost
