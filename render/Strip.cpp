#include "render/Strip.h"

#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "render/MinMax.h"
#include "render/ShortRuns.h"
#include "render/StripArt.h"

namespace selv {

namespace {

constexpr int32_t kStripTop = 2;
// The band stays inside the window's two-pixel border.
constexpr int32_t kBandLeft = 2;
constexpr int32_t kBandRight = kFrameWidth - 3;
constexpr int32_t kCaptionLeft = 21;
// Frame row of the caption's top row at full height; nothing is drawn above it.
constexpr int32_t kCaptionTop = 4;

// StripHit codes that are no button: the strip outside the buttons and the
// rest of the window.
constexpr uint8_t kHitStrip = 2;
constexpr uint8_t kHitElsewhere = 8;

constexpr uint8_t kShadowIndex = 140;
constexpr uint8_t kFaceIndex[] = {208, 228, 248};  // Normal, Hot, Pressed

// Palette index of a caption character; blanks (and anything else) are
// transparent.
constexpr int32_t kTransparent = -1;
constexpr int32_t CaptionIndex(char shade) {
  switch (shade) {
    case '0':
      return 140;
    case '1':
      return 201;
    case '2':
      return 204;
    case '3':
      return 207;
    default:
      return kTransparent;
  }
}

// A button's picture: 'F' the face of its state, 's' the shadow, '.' left
// as it is.
struct ButtonPattern {
  uint8_t code;
  int32_t top;
  int32_t left;
  std::span<const std::string_view> rows;
  // The face and the shadow change places when the window is always on top.
  bool followsOnTop;
};

constexpr std::string_view kAboutRows[] = {
    ".FFFFFFF..",  // row 5
    "..sssssss.",  // row 6
    "..........",  // row 7
    "FFFFFFFFF.",  // row 8
    ".sssssssss",  // row 9
    "..........",  // row 10
    ".FFFFFFF..",  // row 11
    "..sssssss.",  // row 12
};

constexpr std::string_view kCloseRows[] = {
    ".FFs..FFs.",  // row 5
    "..FFsFFs..",  // row 6
    "...FFFs...",  // row 7
    "...FFFs...",  // row 8
    "..FFsFFs..",  // row 9
    ".FFs..FFs.",  // row 10
    "FFs....FFs",  // row 11
};

constexpr std::string_view kPrevPresetRows[] = {
    "....Fs",  // row 4
    "...FFs",  // row 5
    "..FFFs",  // row 6
    ".FFFFs",  // row 7
    "FFFFFs",  // row 8
    ".FFFFs",  // row 9
    "..FFFs",  // row 10
    "...FFs",  // row 11
    "....ss",  // row 12
};

constexpr std::string_view kDivisorRows[] = {
    "..FFFFs..",  // row 5
    ".FFFFFFs.",  // row 6
    "FFFFFFFFs",  // row 7
    "FFFFFFFFs",  // row 8
    "FFFFFFFFs",  // row 9
    ".FFFFFFs.",  // row 10
    "..FFFFs..",  // row 11
    "..ssss...",  // row 12
};

constexpr std::string_view kNextPresetRows[] = {
    "Fs....",  // row 4
    "FFs...",  // row 5
    "FFFs..",  // row 6
    "FFFFs.",  // row 7
    "FFFFFs",  // row 8
    "FFFFs.",  // row 9
    "FFFs..",  // row 10
    "FFs...",  // row 11
    "ss....",  // row 12
};

// The back square (rows 5..9, columns 248..253) with the front square (rows
// 7..12, columns 251..256) drawn over it, as they look with OnTop off.
constexpr std::string_view kOnTopRows[] = {
    "FFFFFF...",  // row 5
    "FFFFFF...",  // row 6
    "FFFssssss",  // row 7
    "FFFssssss",  // row 8
    "FFFssssss",  // row 9
    "...ssssss",  // row 10
    "...ssssss",  // row 11
    "...ssssss",  // row 12
};

constexpr ButtonPattern kButtons[] = {
    {AboutButton, 5, 5, kAboutRows, false},
    {CloseButton, 5, 260, kCloseRows, false},
    {PrevPresetButton, 4, 201, kPrevPresetRows, false},
    {DivisorButton, 5, 213, kDivisorRows, false},
    {NextPresetButton, 4, 227, kNextPresetRows, false},
    {OnTopButton, 5, 248, kOnTopRows, true},
};

// The order in which the open strip draws its buttons.
constexpr uint8_t kDrawOrder[] = {AboutButton,   CloseButton,      PrevPresetButton,
                                  DivisorButton, NextPresetButton, OnTopButton};

const ButtonPattern* FindButton(uint8_t code) {
  for (const ButtonPattern& button : kButtons) {
    if (button.code == code) return &button;
  }
  return nullptr;
}

void DrawStripFromPatterns(FrameBuffers& buffers, int32_t height, uint8_t hit, bool pressed, bool onTop);

// The caption's palette indexes, 0 where it is transparent (no shade is
// index 0), made from the art once.
struct CaptionIndexes {
  uint8_t rows[kStripArtRows][kStripArtColumns] = {};
};

const CaptionIndexes& Caption() {
  static const CaptionIndexes caption = [] {
    CaptionIndexes c;
    for (int32_t a = 0; a < kStripArtRows; ++a) {
      for (int32_t k = 0; k < kStripArtColumns; ++k) {
        const int32_t index = CaptionIndex(StripArt[a][k]);
        c.rows[a][k] = index == kTransparent ? 0 : static_cast<uint8_t>(index);
      }
    }
    return c;
  }();
  return caption;
}

void DrawCaptionRow(FrameBuffers& buffers, int32_t artRow, int32_t y) {
  uint8_t* __restrict row = &buffers.Frame(kCaptionLeft, y);
  const uint8_t* __restrict indexes = Caption().rows[artRow];
  for (int32_t c = 0; c < kStripArtColumns; ++c) {
    const uint8_t shown = static_cast<uint8_t>(-(indexes[c] != 0));  // all ones where the caption shows
    row[c] = static_cast<uint8_t>((indexes[c] & shown) | (row[c] & ~shown));
  }
}

}  // namespace

void DrawStripButton(FrameBuffers& buffers, uint8_t code, uint8_t state, bool onTop) {
  const ButtonPattern* button = FindButton(code);
  if (button == nullptr || state > kButtonPressed) return;
  uint8_t face = kFaceIndex[state];
  uint8_t shadow = kShadowIndex;
  if (button->followsOnTop && onTop) std::swap(face, shadow);
  int32_t y = button->top;
  for (std::string_view pattern : button->rows) {
    uint8_t* row = &buffers.Frame(button->left, y++);
    for (size_t c = 0; c < pattern.size(); ++c) {
      if (pattern[c] == 'F') row[c] = face;
      if (pattern[c] == 's') row[c] = shadow;
    }
  }
}

void DrawStrip(const StripContext& ctx) {
  FrameBuffers& buffers = ctx.buffers;
  // Heights beyond any the slide reaches are clamped to values that draw the
  // same, which keeps the row arithmetic far from overflow.
  const int32_t height = Min(Max(ctx.flags.StripHeight, 0), 2 * kFrameHeight);
  const int32_t bandRows = Min(height, kFrameHeight - 1) - kStripTop + 1;
  StripPicture* kept = ctx.kept != nullptr && bandRows <= StripPicture::kMaxRows ? ctx.kept : nullptr;
  const uint8_t hit = ctx.flags.StripHit;
  const bool pressed = ctx.flags.StripPressed;
  const bool onTop = ctx.settings.OnTop;
  if (kept != nullptr && kept->valid && kept->height == height && kept->hit == hit && kept->pressed == pressed &&
      kept->onTop == onTop) {
    for (int32_t r = 0; r < bandRows; ++r) {
      CopyRun(&buffers.Frame(kBandLeft, kStripTop + r), kept->pixels + r * StripPicture::kColumns,
              StripPicture::kColumns);
    }
    return;
  }
  DrawStripFromPatterns(buffers, height, hit, pressed, onTop);
  if (kept == nullptr) return;
  for (int32_t r = 0; r < bandRows; ++r) {
    CopyRun(kept->pixels + r * StripPicture::kColumns, &buffers.Frame(kBandLeft, kStripTop + r),
            StripPicture::kColumns);
  }
  kept->valid = true;
  kept->height = height;
  kept->hit = hit;
  kept->pressed = pressed;
  kept->onTop = onTop;
}

namespace {

void DrawStripFromPatterns(FrameBuffers& buffers, int32_t height, uint8_t hit, bool pressed, bool onTop) {

  // Band: brightens downward, 128 + 6 y in row y, modulo 256.
  const int32_t lastRow = Min(height, kFrameHeight - 1);
  for (int32_t y = kStripTop; y <= lastRow; ++y) {
    FillRun(&buffers.Frame(kBandLeft, y), kBandRight - kBandLeft + 1, static_cast<uint8_t>(128 + 6 * y));
  }

  // Caption: slides down with the strip, bottom row first. Art row a lies on
  // frame row height - 10 + a; rows that would lie above kCaptionTop are
  // not drawn, so nothing shows below height 6. A strip taller than full
  // height starts from art row 0, lower down.
  const int32_t shift = kStripFullHeight - height;
  for (int32_t a = Max(shift, 0); a < kStripArtRows; ++a) {
    const int32_t y = kCaptionTop - shift + a;
    if (y >= kFrameHeight) break;
    DrawCaptionRow(buffers, a, y);
  }

  if (height < kStripFullHeight) return;
  for (uint8_t code : kDrawOrder) DrawStripButton(buffers, code, kButtonNormal, onTop);
  if (hit != kHitStrip && hit != kHitElsewhere) {
    DrawStripButton(buffers, hit, pressed ? kButtonPressed : kButtonHot, onTop);
  }
}

}  // namespace

}  // namespace selv
