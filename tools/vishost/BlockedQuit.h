// A host whose main thread is stuck when the plug-in is told to quit: Quit comes from a second
// thread while the thread that called Init (and owns the plug-in's window) is blocked and does
// not pump. That thread then wakes, calls FreeLibrary and pumps again, so that whatever reaches
// the plug-in's window after the unload (its timer, a paint, the message Quit sent and gave up
// on) runs its code, or crashes the host when the plug-in let that code go.
#pragma once

#include <windows.h>

#include "EventLog.h"
#include "PluginLibrary.h"
#include "VisRecords.h"

namespace vishost {

// Calls module.Quit on a new thread and waits for it without pumping; with `library`, that thread
// then calls FreeLibrary on it too. Logs `quit-thread tid=N ms=M` with how long Quit took.
void QuitFromThreadWhileBlocked(VisModule& module, HMODULE library, EventLog& log);

// After FreeLibrary: posts a mouse move and a paint to `window` and pumps every message of this
// thread for about 1.5 s (the plug-in's own timers fire meanwhile). Logs `after-unload
// window=.. alive=N messages=N` with the messages posted to the window that were dispatched.
void PumpAfterUnload(HWND window, EventLog& log);

// Whether the image is still mapped after FreeLibrary (the plug-in pinned itself).
bool ImageStillLoaded(const ImageRange& image);

}  // namespace vishost
