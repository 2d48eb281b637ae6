// The Original layout: 32 bars of 7 pixels, 3 rows per level, standing on
// row 105, each with its peak drawn first so that the bar wins where they meet.

#include "render/Layouts.h"
#include "render/MinMax.h"
#include "state/Settings.h"

namespace selv {
namespace {

constexpr int32_t kFlatSlots = 32;
constexpr int32_t kBarWidth = 7;
constexpr int32_t kRowsPerLevel = 3;
// Row just below the bars: a bar of level L starts at kBarBase - 3 L.
constexpr int32_t kBarBase = 106;
// Colour 0 asks the primitives for the bar gradient.
constexpr uint8_t kGradient = 0;

constexpr int32_t SlotColumn(int32_t slot) { return 8 * slot + 2; }
constexpr int32_t TopRow(int32_t level) { return kBarBase - kRowsPerLevel * level; }

}  // namespace

void DrawFlatLayout(const BlockContext& blocks, const BandTable& bands) {
  const Settings& s = blocks.settings;
  const bool skin = s.AnalyserBar == kStyleSkin;
  for (int32_t slot = 1; slot <= kFlatSlots; ++slot) {
    auto [level, peak] = SlotBand(bands, slot);
    const int32_t x = SlotColumn(slot);
    if (s.PeakBar == kPeaksFirstMode && peak > 1) {
      // "Faded": a block from the peak down to the top of the bar.
      const uint8_t colour = skin ? 128 : static_cast<uint8_t>(4 * level);
      DrawBlock(blocks, x, TopRow(peak), kBarWidth, kRowsPerLevel * (peak - level), colour);
    } else if (s.PeakBar == kPeaksSecondMode && peak > 0) {
      // "Fallen": a mark three rows high at the peak.
      const uint8_t colour = static_cast<uint8_t>(128 + Min(kRowsPerLevel * peak, 127));
      DrawBlock(blocks, x, TopRow(peak), kBarWidth, kRowsPerLevel, colour);
    }
    if (level > 0) {
      // The skin's bar stops below a mark that sits on it.
      if (skin && s.PeakBar == kPeaksSecondMode && peak == level) --level;
      DrawBlock(blocks, x, TopRow(level), kBarWidth, kRowsPerLevel * level, kGradient);
    }
  }
}

}  // namespace selv
