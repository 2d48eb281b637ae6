// Per-band levels, peaks and the slot-to-band map, carried from frame to frame.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace selv {

constexpr int kMaxBands = 32;

// The levels that band sums already gave, so that a frame works out the
// logarithm only for sums it has not met since the loudness or the layout
// changed: one table per band divisor (18, 24, 32, 64), indexed by the sum of
// the band's bins.
struct LevelMemo {
  static constexpr uint8_t kUnknown = 0xFF;
  static constexpr int kDivisors = 4;
  static constexpr int kMaxSum = 64 * 255;
  // What the tables were filled for.
  bool filled = false;
  int32_t loudness = 0;
  int32_t maxLevel = 0;
  uint8_t levels[kDivisors][kMaxSum + 1];
};

// Every array is indexed from 1; entry 0 is unused.
struct BandTable {
  uint8_t BandLevels[kMaxBands + 1] = {};
  uint8_t BandPeaks[kMaxBands + 1] = {};
  uint8_t PeakTimers[kMaxBands + 1] = {};
  uint8_t BandOrder[kMaxBands + 1] = {};
  uint8_t SavedLevels[kMaxBands + 1] = {};
  LevelMemo memo;

  // The state at the start of a run: every entry 32.
  void FillForRunStart() {
    for (uint8_t* a : {BandLevels, BandPeaks, PeakTimers, BandOrder, SavedLevels}) {
      std::memset(a + 1, 32, kMaxBands);
    }
  }
};

}  // namespace selv
