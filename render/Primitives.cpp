#include "render/Primitives.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/ShortRuns.h"
#include "state/Settings.h"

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
  if (begin < end) FillRun(Row(picture, r) + begin, static_cast<size_t>(end - begin), v);
}

void SetPixel(uint8_t* picture, i64 r, i64 c, uint8_t v) {
  if (r >= 0 && r < kFrameHeight && c >= 0 && c < kFrameWidth) Row(picture, r)[c] = v;
}

// A block of `rows` rows from y: first and last row full width, the rows
// between only at the two edge columns, or full when solid.
void Rectangle(uint8_t* picture, i64 x, i64 y, i64 w, i64 rows, uint8_t v, bool solid) {
  const i64 last = y + rows - 1;
  const i64 first = FirstRow(y);
  const i64 stop = LastRow(last);
  if (first > stop) return;
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  const size_t n = begin < end ? static_cast<size_t>(end - begin) : 0;
  if (solid) {
    FillRuns(Row(picture, first) + begin, n, static_cast<size_t>(stop - first + 1), kFrameWidth, v);
    return;
  }
  // The edge columns, where they lie inside the picture.
  const bool left = x >= 0 && x < kFrameWidth;
  const bool right = x + w - 1 >= 0 && x + w - 1 < kFrameWidth;
  for (i64 r = first; r <= stop; ++r) {
    uint8_t* row = Row(picture, r);
    if (r == y || r == last) {
      FillRun(row + begin, n, v);
    } else {
      if (left) row[x] = v;
      if (right) row[x + w - 1] = v;
    }
  }
}

// Hollow box four rows high from row r.
void Box(uint8_t* picture, i64 x, i64 r, i64 w, uint8_t v) { Rectangle(picture, x, r, w, 4, v, false); }

void CopyRect(uint8_t* to, const uint8_t* from, i64 x, i64 y, i64 w, i64 rows) {
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  if (begin >= end) return;
  const i64 first = FirstRow(y);
  const i64 last = LastRow(y + rows - 1);
  if (first > last) return;
  const i64 at = first * kFrameWidth + begin;
  CopyRuns(to + at, from + at, static_cast<size_t>(end - begin), static_cast<size_t>(last - first + 1),
           kFrameWidth);
}

// Wall block of the Smooth style: each column takes its ColumnShade value.
void ColumnShadeRect(uint8_t* picture, const ShadeTables& shades, i64 x, i64 y, i64 w, i64 rows,
                     uint8_t lower) {
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  if (begin >= end) return;
  const size_t n = static_cast<size_t>(end - begin);
  // Every row is the same run of shades: the table's own, or made once.
  uint8_t lowered[kFrameWidth];
  const uint8_t* shaded = shades.ColumnShade;
  if (lower != 0) {
    for (i64 c = begin; c < end; ++c) lowered[c] = LowByte(shades.ColumnShade[c] - lower);
    shaded = lowered;
  }
  for (i64 r = FirstRow(y); r <= LastRow(y + rows - 1); ++r) CopyRun(Row(picture, r) + begin, shaded + begin, n);
}

// Ceiling or floor block of the Smooth style: each row takes its RowShade value.
void RowShadeRect(uint8_t* picture, const ShadeTables& shades, i64 x, i64 y, i64 w, i64 rows, uint8_t lower) {
  for (i64 r = FirstRow(y); r <= LastRow(y + rows - 1); ++r) {
    FillRow(picture, r, x, w, LowByte(shades.RowShade[r] - lower));
  }
}

// Original layout bar gradient: h + 158 (+ offset) at row y, one less per row down.
uint8_t GradientAt(i64 offset, i64 y, i64 h, i64 r) { return LowByte(offset + h + 158 - (r - y)); }

// Whether rows y .. y + rows - 1 and columns x .. x + w - 1 all lie inside
// the picture, so that they are written without clipping.
constexpr bool Inside(i64 x, i64 y, i64 w, i64 rows) {
  return x >= 0 && w >= 1 && x + w <= kFrameWidth && y >= 0 && rows >= 1 && y + rows <= kFrameHeight;
}

// Smooth gradient block: h rows, top row inset by one pixel on each side.
void SmoothGradient(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, i64 offset) {
  if (h <= 0) return;
  if (w >= 2 && Inside(x, y, w, h)) {
    // A bar inside the picture: each row one step darker than the one above.
    uint8_t* p = Row(picture, y) + x;
    const size_t n = static_cast<size_t>(w);
    uint8_t colour = GradientAt(offset, y, h, y);
    FillRun(p + 1, n - 2, colour);
    WithRunFill(n, [&](auto fill) {
      for (int32_t r = 1; r < static_cast<int32_t>(h); ++r) fill(p + r * kFrameWidth, --colour);
    });
    return;
  }
  FillRow(picture, y, x + 1, w - 2, GradientAt(offset, y, h, y));
  for (i64 r = FirstRow(y + 1); r <= LastRow(y + h - 1); ++r) {
    FillRow(picture, r, x, w, GradientAt(offset, y, h, r));
  }
}

// The rows of y .. y + h - 1 not divisible by 3, full width, in solid colour
// or (gradient) the bar gradient offset by colour.
void LedRows(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour, bool gradient) {
  const i64 first = FirstRow(y);
  const i64 last = LastRow(y + h - 1);
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  if (first > last || begin >= end) return;
  const size_t n = static_cast<size_t>(end - begin);
  // The gradient falls by one a row.
  const uint8_t step = gradient ? 1 : 0;
  WithRunFill(n, [&](auto fill) {
    uint8_t* p = Row(picture, first) + begin;
    uint8_t v = gradient ? GradientAt(colour, y, h, first) : colour;
    // Rows of the picture from here: 32-bit counters are enough.
    const int32_t last32 = static_cast<int32_t>(last);
    int32_t r = static_cast<int32_t>(first);
    for (; r <= last32 && r % 3 != 0; ++r, p += kFrameWidth, v -= step) fill(p, v);
    // From a row divisible by 3: whole runs of one row left out and two filled.
    for (; r + 2 <= last32; r += 3, p += 3 * kFrameWidth, v -= 3 * step) {
      fill(p + kFrameWidth, static_cast<uint8_t>(v - step));
      fill(p + 2 * kFrameWidth, static_cast<uint8_t>(v - 2 * step));
    }
    if (r + 1 <= last32) fill(p + kFrameWidth, static_cast<uint8_t>(v - step));
  });
}

// Hollow boxes at the rows divisible by 5 among from .. y + h - 1. A box
// starting above the picture cannot reach it, so the scan starts at row 0.
void WireBoxes(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, i64 from, uint8_t colour, bool gradient) {
  const i64 first = FirstRow(from);
  // Boxes whose columns all lie inside the picture are written directly.
  const bool inside = x >= 0 && w >= 1 && x + w <= kFrameWidth;
  for (i64 r = first + (5 - first % 5) % 5; r <= LastRow(y + h - 1); r += 5) {
    const uint8_t v = gradient ? GradientAt(colour, y, h, r) : colour;
    if (!inside || r + 3 >= kFrameHeight) {
      Box(picture, x, r, w, v);
      continue;
    }
    uint8_t* top = Row(picture, r) + x;
    const size_t n = static_cast<size_t>(w);
    FillRun(top, n, v);
    top[kFrameWidth] = v;
    top[kFrameWidth + w - 1] = v;
    top[2 * kFrameWidth] = v;
    top[2 * kFrameWidth + w - 1] = v;
    FillRun(top + 3 * kFrameWidth, n, v);
  }
}

// Runs of up to eight bytes plus k, clamped to 255, down a column of rows:
// eight bytes are read and written, and k is 0 in the lanes past the run,
// which leaves those bytes as they are. The caller keeps the eight bytes
// inside the picture.
#if defined(__SSE2__)
class ClampedAdder {
 public:
  ClampedAdder(size_t n, uint8_t k)
      : lanes_(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFirstLanes + 8 - n))),
        add_(_mm_and_si128(_mm_set1_epi8(static_cast<char>(k)), lanes_)) {}
  void Set(uint8_t k) { add_ = _mm_and_si128(_mm_set1_epi8(static_cast<char>(k)), lanes_); }
  // k one less, in the lanes of the run; k is at least 1.
  void Lower() { add_ = _mm_sub_epi8(add_, _mm_and_si128(_mm_set1_epi8(1), lanes_)); }
  void Add(uint8_t* p) const {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_adds_epu8(bytes, add_));
  }

 private:
  // Eight bytes from kFirstLanes + 8 - n: n lanes of all ones, then zeros.
  static constexpr uint8_t kFirstLanes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  __m128i lanes_;
  __m128i add_;
};
#else
// A word at a time: the sum of the low seven bits of each byte cannot carry
// into its neighbour, the top bits' carry out is their majority with the
// carry in, and a byte that carried out is set to 255.
class ClampedAdder {
 public:
  ClampedAdder(size_t n, uint8_t k) {
    std::memcpy(&lanes_, kFirstLanes + 8 - n, 8);
    Set(k);
  }
  void Set(uint8_t k) { add_ = (0x0101010101010101ull * k) & lanes_; }
  // No lane borrows: k is at least 1.
  void Lower() { add_ -= 0x0101010101010101ull & lanes_; }
  void Add(uint8_t* p) const {
    constexpr uint64_t kTop = 0x8080808080808080ull;
    uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    const uint64_t low = (bytes & ~kTop) + (add_ & ~kTop);
    const uint64_t carried = ((bytes & add_) | ((bytes | add_) & low)) & kTop;
    const uint64_t sum = (low ^ ((bytes ^ add_) & kTop)) | ((carried >> 7) * 0xFF);
    std::memcpy(p, &sum, 8);
  }

 private:
  static constexpr uint8_t kFirstLanes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint64_t lanes_;
  uint64_t add_ = 0;
};
#endif

// Original Skin style: brightens what lies under the block, clamped to 255.
// Row r gains a + y + h - r, at least 2 (a >= 1, r < y + h); from 255 on
// every byte reaches the clamp. The rows divisible by 3 are left alone.
void SkinBrighten(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour) {
  const i64 a = colour != 0 ? colour : 128;
  const i64 begin = FirstColumn(x);
  const i64 end = EndColumn(x + w);
  const i64 first = FirstRow(y);
  const i64 last = LastRow(y + h - 1);
  if (begin >= end || first > last) return;
  i64 add = a + (y + h - first);
  i64 third = first % 3;  // r % 3, kept along with r
  const size_t n = static_cast<size_t>(end - begin);
  uint8_t* p = Row(picture, first) + begin;
  if (n <= 8 && Row(picture, last) + begin + 8 <= picture + kFrameBytes) {
    // A bar's width: one adder down the column, lowered row by row once
    // the sum is below the clamp.
    ClampedAdder adder(n, static_cast<uint8_t>(std::min<i64>(add, 255)));
    i64 r = first;
    for (; r <= last && add > 255; ++r, --add, p += kFrameWidth, third = third == 2 ? 0 : third + 1) {
      if (third != 0) adder.Add(p);
    }
    adder.Set(static_cast<uint8_t>(std::min<i64>(add, 255)));
    for (; r <= last && third != 0; ++r, p += kFrameWidth, third = third == 2 ? 0 : third + 1) {
      adder.Add(p);
      adder.Lower();
    }
    // From a row divisible by 3: whole runs of one row left alone and two
    // brightened.
    for (; r + 2 <= last; r += 3, p += 3 * kFrameWidth) {
      adder.Lower();
      adder.Add(p + kFrameWidth);
      adder.Lower();
      adder.Add(p + 2 * kFrameWidth);
      adder.Lower();
    }
    if (r + 1 <= last) adder.Lower(), adder.Add(p + kFrameWidth);
    return;
  }
  for (i64 r = first; r <= last; ++r, --add, p += kFrameWidth, third = third == 2 ? 0 : third + 1) {
    if (third == 0) continue;
    const int32_t k = static_cast<int32_t>(std::min<i64>(add, 255));
    for (size_t c = 0; c < n; ++c) p[c] = static_cast<uint8_t>(std::min(p[c] + k, 255));
  }
}

// Original Smooth solid block: h + 1 rows with the top row inset; with the
// second peak mode it is finished as the 7 x 5 peak mark.
void SmoothSolid(uint8_t* picture, i64 x, i64 y, i64 w, i64 h, uint8_t colour, bool peakMark) {
  FillRow(picture, y, x + 1, w - 2, colour);
  Rectangle(picture, x, y + 1, w, h, colour, true);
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

void DrawSmoothFlatStep(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
  uint8_t* frame = ctx.buffers.frame;
  if (!Inside(x, y, w, h)) {
    RowShadeRect(frame, ctx.shades, x, y, w, h, 0);
    return;
  }
  uint8_t* p = Row(frame, y) + x;
  WithRunFill(static_cast<size_t>(w), [&](auto fill) {
    for (int32_t r = y; r < y + h; ++r, p += kFrameWidth) fill(p, ctx.shades.RowShade[r]);
  });
}

void DrawSmoothWallStep(const BlockContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
  uint8_t* frame = ctx.buffers.frame;
  const int64_t rows = int64_t{h} + 1;
  if (!Inside(x, y, w, rows)) {
    ColumnShadeRect(frame, ctx.shades, x, y, w, rows, 0);
    return;
  }
  // Every row of a wall step holds the same column shades.
  uint8_t* p = Row(frame, y) + x;
  WithRunOf(ctx.shades.ColumnShade + x, static_cast<size_t>(w), [&](auto put) {
    for (int32_t r = 0; r <= h; ++r, p += kFrameWidth) put(p);
  });
}

void DrawUniformStep(const BlockContext& ctx, bool wall, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint8_t colour) {
  const int32_t rows = wall ? h + 1 : h;
  if (!Inside(x, y, w, rows)) {
    if (wall) {
      DrawSideBlock(ctx, x, y, w, h, colour);
    } else {
      DrawBlock(ctx, x, y, w, h, colour);
    }
    return;
  }
  const size_t offset = static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x);
  uint8_t* p = ctx.buffers.frame + offset;
  const size_t n = static_cast<size_t>(w);
  switch (ctx.settings.AnalyserBar) {
    case kStyleLed:
      FillRuns(p, n, static_cast<size_t>(rows), kFrameWidth, colour);
      break;
    case kStyleWireframe:
      // The outline: first and last row whole, the rows between at the two
      // edge columns.
      FillRun(p, n, colour);
      for (int32_t r = 1; r < rows - 1; ++r) {
        p[r * kFrameWidth] = colour;
        p[r * kFrameWidth + w - 1] = colour;
      }
      if (rows > 1) FillRun(p + (rows - 1) * kFrameWidth, n, colour);
      break;
    case kStyleSkin: {
      CopyRuns(p, ctx.buffers.skin + offset, n, static_cast<size_t>(rows), kFrameWidth);
      break;
    }
    default:
      break;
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
