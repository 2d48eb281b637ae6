// The four block procedures that paint every pixel of the analyser. The
// layouts compute rectangles and a colour; the look of each style (solid,
// outline, gradient, skin copy) is decided here.
#pragma once

#include <cstdint>

#include "state/RunFlags.h"
#include "state/Settings.h"
#include "render/FrameBuffers.h"

namespace selv {

// What the primitives paint into and read from. Only the buffers are written.
struct BlockContext {
  FrameBuffers& buffers;
  const ShadeTables& shades;
  const Settings& settings;
  const RunFlags& flags;
};

// A ceiling or floor block of the 3D layout, or a bar, peak or fade block of
// the Original layout, where colour 0 asks for the bar gradient. Paints the
// frame buffer, or the background buffer through ShadeBlock while the
// shading pass runs.
void DrawBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);

// A side-wall block of the 3D layout: one row more than DrawBlock with the
// same h.
void DrawSideBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);

// The 3D layout's Smooth steps in the frame buffer, as DrawBlock and
// DrawSideBlock paint them outside the shading pass: a ceiling or floor
// step of h rows, each in its RowShade, and a wall step of h + 1 rows, each
// the run of ColumnShade values of its columns.
void DrawSmoothFlatStep(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawSmoothWallStep(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h);

// The 3D layout's LED, Wireframe and Skin steps in the frame buffer, as
// DrawBlock (a ceiling or floor step, h rows) and DrawSideBlock (a wall
// step, h + 1 rows) paint them outside the shading pass, for a step that
// lies wholly inside the picture: no clipping, and the style decided once.
void DrawUniformStep(const BlockContext& ctx, bool wall, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint8_t colour);

// Background-buffer forms of the two above; colour arrives lowered by 128.
void ShadeBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
void ShadeSideBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);

}  // namespace selv
