// The 275 x 116 pictures the renderers draw into, one palette index per
// pixel, row after row from the top.
#pragma once

#include <cstdint>

#include "platform/BlockCopy.h"

namespace selv {

constexpr int32_t kFrameWidth = 275;
constexpr int32_t kFrameHeight = 116;
constexpr int32_t kFrameBytes = kFrameWidth * kFrameHeight;

// Palette index of the background colour (key colour 0).
constexpr uint8_t kBackgroundIndex = 128;

struct FrameBuffers {
  FrameBuffers() = default;
  FrameBuffers(const FrameBuffers&) = delete;
  FrameBuffers& operator=(const FrameBuffers&) = delete;

  // The frame being drawn: the buffers' own picture, or the pixels of the
  // picture the window is shown from when it has the frame's layout (rows of
  // kFrameWidth bytes one after the other), which saves copying every
  // finished frame there.
  uint8_t* frame = ownFrame_;
  // Moves the frame, as it stands, into `pixels` (kFrameBytes of them) and
  // draws it there from now on; nullptr brings it back into the own picture.
  // Whoever frees those pixels brings it back first.
  void DrawFrameIn(uint8_t* pixels) {
    uint8_t* const to = pixels != nullptr ? pixels : ownFrame_;
    if (to != frame) CopyBlock(to, frame, kFrameBytes);
    frame = to;
  }
  bool FrameDrawnIn(const uint8_t* pixels) const { return pixels != nullptr && frame == pixels; }

  uint8_t background[kFrameBytes] = {};
  uint8_t skin[kFrameBytes] = {};
  // The background under the trail rule, which a frame that restarts from
  // the background begins as (the strip open with Blur on): made again only
  // when the background changed since.
  uint8_t faded[kFrameBytes] = {};

  // Whoever writes the background says so here, so that the faded copy is
  // made again. The border is then drawn again too.
  void BackgroundChanged() {
    ++backgroundVersion;
    borderHeight = -1;
  }
  uint32_t backgroundVersion = 1;
  uint32_t fadedVersion = 0;  // the background's version the faded copy shows
  // The strip height the background's border shows; -1 when it shows none.
  int32_t borderHeight = -1;

  static constexpr int32_t Offset(int32_t x, int32_t y) { return y * kFrameWidth + x; }
  uint8_t& Frame(int32_t x, int32_t y) { return frame[Offset(x, y)]; }
  uint8_t& Background(int32_t x, int32_t y) { return background[Offset(x, y)]; }

 private:
  uint8_t ownFrame_[kFrameBytes] = {};
};

// Colour tables of the 3D layout's Smooth style: one value per frame row for
// ceiling and floor steps, one per frame column for wall steps.
struct ShadeTables {
  uint8_t RowShade[kFrameHeight] = {};
  uint8_t ColumnShade[kFrameWidth] = {};
};

}  // namespace selv
