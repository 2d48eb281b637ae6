// The 3D layout: each slot lights the steps its band's level reaches, plus
// one peak step.

#include "render/Layouts.h"
#include "render/StepGeometry.h"
#include "state/Settings.h"

namespace selv {
namespace {

// No two steps share a pixel, so each slot's steps are drawn together, in
// any order, without changing the picture.
static_assert(StepsDisjoint(kSmoothSteps) && StepsDisjoint(kBlockSteps));

// The step with threshold t (1..8): bars grow from the centre, or with Flip
// Drawing from the edge; either way the k-th lit step has threshold k.
int32_t StepOf(int32_t t, bool topToBottom) { return topToBottom ? kStepsPerSlot + 1 - t : t; }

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

// Calls draw(slot, t) for every slot and every threshold t of 1..8 its
// level reaches (with `exact`, the level's own threshold only).
template <typename Draw>
void ForEachLitStep(const Slots& slots, bool exact, Draw draw) {
  for (int32_t slot = 1; slot <= kSlots3D; ++slot) {
    const int32_t level = slots.at[slot].level;
    if (exact) {
      if (level >= 1 && level <= kStepsPerSlot) draw(slot, level);
      continue;
    }
    for (int32_t t = 1; t <= level && t <= kStepsPerSlot; ++t) draw(slot, t);
  }
}

// Calls draw(slot, t) for every slot whose peak is a threshold t of 1..8.
template <typename Draw>
void ForEachPeakStep(const Slots& slots, Draw draw) {
  for (int32_t slot = 1; slot <= kSlots3D; ++slot) {
    const int32_t peak = slots.at[slot].peak;
    if (peak >= 1 && peak <= kStepsPerSlot) draw(slot, peak);
  }
}

// Smooth: perspective steps whose colours come from the shade tables, so the
// colour argument is only a placeholder. Slinky does not apply. A peak step
// looks like a lit level step.
void DrawSmooth(const BlockContext& blocks, const Slots& slots) {
  const bool flip = blocks.settings.TopToBottom;
  // Outside the shading pass the steps are painted straight from the
  // shade tables, as DrawBlock and DrawSideBlock would paint them.
  const bool direct = !blocks.flags.ShadingPass;
  auto draw = [&](int32_t slot, int32_t t) {
    const StepRect& r = kSmoothSteps[slot - 1][StepOf(t, flip) - 1];
    if (!direct) {
      DrawStep(blocks, slot, r, 0);
    } else if (IsWallSlot(slot)) {
      DrawSmoothWallStep(blocks, r.x, r.y, r.w, r.h);
    } else {
      DrawSmoothFlatStep(blocks, r.x, r.y, r.w, r.h);
    }
  };
  ForEachLitStep(slots, false, draw);
  ForEachPeakStep(slots, draw);
}

// LED, Wireframe and Skin: uniform steps in colours by threshold. Peaks are
// drawn after all level steps, so a peak at the level's own step wins.
void DrawUniform(const BlockContext& blocks, const Slots& slots) {
  const Settings& s = blocks.settings;
  const bool exact = s.Slinky && !blocks.flags.ShadingPass;
  // Outside the shading pass the steps go straight into the frame.
  const bool direct = !blocks.flags.ShadingPass;
  auto draw = [&](int32_t slot, int32_t t, uint8_t colour) {
    const StepRect& r = kBlockSteps[slot - 1][StepOf(t, s.TopToBottom) - 1];
    if (direct) {
      DrawUniformStep(blocks, IsWallSlot(slot), r.x, r.y, r.w, r.h, colour);
    } else {
      DrawStep(blocks, slot, r, colour);
    }
  };
  ForEachLitStep(slots, exact, [&](int32_t slot, int32_t t) { draw(slot, t, LevelColour(t)); });
  if (s.PeakBar == kPeaksNone) return;
  ForEachPeakStep(slots, [&](int32_t slot, int32_t t) { draw(slot, t, PeakColour(t)); });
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
