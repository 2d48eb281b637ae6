// The 3D layout: each slot lights the steps its band's level reaches, plus
// one peak step.

#include "render/AnalyserStyle.h"
#include "render/Layouts.h"
#include "render/StepGeometry.h"

namespace selv {
namespace {

// Ceiling and floor slots, then wall slots, in the Smooth style's drawing order.
constexpr int32_t kSmoothFlatSlots[] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24};
constexpr int32_t kSmoothWallSlots[] = {5, 6, 8, 7, 17, 18, 20, 19};

// Step i's threshold: bars grow from the centre, or with Flip Drawing from the
// edge; either way the k-th lit step has threshold k.
int32_t Threshold(int32_t i, bool topToBottom) { return topToBottom ? kStepsPerSlot + 1 - i : i; }

// Lit steps are one palette entry short of key colour T, peaks five short.
constexpr uint8_t LevelColour(int32_t t) { return static_cast<uint8_t>(126 + 16 * t); }
constexpr uint8_t PeakColour(int32_t t) { return static_cast<uint8_t>(122 + 16 * t); }

void DrawStep(const BlockContext& blocks, int32_t slot, const StepRect& r, uint8_t colour) {
  if (IsWallSlot(slot)) {
    DrawSideBlock(blocks, r.x, r.y, r.w, r.h, colour);
  } else {
    DrawBlock(blocks, r.x, r.y, r.w, r.h, colour);
  }
}

// Levels and peaks of slots 1..24; index 0 unused.
struct Slots {
  SlotValues at[kSlots3D + 1];
};

// Smooth: perspective steps whose colours come from the shade tables, so the
// colour argument is only a placeholder. Slinky does not apply. A peak step
// looks like a lit level step.
void DrawSmooth(const BlockContext& blocks, const Slots& slots) {
  const bool flip = blocks.settings.TopToBottom;
  for (const bool peaks : {false, true}) {
    auto lit = [&](int32_t slot, int32_t i) {
      const SlotValues& v = slots.at[slot];
      const int32_t t = Threshold(i, flip);
      return peaks ? v.peak == t : v.level >= t;
    };
    // Outside the shading pass the steps are painted straight from the
    // shade tables, as DrawBlock and DrawSideBlock would paint them.
    const bool direct = !blocks.flags.ShadingPass;
    for (int32_t i = 1; i <= kStepsPerSlot; ++i) {
      for (const int32_t slot : kSmoothFlatSlots) {
        if (!lit(slot, i)) continue;
        const StepRect& r = kSmoothSteps[slot - 1][i - 1];
        if (direct) {
          DrawSmoothFlatStep(blocks, r.x, r.y, r.w, r.h);
        } else {
          DrawStep(blocks, slot, r, 0);
        }
      }
    }
    for (const int32_t slot : kSmoothWallSlots) {
      for (int32_t i = 1; i <= kStepsPerSlot; ++i) {
        if (!lit(slot, i)) continue;
        const StepRect& r = kSmoothSteps[slot - 1][i - 1];
        if (direct) {
          DrawSmoothWallStep(blocks, r.x, r.y, r.w, r.h);
        } else {
          DrawStep(blocks, slot, r, 0);
        }
      }
    }
  }
}

// LED, Wireframe and Skin: uniform steps in colours by threshold. Peaks are
// drawn after all level steps, so a peak at the level's own step wins.
void DrawUniform(const BlockContext& blocks, const Slots& slots) {
  const Settings& s = blocks.settings;
  const bool exact = s.Slinky && !blocks.flags.ShadingPass;
  // Outside the shading pass the steps go straight into the frame.
  const bool direct = !blocks.flags.ShadingPass;
  auto draw = [&](int32_t slot, int32_t i, uint8_t colour) {
    const StepRect& r = kBlockSteps[slot - 1][i - 1];
    if (direct) {
      DrawUniformStep(blocks, IsWallSlot(slot), r.x, r.y, r.w, r.h, colour);
    } else {
      DrawStep(blocks, slot, r, colour);
    }
  };
  for (int32_t i = 1; i <= kStepsPerSlot; ++i) {
    const int32_t t = Threshold(i, s.TopToBottom);
    for (int32_t slot = 1; slot <= kSlots3D; ++slot) {
      const int32_t level = slots.at[slot].level;
      if (exact ? level == t : level >= t) draw(slot, i, LevelColour(t));
    }
  }
  if (s.PeakBar == kPeaksNone) return;
  for (int32_t i = 1; i <= kStepsPerSlot; ++i) {
    const int32_t t = Threshold(i, s.TopToBottom);
    for (int32_t slot = 1; slot <= kSlots3D; ++slot) {
      if (slots.at[slot].peak == t) draw(slot, i, PeakColour(t));
    }
  }
}

}  // namespace

void DrawLayout3D(const BlockContext& blocks, const BandTable& bands) {
  Slots slots;
  for (int32_t slot = 1; slot <= kSlots3D; ++slot) slots.at[slot] = SlotBand(bands, slot);
  if (blocks.settings.AnalyserBar == kStyleSmooth) {
    DrawSmooth(blocks, slots);
  } else {
    DrawUniform(blocks, slots);
  }
}

}  // namespace selv
