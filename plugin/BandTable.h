// Per-band levels, peaks and the slot-to-band map, carried from frame to frame.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace selv {

constexpr int kMaxBands = 32;

// Every array is indexed from 1; entry 0 is unused.
struct BandTable {
  uint8_t BandLevels[kMaxBands + 1] = {};
  uint8_t BandPeaks[kMaxBands + 1] = {};
  uint8_t PeakTimers[kMaxBands + 1] = {};
  uint8_t BandOrder[kMaxBands + 1] = {};
  uint8_t SavedLevels[kMaxBands + 1] = {};

  // The state at the start of a run: every entry 32.
  void FillForRunStart() {
    for (uint8_t* a : {BandLevels, BandPeaks, PeakTimers, BandOrder, SavedLevels}) {
      std::memset(a + 1, 32, kMaxBands);
    }
  }
};

}  // namespace selv
