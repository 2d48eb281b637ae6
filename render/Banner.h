// The song-title banner of the 3D layout: a field of 2 x 2 pixel
// dots on a 3-pixel pitch in the middle of the picture, on which the title
// is typed in from the left in the built-in six-dot font and then scrolled
// back and forth; with "(T)rue Text" the title drawn with a real font into
// a small text picture, whose ink is laid into the frame. The same routine
// draws the noise that fills the picture while the module exits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "render/BannerGlyphs.h"
#include "render/FrameBuffers.h"
#include "state/RunFlags.h"
#include "state/Settings.h"

namespace selv {

// The banner box: columns 57..217, rows 42..73 of the frame.
constexpr int32_t kBannerBoxLeft = 57;
constexpr int32_t kBannerBoxTop = 42;
constexpr int32_t kBannerBoxWidth = 161;
constexpr int32_t kBannerBoxHeight = 32;
// The True-Text font's size in points.
constexpr int32_t kBannerFontPoints = 18;
// Frames a text rests at either end of its run.
constexpr uint8_t kBannerEndPause = 25;
// Frames between two steps while the text moves.
constexpr uint8_t kBannerStepPause = 2;
// Columns of the dot-matrix text shown at most; past them the text scrolls.
constexpr int32_t kBannerVisibleColumns = 52;

// The banner's state, kept from frame to frame and from run to run while the
// library is loaded; reset only by a rebuild.
struct BannerState {
  // The title rendered with the glyph tables: '1' lit, blank dark; all six
  // of the same length. Empty after a True-Text rebuild.
  std::string BannerRows[kGlyphRows];
  std::string LastTitle;
  bool LastTrueText = false;
  // End of the visible part (a column count of BannerRows, or in True-Text
  // a pixel offset) and what has scrolled out at the left.
  int32_t ScrollPos = 0;
  int32_t ScrollStart = 0;
  bool ScrollBack = false;
  bool FirstPass = true;
  bool Pausing = false;
  uint8_t PauseCount = 0;
  // Created by the first True-Text rebuild; stays null on a platform
  // without a font service (Platform::CreateTextPicture gives null).
  std::unique_ptr<TextPicture> TrueTextPicture;
  // The title's width in the True-Text font, measured by the rebuild that
  // prepared the picture (the text and the font stand until the next one).
  int32_t TrueTextWidth = 0;
};

struct BannerContext {
  FrameBuffers& buffers;
  // TrueText, Blur, AnalyserBar, TextColorIndex, TextOffsetY; CapsOnly
  // raises the base letters of letters with diacritics.
  const Settings& settings;
  // ExitRequested, StripHeight read; BannerFontChanged consumed.
  RunFlags& flags;
  BannerState& banner;
  // RandomInt(3) for the exit noise; CreateTextPicture for True-Text.
  Platform& platform;
  // The chosen banner font; empty until one is chosen (the platform's
  // default face).
  const std::string& fontName;
};

// Draws the banner for one frame into the frame buffer (reading the
// background buffer under "Blur"), given the title, possibly empty.
//
// A rebuild (a new text, a toggled TrueText or BannerFontChanged) resets the
// scroll state and renders the text anew (the rows may allocate); the steady
// frames in between allocate nothing themselves.
//
// True-Text needs a text picture. When the platform cannot make one (no
// font service), the banner falls back to the dot-matrix font: the rebuild
// renders the rows from the glyph tables, and every frame until the next
// rebuild draws, moves and dots the text as it would without TrueText
// (the dot grid included). The next rebuild with TrueText asks the platform
// again.
void DrawBanner(BannerContext& ctx, std::string_view text);

// True when the banner draws the text with its text picture in this frame,
// false when it uses the dot-matrix font (TrueText off, or no picture).
bool BannerUsesTrueText(const BannerContext& ctx);

}  // namespace selv
