// The overlay strip: a band of graded colour with the caption picture and six
// small buttons, slid down over the top of the picture in place of a title
// bar. Drawn again every frame from the run flags; it keeps no state.
#pragma once

#include <cstdint>

#include "plugin/RunFlags.h"
#include "plugin/Settings.h"
#include "render/FrameBuffers.h"

namespace selv {

// The buttons are drawn by their StripCode (plugin/RunFlags.h).
enum StripButtonState : uint8_t { kButtonNormal = 0, kButtonHot = 1, kButtonPressed = 2 };

// What the strip draws into and reads: StripHeight, StripHit, StripPressed
// and the OnTop setting. Only the frame buffer is written.
struct StripContext {
  FrameBuffers& buffers;
  const RunFlags& flags;
  const Settings& settings;
};

// Band over rows 2 .. StripHeight, the caption sliding down with it, and at
// full height the buttons, the one under the pointer lit or pressed.
void DrawStrip(const StripContext& ctx);

// One button in state 0 (Normal), 1 (Hot) or 2 (Pressed); onTop picks the
// look of OnTopButton. Other codes and states draw nothing.
void DrawStripButton(FrameBuffers& buffers, uint8_t code, uint8_t state, bool onTop);

}  // namespace selv
