#include "DialogCloser.h"

#include <string>

#include "ProcessWindows.h"

namespace vishost {
namespace {

constexpr DWORD kSweepMs = 100;
constexpr int kSweepsBeforeOk = 3;      // "after a moment": about 0.3 s
constexpr int kSweepsBeforeClose = 13;  // a dialog that ignores IDOK gets WM_CLOSE a second later
constexpr int kMessageBoxTextId = 0xffff;

}  // namespace

bool DialogCloser::Start() {
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stop_ == nullptr) return false;
  thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
  return thread_ != nullptr;
}

void DialogCloser::Stop() {
  if (thread_ != nullptr) {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (stop_ != nullptr) CloseHandle(stop_);
  stop_ = nullptr;
}

DWORD WINAPI DialogCloser::ThreadMain(void* self) {
  auto* closer = static_cast<DialogCloser*>(self);
  while (WaitForSingleObject(closer->stop_, kSweepMs) == WAIT_TIMEOUT) closer->Sweep();
  return 0;
}

void DialogCloser::Sweep() {
  std::map<HWND, Seen> still;
  for (HWND hwnd : ProcessTopLevelWindows()) {
    if (!IsWindowVisible(hwnd) || ClassNameOf(hwnd) != "#32770") continue;
    Seen seen = seen_.count(hwnd) ? seen_[hwnd] : Seen{};
    ++seen.sweeps;
    // Posted, not sent: the dialog's thread may be busy, and this thread must never block on it.
    if (seen.sweeps == kSweepsBeforeOk) {
      HWND label = GetDlgItem(hwnd, kMessageBoxTextId);
      std::string text = label != nullptr ? TitleOf(label) : std::string();
      log_.Write("dialog-closed caption=" + Quoted(TitleOf(hwnd)) + " text=" + Quoted(text));
      PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (seen.sweeps == kSweepsBeforeClose) {
      log_.Write("dialog-close-forced caption=" + Quoted(TitleOf(hwnd)));
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
    }
    still[hwnd] = seen;
  }
  seen_.swap(still);
}

}  // namespace vishost
