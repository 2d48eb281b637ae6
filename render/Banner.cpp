#include "render/Banner.h"

#include <cstring>

#include "render/MinMax.h"
#include "render/ShortRuns.h"

namespace selv {

namespace {

// Dot cell (i, d) of the dot grid has its top-left pixel here.
constexpr int32_t CellX(int32_t i) { return 3 * i + 3; }
constexpr int32_t CellY(int32_t d) { return 3 * d + 3; }

// Text column j (from 1) and text row r (0..5) are drawn on dot cell
// (18 + j, 16 + r): x = 57 + 3j, y = 51 + 3r.
constexpr int32_t kTextCellColumn = 18;
constexpr int32_t kTextCellRow = 16;

// The columns of dot cells the grid covers outside the exit.
constexpr int32_t kGridFirstCell = 18;
constexpr int32_t kGridLastCell = 71;

struct CellRange {
  int32_t firstI, lastI, firstD, lastD;
};

// The exit noise covers the whole frame while the strip is open; otherwise
// the grid covers the banner's rows of the style.
CellRange GridRange(const BannerContext& ctx) {
  if (ctx.flags.ExitRequested && ctx.flags.StripHeight > kStripShut) return {0, 89, 0, 36};
  if (ctx.settings.AnalyserBar == kStyleSmooth) return {kGridFirstCell, kGridLastCell, 13, 23};
  return {kGridFirstCell, kGridLastCell, 15, 21};
}

uint8_t ByteSum(int32_t a, int32_t b) { return static_cast<uint8_t>(a + b); }

// The Skin style's clamped sum.
uint8_t Brighten(uint8_t p, uint8_t t) { return static_cast<uint8_t>(Min(p + 128 + t, 255)); }

void Rebuild(BannerContext& ctx, std::string_view text) {
  BannerState& b = ctx.banner;
  const bool trueText = ctx.settings.TrueText;
  b.LastTrueText = trueText;
  b.LastTitle.assign(text.data(), text.size());
  ctx.flags.BannerFontChanged = false;

  b.ScrollPos = 0;
  b.ScrollStart = 0;
  b.FirstPass = true;
  b.ScrollBack = false;
  b.Pausing = false;
  b.PauseCount = 0;
  for (std::string& row : b.BannerRows) row.clear();

  if (trueText) {
    if (!b.TrueTextPicture) b.TrueTextPicture = ctx.platform.CreateTextPicture();
    if (b.TrueTextPicture) {
      b.TrueTextPicture->Prepare(kBannerBoxWidth, kBannerBoxHeight, ctx.fontName, kBannerFontPoints);
      b.TrueTextWidth = b.TrueTextPicture->TextWidth(text);
      return;
    }
    // No font service: the dot-matrix font stands in (see DrawBanner).
  }
  AppendGlyphRows(b.BannerRows, text, ctx.settings.CapsOnly);
}

// Outside the exit, in each cell row the grid's two pixel rows are the same
// run of bytes from the first cell's left column: each cell's two pixels,
// then one the grid leaves alone.
constexpr int32_t kGridRun = 3 * (kGridLastCell - kGridFirstCell) + 2;

// A cell row's two pixel rows as runs: `value` where `keep` is 0, the
// frame's own byte where it is 0xFF (for the Skin style `value` is added).
struct GridPattern {
  uint8_t value[2][kGridRun];
  uint8_t keep[2][kGridRun];
};

// The pattern of cells whose top row takes t0, t1 and bottom row b0, b1 at
// their two pixels; -1 leaves a pixel as it is.
constexpr GridPattern MakeGridPattern(int32_t t0, int32_t t1, int32_t b0, int32_t b1) {
  GridPattern g{};
  const int32_t v[2][2] = {{t0, t1}, {b0, b1}};
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t k = 0; k < kGridRun; ++k) {
      const int32_t x = k % 3 < 2 ? v[r][k % 3] : -1;
      g.value[r][k] = static_cast<uint8_t>(x < 0 ? 0 : x);
      g.keep[r][k] = static_cast<uint8_t>(x < 0 ? 0xFF : 0);
    }
  }
  return g;
}

constexpr GridPattern kSmoothLedGrid = MakeGridPattern(30, 35, 25, 20);
constexpr GridPattern kWireframeGrid = MakeGridPattern(-1, -1, -1, 50);
constexpr GridPattern kSkinGrid = MakeGridPattern(10, 15, 5, -1);  // added to the pixels

void SetRun(uint8_t* __restrict row, const uint8_t* __restrict value, const uint8_t* __restrict keep) {
  for (int32_t k = 0; k < kGridRun; ++k) row[k] = static_cast<uint8_t>((row[k] & keep[k]) | value[k]);
}

void AddRun(uint8_t* __restrict row, const uint8_t* __restrict add) {
  for (int32_t k = 0; k < kGridRun; ++k) row[k] = static_cast<uint8_t>(row[k] + add[k]);
}

// Calls paint(top, bottom) for the two rows of every dot cell in the range,
// row of cells by row of cells, from the left.
template <typename Paint>
void ForEachCell(FrameBuffers& fb, const CellRange& range, Paint paint) {
  for (int32_t d = range.firstD; d <= range.lastD; ++d) {
    const int32_t y = CellY(d);
    for (int32_t i = range.firstI; i <= range.lastI; ++i) {
      const int32_t x = CellX(i);
      paint(&fb.Frame(x, y), &fb.Frame(x, y + 1));
    }
  }
}

void DrawGrid(BannerContext& ctx, bool trueText) {
  const RunFlags& flags = ctx.flags;
  const Settings& settings = ctx.settings;
  if (!flags.ExitRequested && (trueText || settings.Blur)) return;
  const CellRange range = GridRange(ctx);
  FrameBuffers& fb = ctx.buffers;
  if (flags.ExitRequested) {
    ForEachCell(fb, range, [&](uint8_t* top, uint8_t* bottom) {
      const int32_t g = 30 * ctx.platform.RandomInt(3) + flags.StripHeight;
      top[0] = ByteSum(top[0], g + 10);
      top[1] = ByteSum(top[1], g + 15);
      bottom[0] = ByteSum(bottom[0], g + 5);
      bottom[1] = ByteSum(bottom[1], g);
    });
    return;
  }
  // Each pixel row of the grid a whole run at a time.
  const bool skin = settings.AnalyserBar == kStyleSkin;
  const GridPattern& pattern = skin                                      ? kSkinGrid
                               : settings.AnalyserBar == kStyleWireframe ? kWireframeGrid
                                                                         : kSmoothLedGrid;
  for (int32_t d = range.firstD; d <= range.lastD; ++d) {
    for (int32_t r = 0; r < 2; ++r) {
      uint8_t* row = &fb.Frame(CellX(kGridFirstCell), CellY(d) + r);
      if (skin) {
        AddRun(row, pattern.value[r]);
      } else {
        SetRun(row, pattern.value[r], pattern.keep[r]);
      }
    }
  }
}

// Steps 5 and 6: one branch of the pause logic, then the step unless the
// text rests in this frame.
void Advance(BannerState& b, int32_t length, bool trueText) {
  if (b.ScrollPos == length) {
    ++b.PauseCount;
    b.Pausing = true;
    if (b.PauseCount == kBannerEndPause) {
      b.FirstPass = false;
      b.ScrollBack = true;
      b.PauseCount = 0;
      b.Pausing = false;
    }
  } else if (b.ScrollStart == 0 && !b.FirstPass) {
    ++b.PauseCount;
    b.Pausing = true;
    if (b.PauseCount == kBannerEndPause) {
      b.ScrollBack = false;
      b.PauseCount = 0;
      b.Pausing = false;
    }
  } else {
    ++b.PauseCount;
    b.Pausing = true;
    if (b.PauseCount == kBannerStepPause) {
      b.PauseCount = 0;
      b.Pausing = false;
    }
  }
  if (b.Pausing) return;

  // Pixels with True-Text, columns without; the text starts to scroll out
  // at the left once more than the visible columns are shown.
  const int32_t step = trueText ? 3 : 1;
  const int32_t scrollFrom = trueText ? 1 : kBannerVisibleColumns + 1;
  const int32_t delta = b.ScrollBack ? -step : step;
  b.ScrollPos += delta;
  b.ScrollStart = b.ScrollPos < scrollFrom ? 0 : b.ScrollStart + delta;
}

void RestoreBox(FrameBuffers& fb) {
  for (int32_t y = kBannerBoxTop; y < kBannerBoxTop + kBannerBoxHeight; ++y) {
    CopyRun(&fb.Frame(kBannerBoxLeft, y), &fb.Background(kBannerBoxLeft, y), kBannerBoxWidth);
  }
}

// The ink of a text picture's row laid over a row of the picture under the
// text, into the frame's row, without a branch per pixel: every pixel takes
// the ink where the source has some, else the value under it. `under` is
// the frame's row itself, or the background's when the box is restored.
template <bool kInPlace>
void InkSolid(uint8_t* __restrict target, const uint8_t* __restrict under, const uint8_t* __restrict source,
              int32_t columns, uint8_t ink) {
  for (int32_t k = 0; k < columns; ++k) {
    const uint8_t was = kInPlace ? target[k] : under[k];
    const uint8_t inked = static_cast<uint8_t>(-(source[k] != 0));  // all ones where inked
    target[k] = static_cast<uint8_t>((ink & inked) | (was & ~inked));
  }
}

// The same in the Skin style, where the ink brightens what lies under it:
// min(p + 128 + t, 255) is p plus min(128 + t, 255), saturated at 255.
template <bool kInPlace>
void InkBrightened(uint8_t* __restrict target, const uint8_t* __restrict under,
                   const uint8_t* __restrict source, int32_t columns, uint8_t t) {
  const uint8_t add = static_cast<uint8_t>(Min(128 + t, 255));
  for (int32_t k = 0; k < columns; ++k) {
    const uint8_t was = kInPlace ? target[k] : under[k];
    const uint8_t sum = static_cast<uint8_t>(was + add);
    const uint8_t bright = sum < was ? uint8_t{255} : sum;
    const uint8_t inked = static_cast<uint8_t>(-(source[k] != 0));
    target[k] = static_cast<uint8_t>((bright & inked) | (was & ~inked));
  }
}

// The text inked over the box; with `restore`, over the background under
// the box instead of the frame (the box is then laid in the same pass).
void DrawTrueText(BannerContext& ctx, std::string_view text, bool restore) {
  TextPicture& picture = *ctx.banner.TrueTextPicture;
  picture.Clear();
  picture.DrawText(-ctx.banner.ScrollPos, ctx.settings.TextOffsetY + 2, text);
  const uint8_t t = ctx.settings.TextColorIndex;
  const bool skin = ctx.settings.AnalyserBar == kStyleSkin;
  // A picture of another size than it was prepared with is cut, never read
  // past its end.
  const int32_t rows = Min(kBannerBoxHeight, picture.Height());
  const int32_t columns = Min(kBannerBoxWidth, picture.Width());
  const bool wholeBox = rows == kBannerBoxHeight && columns == kBannerBoxWidth;
  if (restore && !wholeBox) RestoreBox(ctx.buffers);
  const bool fromBackground = restore && wholeBox;
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t* target = &ctx.buffers.Frame(kBannerBoxLeft, kBannerBoxTop + i);
    const uint8_t* under = &ctx.buffers.Background(kBannerBoxLeft, kBannerBoxTop + i);
    const uint8_t* source = picture.Row(i);
    if (skin && fromBackground) {
      InkBrightened<false>(target, under, source, columns, t);
    } else if (skin) {
      InkBrightened<true>(target, nullptr, source, columns, t);
    } else if (fromBackground) {
      InkSolid<false>(target, under, source, columns, ByteSum(t, 128));
    } else {
      InkSolid<true>(target, nullptr, source, columns, ByteSum(t, 128));
    }
  }
}

void DrawDots(BannerContext& ctx) {
  const BannerState& b = ctx.banner;
  const uint8_t t = ctx.settings.TextColorIndex;
  const uint8_t style = ctx.settings.AnalyserBar;
  // The scroll logic never shows more than the visible columns; the bound
  // only keeps the dots inside the frame.
  const int32_t shown = Min(b.ScrollPos - b.ScrollStart, kBannerVisibleColumns);
  for (int32_t r = 0; r < kGlyphRows; ++r) {
    const std::string& row = b.BannerRows[r];
    const int32_t y = CellY(kTextCellRow + r);
    for (int32_t j = 1; j <= shown; ++j) {
      const int32_t position = b.ScrollStart + j;  // counted from 1
      if (position < 1 || position > static_cast<int32_t>(row.size())) continue;
      if (row[static_cast<size_t>(position - 1)] != kLitDot) continue;
      const int32_t x = CellX(kTextCellColumn + j);
      uint8_t* top = &ctx.buffers.Frame(x, y);
      uint8_t* bottom = &ctx.buffers.Frame(x, y + 1);
      switch (style) {
        case kStyleWireframe:
          bottom[0] = ByteSum(t, 128);
          bottom[1] = ByteSum(t, 128);
          break;
        case kStyleSkin:
          top[0] = Brighten(top[0], t);
          top[1] = Brighten(top[1], t);
          bottom[0] = Brighten(bottom[0], t);
          bottom[1] = Brighten(bottom[1], t);
          break;
        default:  // Smooth and LED
          top[0] = ByteSum(t, 138);
          top[1] = ByteSum(t, 128);
          bottom[0] = ByteSum(t, 138);
          bottom[1] = ByteSum(t, 153);
          break;
      }
    }
  }
}

}  // namespace

bool BannerUsesTrueText(const BannerContext& ctx) {
  return ctx.settings.TrueText && ctx.banner.TrueTextPicture != nullptr;
}

void DrawBanner(BannerContext& ctx, std::string_view text) {
  BannerState& b = ctx.banner;
  if (ctx.flags.BannerFontChanged || text != b.LastTitle || ctx.settings.TrueText != b.LastTrueText) {
    Rebuild(ctx, text);
  }
  const bool trueText = BannerUsesTrueText(ctx);

  DrawGrid(ctx, trueText);
  if (text.empty()) return;

  const int32_t length =
      trueText ? Max(b.TrueTextWidth - kBannerBoxWidth, 0) : static_cast<int32_t>(b.BannerRows[0].size());
  if (length < b.ScrollPos) b.ScrollPos = length;
  Advance(b, length, trueText);

  // With Blur the box shows the background under the text.
  if (trueText && !ctx.flags.ExitRequested) {
    DrawTrueText(ctx, text, ctx.settings.Blur);
  } else {
    if (ctx.settings.Blur) RestoreBox(ctx.buffers);
    DrawDots(ctx);
  }
}

}  // namespace selv
