// The overlay strip: a band of graded colour with the caption picture and six
// small buttons, slid down over the top of the picture in place of a title
// bar. Drawn again every frame from the run flags; it keeps no state.
#pragma once

#include <cstdint>

#include "state/RunFlags.h"
#include "state/Settings.h"
#include "render/FrameBuffers.h"

namespace selv {

// The buttons are drawn by their StripCode (state/RunFlags.h).
enum StripButtonState : uint8_t { kButtonNormal = 0, kButtonHot = 1, kButtonPressed = 2 };

// The last strip drawn, kept so that the next frame with the same height
// and button states copies it instead of drawing it again. Whatever the
// height, the strip covers its band (rows 2 .. height, columns 2 .. 272)
// whole and draws nothing outside it, so the band's pixels depend on those
// four values alone.
struct StripPicture {
  static constexpr int32_t kMaxRows = 16;
  static constexpr int32_t kColumns = kFrameWidth - 4;
  bool valid = false;
  int32_t height = 0;
  uint8_t hit = 0;
  bool pressed = false;
  bool onTop = false;
  uint8_t pixels[kMaxRows * kColumns] = {};
};

// What the strip draws into and reads: StripHeight, StripHit, StripPressed
// and the OnTop setting. Only the frame buffer (and the kept picture) is
// written; without a kept picture the strip is drawn from its patterns.
struct StripContext {
  FrameBuffers& buffers;
  const RunFlags& flags;
  const Settings& settings;
  StripPicture* kept = nullptr;
};

// Band over rows 2 .. StripHeight, the caption sliding down with it, and at
// full height the buttons, the one under the pointer lit or pressed.
void DrawStrip(const StripContext& ctx);

// One button in state 0 (Normal), 1 (Hot) or 2 (Pressed); onTop picks the
// look of OnTopButton. Other codes and states draw nothing.
void DrawStripButton(FrameBuffers& buffers, uint8_t code, uint8_t state, bool onTop);

}  // namespace selv
