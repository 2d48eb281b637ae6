/*
 * Owns the display bitmap and decides whether frames are drawn straight into it.
 */
#include "plugin/PluginState.h"

#include "window/Vis.h"

namespace selv {

PluginState::PluginState(Platform& p, winampVisModule& m) : platform(p), module(m) {}

PluginState::~PluginState() {
  display.reset();
  SetDisplayBitmap(*this, nullptr);
}

void SetDisplayBitmap(PluginState& state, std::unique_ptr<Picture8> bitmap) {
  // The buffers let go of the old bitmap before the assignment destroys it.
  state.buffers.DrawFrameIn(nullptr);
  state.displayBitmap = std::move(bitmap);
  Picture8* const b = state.displayBitmap.get();
  // Rows must follow each other top down without padding.
  if (b != nullptr && b->Width() == kFrameWidth && b->Height() == kFrameHeight &&
      b->Row(kFrameHeight - 1) == b->Row(0) + (kFrameHeight - 1) * kFrameWidth) {
    state.buffers.DrawFrameIn(b->Row(0));
  }
}

}  // namespace selv
