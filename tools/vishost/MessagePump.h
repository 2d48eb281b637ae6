// The message loop between frames.
#pragma once

#include <windows.h>

#include <chrono>

namespace vishost {

using Clock = std::chrono::steady_clock;

// Dispatches what is queued for this thread, for at most `budget` (a window that never
// validates itself would otherwise keep it busy with WM_PAINT). Returns false when WM_QUIT
// arrived; that message is consumed.
bool PumpPending(Clock::duration budget = std::chrono::milliseconds(50));

// Milliseconds from now until `deadline`, rounded up, for the wait functions.
DWORD MillisecondsUntil(Clock::time_point deadline);

}  // namespace vishost
