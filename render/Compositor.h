// The start of every frame: slides the overlay strip, regenerates the
// palette and rebuilds the background on request, draws the border and lays
// the background (or the fading trail) into the frame buffer.
#pragma once

#include <cstdint>

namespace selv {

struct PluginState;
struct FrameBuffers;

void ComposeFrame(PluginState& state);

// Regenerates the Smooth style's shade tables for the current flip setting.
void RebuildShadeTables(PluginState& state);

// The dotted background pattern, drawn into the background buffer; its dots
// are single pixels in the Wireframe style and 2 x 2 blocks otherwise.
void DrawDottedPattern(FrameBuffers& buffers, bool wireframe);

// The window's two-pixel border in the background buffer; its brightness
// follows the strip's height.
void DrawBorder(FrameBuffers& buffers, int32_t stripHeight);

// The trail rule: bright pixels fade by 7 per frame along their ramp, the
// rest take the background's value. The banner box is left to the banner.
void ApplyTrail(FrameBuffers& buffers);

}  // namespace selv
