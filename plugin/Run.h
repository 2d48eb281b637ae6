// The start and the end of a run, and its frames.
#pragma once

#include <cstdint>

namespace selv {

struct Plugin;

// Resets the run state, loads the settings, creates the pictures and the
// display window, places it, applies every option through its handler and
// starts the timer. Returns 0.
int32_t StartRun(Plugin& plugin);

// Stops drawing, writes the settings and the font list, and releases the
// window, its timer and the pictures so that nothing of the library runs
// after it is unloaded. Posting the quit message is the caller's part, on
// the caller's thread.
void EndRun(Plugin& plugin);

// Ends a run whose window cannot be released now: its thread does not
// answer, or it is inside the configuration dialog's modal loop. Stops
// drawing, writes the settings and the font list, closes the dialog when
// called on its thread, and keeps the library loaded, so that the window
// that stays can never reach code that was unloaded.
void AbandonRun(Plugin& plugin);

// Whether the window's thread is inside the dialog's modal loop.
bool DialogOpen(const Plugin& plugin);

// Draws one complete frame of the run from state.input; always returns 0.
int32_t Render(Plugin& plugin);

}  // namespace selv
