#include "render/Primitives.h"

#include <algorithm>
#include <cstring>

#include "render/AnalyserStyle.h"

namespace selv {
namespace {

// Arithmetic is done in 64 bits so that no argument can overflow it; colours
// keep the low byte of their expression.
using i64 = int64_t;

constexpr uint8_t LowByte(i64 v) { return static_cast<uint8_t>(v & 0xFF); }

// Every write is clipped to the picture. The layouts keep their blocks
// inside; the clip only matters for levels outside their range, which then
// give a partly drawn block instead of a write outside the buffer.
constexpr i64 FirstRow(i64 y) { return std::max<i64>(y, 0); }
constexpr i64 LastRow(i64 y) { return std::min<i64>(y, kFrameHeight - 1); }
constexpr i64 FirstColumn(i64 x) { return std::max<i64>(x, 0); }
constexpr i64 EndColumn(i64 x) { return std::min<i64>(x, kFrameWidth); }

uint8_t* Row(uint8_t* picture, i64 r) { return picture + r * kFrameWidth; }

// Fills n pixels of row r from column a; nothing when n is 0 or negative.
void FillRow(uint8_t* picture, i64 r, i64 a, i64 n, uint8_t v) {
  if (r < 0 || r >= kFrameHeight || n <= 0) return;
  const i64 begin = FirstColumn(a);
  const i64 end = EndColumn(a + n);
  if (begin < end) std::memset(Row(picture, r) + begin, v, static_cast<size_t>(end - begin));
}

void SetPixel(uint8_t* picture, i64 r, i64 c, uint8_t v) {
  if (r >= 0 && r < kFrameHeight && c >= 0 && c < kFrameWidth) Row(picture, r)[c] = v;
}

// A block of `rows` rows from y: first and last row full width, the rows
// between only at the two edge columns, or full when solid.
void Rectangle(uint8_t* picture, i64 x, i64 y, i64 w, i64 rows, uint8_t v, bool solid) {
  const i64 last = y + rows - 1;
  for (i64 r = FirstRow(y); r <= LastRow(last); ++r) {
    if (r == y || r == last || solid) {
      FillRow(picture, r, x, w, v);
    } else {
      SetPixel(picture, r, x, v);
      SetPixel(picture, r, x + w - 1, v);
    }
  }
}

// Hollow box four rows high from row r.
void Box(uint8_t* picture, i64 x, i64 r, i64 w, uint8_t v) { Rectangle(picture, x, r, w, 4, v, false); }

void CopyRect(uint8_t* to, const uint8_t* from, i64 x, i64 y, i64 w, i64 rows) {
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  if (begin >= end) return;
  for (i64 r = FirstRow(y); r <= LastRow(y + rows - 1); ++r) {
    const i64 at = r * kFrameWidth + begin;
    std::memcpy(to + at, from + at, static_cast<size_t>(end - begin));
  }
}

// Wall block of the Smooth style: each column takes its ColumnShade value.
void ColumnShadeRect(uint8_t* picture, const ShadeTables& shades, i64 x, i64 y, i64 w, i64 rows,
                     uint8_t lower) {
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  for (i64 r = FirstRow(y); r <= LastRow(y + rows - 1); ++r) {
    uint8_t* row = Row(picture, r);
    for (i64 c = begin; c < end; ++c) row[c] = LowByte(shades.ColumnShade[c] - lower);
  }
}

// Ceiling or floor block of the Smooth style: each row takes its RowShade value.
void RowShadeRect(uint8_t* picture, const ShadeTables& shades, i64 x, i64 y, i64 w, i64 rows, uint8_t lower) {
  for (i64 r = FirstRow(y); r <= LastRow(y + rows - 1); ++r) {
    FillRow(picture, r, x, w, LowByte(shades.RowShade[r] - lower));
  }
}

// Original layout bar gradient: h + 158 (+ offset) at row y, one less per row down.
uint8_t GradientAt(i64 offset, i64 y, i64 h, i64 r) { return LowByte(offset + h + 158 - (r - y)); }

// Smooth gradient block: h rows, top row inset by one pixel on each side.
void SmoothGradient(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, i64 offset) {
  if (h <= 0) return;
  FillRow(picture, y, x + 1, w - 2, GradientAt(offset, y, h, y));
  for (i64 r = FirstRow(y + 1); r <= LastRow(y + h - 1); ++r) {
    FillRow(picture, r, x, w, GradientAt(offset, y, h, r));
  }
}

// The rows of y .. y + h - 1 not divisible by 3, full width, in solid colour
// or (gradient) the bar gradient offset by colour.
void LedRows(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour, bool gradient) {
  for (i64 r = FirstRow(y); r <= LastRow(y + h - 1); ++r) {
    if (r % 3 != 0) FillRow(picture, r, x, w, gradient ? GradientAt(colour, y, h, r) : colour);
  }
}

// Hollow boxes at the rows divisible by 5 among from .. y + h - 1. A box
// starting above the picture cannot reach it, so the scan starts at row 0.
void WireBoxes(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, i64 from, uint8_t colour, bool gradient) {
  for (i64 r = FirstRow(from); r <= LastRow(y + h - 1); ++r) {
    if (r % 5 == 0) Box(picture, x, r, w, gradient ? GradientAt(colour, y, h, r) : colour);
  }
}

// Original Skin style: brightens what lies under the block, clamped to 255.
void SkinBrighten(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour) {
  const i64 a = colour != 0 ? colour : 128;
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  for (i64 r = FirstRow(y); r <= LastRow(y + h - 1); ++r) {
    if (r % 3 == 0) continue;
    uint8_t* row = Row(picture, r);
    for (i64 c = begin; c < end; ++c) {
      row[c] = static_cast<uint8_t>(std::min<i64>(row[c] + a + (y + h - r), 255));
    }
  }
}

// Original Smooth solid block: h + 1 rows with the top row inset; with the
// second peak mode it is finished as the 7 x 5 peak mark.
void SmoothSolid(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour, bool peakMark) {
  FillRow(picture, y, x + 1, w - 2, colour);
  for (i64 r = FirstRow(y + 1); r <= LastRow(y + h); ++r) FillRow(picture, r, x, w, colour);
  if (!peakMark) return;
  FillRow(picture, y + h + 1, x + 1, w - 2, colour);
  SetPixel(picture, y + 1, x + 2, 0);
  SetPixel(picture, y + 1, x + w - 3, 0);
  SetPixel(picture, y + 2, x, 0);
  SetPixel(picture, y + 2, x + w - 1, 0);
  FillRow(picture, y + h, x + 1, w - 2, 0);
}

bool IsOriginal(const Settings& s) { return s.Analyser == kLayoutOriginal; }

}  // namespace

void DrawBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  if (ctx.flags.ShadingPass) {
    ShadeBlock(ctx, x, y, w, h, LowByte(colour - 128));
    return;
  }
  uint8_t* frame = ctx.buffers.frame;
  const Settings& s = ctx.settings;
  if (IsOriginal(s)) {
    switch (s.AnalyserBar) {
      case kStyleSmooth:
        if (colour != 0) {
          SmoothSolid(frame, x, y, w, h, colour, s.PeakBar == kPeaksSecondMode);
        } else {
          SmoothGradient(frame, x, y, w, h, 0);
        }
        break;
      case kStyleLed:
        LedRows(frame, x, y, w, h, colour, colour == 0);
        break;
      case kStyleWireframe:
        // A solid block is scanned from two rows early, so that a 3-row
        // peak mark always yields exactly one box.
        WireBoxes(frame, x, y, w, h, colour != 0 ? i64{y} - 2 : y, colour, colour == 0);
        break;
      case kStyleSkin:
        SkinBrighten(frame, x, y, w, h, colour);
        break;
      default:
        break;
    }
    return;
  }
  switch (s.AnalyserBar) {
    case kStyleSmooth:
      RowShadeRect(frame, ctx.shades, x, y, w, h, 0);
      break;
    case kStyleSkin:
      CopyRect(frame, ctx.buffers.skin, x, y, w, h);
      break;
    case kStyleLed:
    case kStyleWireframe:
      Rectangle(frame, x, y, w, h, colour, s.AnalyserBar == kStyleLed);
      break;
    default:
      break;
  }
}

void DrawSideBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  if (ctx.flags.ShadingPass) {
    ShadeSideBlock(ctx, x, y, w, h, LowByte(colour - 128));
    return;
  }
  uint8_t* frame = ctx.buffers.frame;
  const Settings& s = ctx.settings;
  const i64 rows = i64{h} + 1;
  if (s.AnalyserBar > kStyleSkin) return;
  if (!IsOriginal(s) && s.AnalyserBar == kStyleSmooth) {
    ColumnShadeRect(frame, ctx.shades, x, y, w, rows, 0);
  } else if (s.AnalyserBar == kStyleSkin) {
    CopyRect(frame, ctx.buffers.skin, x, y, w, rows);
  } else {
    Rectangle(frame, x, y, w, rows, colour, s.AnalyserBar != kStyleWireframe);
  }
}

// The shading pass is never run in the Skin style; should it be, the skin
// styles paint nothing into the background.
void ShadeBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  uint8_t* background = ctx.buffers.background;
  const Settings& s = ctx.settings;
  if (IsOriginal(s)) {
    // Every block is a gradient here; colour only offsets it.
    switch (s.AnalyserBar) {
      case kStyleSmooth:
        SmoothGradient(background, x, y, w, h, colour);
        break;
      case kStyleLed:
        LedRows(background, x, y, w, h, colour, true);
        break;
      case kStyleWireframe:
        WireBoxes(background, x, y, w, h, y, colour, true);
        break;
      default:
        break;
    }
    return;
  }
  switch (s.AnalyserBar) {
    case kStyleSmooth:
      RowShadeRect(background, ctx.shades, x, y, w, h, 128);
      break;
    case kStyleLed:
    case kStyleWireframe:
      Rectangle(background, x, y, w, h, colour, s.AnalyserBar == kStyleLed);
      break;
    default:
      break;
  }
}

void ShadeSideBlock(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  uint8_t* background = ctx.buffers.background;
  const Settings& s = ctx.settings;
  const i64 rows = i64{h} + 1;
  if (s.AnalyserBar >= kStyleSkin) return;
  if (!IsOriginal(s) && s.AnalyserBar == kStyleSmooth) {
    ColumnShadeRect(background, ctx.shades, x, y, w, rows, 128);
  } else {
    Rectangle(background, x, y, w, rows, colour, s.AnalyserBar != kStyleWireframe);
  }
}

}  // namespace selv
