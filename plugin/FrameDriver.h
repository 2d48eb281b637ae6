// One frame: docking, composition, analysis, the analyser and banner, the
// strip, and the copy to the window.
#pragma once

#include <cstdint>

namespace selv {

struct PluginState;
class TDisplay;

// Draws one complete frame from state.input; always returns 0.
int32_t Render(PluginState& state);

// Shows the last frame in the display's window again, as Render showed it.
void RepaintDisplay(PluginState& state, TDisplay& display);

}  // namespace selv
