// The start and the end of a run.
#pragma once

#include <cstdint>

namespace selv {

struct PluginState;

// Resets the run state, loads the settings, creates the pictures and the
// display window, places it, applies every option through its handler and
// starts the timer. Returns 0.
int32_t StartRun(PluginState& state);

// Stops drawing, writes the settings and the font list, and releases the
// window, its timer and the pictures so that nothing of the library runs
// after it is unloaded. Posting the quit message is the caller's part, on
// the caller's thread.
void EndRun(PluginState& state);

}  // namespace selv
