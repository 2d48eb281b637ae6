/*
 * Calls a plug-in's Quit on a second thread while the calling thread waits, then pumps the
 * caller's messages to see what still reaches the window, and can tell whether the image stayed
 * mapped. Plug-in calls and the pump run inside a CallbackScope, so a crash there is reported
 * under that name.
 */
#include "BlockedQuit.h"

#include <chrono>
#include <string>

#include "CrashReport.h"

namespace vishost {
namespace {

// Lives on the waiting thread's stack, which holds because that wait has no time limit. The new
// thread fills in thread and quitMs, read only after it ends.
struct QuitCall {
  VisModule* module;
  HMODULE library;
  DWORD thread = 0;
  int64_t quitMs = 0;
};

DWORD WINAPI QuitThread(void* p) {
  auto* call = static_cast<QuitCall*>(p);
  call->thread = GetCurrentThreadId();
  const auto started = std::chrono::steady_clock::now();
  {
    CallbackScope scope("Quit", 0);
    call->module->Quit(call->module);
  }
  // Measured before FreeLibrary, so it covers Quit alone.
  call->quitMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  if (call->library != nullptr) {
    CallbackScope scope("DllMain (FreeLibrary on the Quit thread)", 0);
    FreeLibrary(call->library);
  }
  return 0;
}

constexpr auto kPumpAfterUnload = std::chrono::milliseconds(1500);

}  // namespace

void QuitFromThreadWhileBlocked(VisModule& module, HMODULE library, EventLog& log) {
  QuitCall call{&module, library};
  HANDLE thread = CreateThread(nullptr, 0, QuitThread, &call, 0, nullptr);
  if (thread == nullptr) {
    log.Write("error message=\"cannot start the quit thread; quitting on the main thread\"");
    CallbackScope scope("Quit", 0);
    module.Quit(&module);
    if (library != nullptr) FreeLibrary(library);
    return;
  }
  // Blocked: no message of this thread is looked at until the thread is done.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  log.Write("quit-thread tid=" + std::to_string(call.thread) + " ms=" + std::to_string(call.quitMs));
}

void PumpAfterUnload(HWND window, EventLog& log) {
  // If Quit destroyed the window, nothing is posted, but the pump still runs its full time.
  const bool alive = window != nullptr && IsWindow(window);
  if (alive) {
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    InvalidateRect(window, nullptr, FALSE);
  }
  int messages = 0;
  CallbackScope scope("window procedure after FreeLibrary", 0);
  const auto until = std::chrono::steady_clock::now() + kPumpAfterUnload;
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    // An empty queue sleeps at most 10 ms at a time, so the deadline is still checked.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    // Dropped, so a quit message cannot end the pump early.
    if (msg.message == WM_QUIT) continue;
    if (alive && msg.hwnd == window) ++messages;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // Whether the window outlived the thread's pumping, and whether it was still shown.
  const bool aliveAfter = alive && IsWindow(window);
  const bool visibleAfter = aliveAfter && IsWindowVisible(window);
  log.Write("after-unload window=" + Hex(reinterpret_cast<uintptr_t>(window)) +
            " alive=" + (alive ? "1" : "0") + " messages=" + std::to_string(messages) + " alive-after-pump=" +
            (aliveAfter ? "1" : "0") + " visible-after-pump=" + (visibleAfter ? "1" : "0"));
}

bool ImageStillLoaded(const ImageRange& image) {
  HMODULE module = nullptr;
  // The unchanged-refcount flag keeps this query from holding the module loaded itself. Comparing
  // bases rejects another module that now covers the old address.
  return image.begin != 0 &&
         GetModuleHandleExA(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             reinterpret_cast<const char*>(image.begin), &module) &&
         reinterpret_cast<uintptr_t>(module) == image.begin;
}

}  // namespace vishost
