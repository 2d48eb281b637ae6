// Closes message boxes and other dialogs of this process that stay open for a moment, so that a
// headless run never waits for a click. Runs on a thread of its own.
#pragma once

#include <windows.h>

#include <map>

#include "EventLog.h"

namespace vishost {

class DialogCloser {
 public:
  explicit DialogCloser(EventLog& log) : log_(log) {}
  ~DialogCloser() { Stop(); }
  DialogCloser(const DialogCloser&) = delete;
  DialogCloser& operator=(const DialogCloser&) = delete;

  bool Start();
  void Stop();

 private:
  static DWORD WINAPI ThreadMain(void* self);
  void Sweep();

  struct Seen {
    int sweeps = 0;
  };

  EventLog& log_;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  std::map<HWND, Seen> seen_;
};

}  // namespace vishost
