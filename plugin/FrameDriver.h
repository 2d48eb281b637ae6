// One frame: docking, composition, analysis, the analyser and banner, the
// strip, and the copy to the window.
#pragma once

#include <cstdint>

namespace selv {

struct PluginState;

// Draws one complete frame from state.input; always returns 0.
int32_t Render(PluginState& state);

}  // namespace selv
