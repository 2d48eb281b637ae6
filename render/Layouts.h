// The two analyser layouts, the branches of DrawAnalyser. Each draws the
// band table's levels and peaks through the block primitives.
#pragma once

#include <cstdint>

#include "state/BandTable.h"
#include "render/Primitives.h"

namespace selv {

// The level and peak a slot shows: those of band BandOrder[slot]. A slot that
// maps to no band (0 or above 32) shows nothing.
struct SlotValues {
  int32_t level = 0;
  int32_t peak = 0;
};

inline SlotValues SlotBand(const BandTable& bands, int32_t slot) {
  const int32_t band = bands.BandOrder[slot];
  if (band < 1 || band > kMaxBands) return {};
  return {bands.BandLevels[band], bands.BandPeaks[band]};
}

// 24 slots on the ceiling, walls and floor of a box seen from the front.
void DrawLayout3D(const BlockContext& blocks, const BandTable& bands);

// 32 vertical bars with peak marks ("Original").
void DrawFlatLayout(const BlockContext& blocks, const BandTable& bands);

}  // namespace selv
