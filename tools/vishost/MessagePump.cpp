/*
 * Drains the thread's message queue within a time budget and turns a deadline into a timeout for
 * the wait functions.
 */
#include "MessagePump.h"

namespace vishost {

bool PumpPending(Clock::duration budget) {
  auto until = Clock::now() + budget;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (Clock::now() >= until) break;
  }
  return true;
}

DWORD MillisecondsUntil(Clock::time_point deadline) {
  auto now = Clock::now();
  if (deadline <= now) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  // INFINITE itself would make a wait endless, so longer times stop one below it.
  return ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

}  // namespace vishost
