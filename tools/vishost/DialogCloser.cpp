#include "DialogCloser.h"

#include <string>

#include "DialogPlayer.h"
#include "ProcessWindows.h"

namespace vishost {
namespace {

constexpr DWORD kSweepMs = 100;
constexpr int kSweepsBeforeOk = 3;      // "after a moment": about 0.3 s
constexpr int kSweepsBeforeClose = 13;  // a dialog that ignores IDOK gets WM_CLOSE a second later
constexpr int kMessageBoxTextId = 0xffff;
// Asks a popup menu's window for its menu.
constexpr UINT kMenuGetHmenu = 0x01E1;

// The captions of a menu's items, '|' between them; separators are empty.
std::string MenuCaptions(HMENU menu) {
  std::string text;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char caption[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
    if (i > 0) text += '|';
    text += caption;
  }
  return text;
}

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
  // A scripted dialog is the script's to close.
  if (DialogPlayerRunning()) {
    seen_.clear();
    return;
  }
  std::map<HWND, Seen> still;
  for (HWND hwnd : ProcessTopLevelWindows()) {
    if (!IsWindowVisible(hwnd)) continue;
    if (ClassNameOf(hwnd) == "#32768") {
      // A popup menu waits for a choice: note its items and dismiss it, as a
      // press of Escape would.
      Seen seen = seen_.count(hwnd) ? seen_[hwnd] : Seen{};
      if (++seen.sweeps == kSweepsBeforeOk) {
        DWORD_PTR menu = 0;
        SendMessageTimeoutA(hwnd, kMenuGetHmenu, 0, 0, SMTO_ABORTIFHUNG, 1000, &menu);
        log_.Write("menu-closed items=" +
                   Quoted(menu != 0 ? MenuCaptions(reinterpret_cast<HMENU>(menu)) : ""));
        PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
      }
      still[hwnd] = seen;
      continue;
    }
    if (ClassNameOf(hwnd) != "#32770") continue;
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
