// One frame: docking, composition, analysis, the analyser and banner, the
// strip, and the copy to the window.
#pragma once

namespace selv {

struct PluginState;
class PluginWindow;

// Draws one complete frame from state.input and shows it in the display's
// window; nothing once the run is closing or has no display bitmap.
void DrawFrame(PluginState& state, PluginWindow& display);

// Shows the last frame in the display's window again, as DrawFrame showed it.
void RepaintDisplay(PluginState& state, PluginWindow& display);

}  // namespace selv
