/*
 * Adds up the spectrum bins of each band, turns the sum into a level through a memo, and moves the
 * band's stored level and peak marker accordingly. Stored levels jump up at once but fall by a
 * fixed step a call, and the peak timers count calls too, so the rate at which AnalyseSpectrum is
 * called sets the speed of the animation. Bands are stored from 1, the second channel right after
 * the first: 13..24 in the 3D layout, 17..32 in Original.
 */
#include "render/BandAnalysis.h"

#include <cmath>
#include <cstring>

namespace selv {

namespace {

struct BandBins {
  int32_t first;
  int32_t count;
  int32_t divisor;
};

// The 3D layout's twelve bands per channel; the divisor is not always the
// number of bins.
constexpr BandBins k3DBands[12] = {
    {0, 8, 24},    {8, 4, 24},    {12, 4, 24},   {16, 16, 24},  {32, 32, 32},  {64, 64, 64},
    {128, 40, 24}, {168, 24, 24}, {192, 24, 24}, {216, 24, 24}, {240, 24, 24}, {264, 24, 24},
};

// Mode 1 holds a new peak for 10 calls, then lowers it by one every third call. Any other nonzero
// mode holds it for 5, then raises it by one every fifth call until it passes 8 and is cleared.
void UpdatePeak3D(uint8_t& peak, uint8_t& timer, int32_t level, uint8_t mode) {
  if (mode == 0) {
    peak = 0;
  } else if (level > 1 && level > peak) {
    peak = static_cast<uint8_t>(level);
    timer = mode == 1 ? 10 : 5;
  } else if (peak == 0 || peak > 8) {
    peak = 0;
  } else if (timer > 0) {
    --timer;
  } else if (mode == 1) {
    --peak;
    timer = 2;
  } else {
    ++peak;
    timer = 4;
  }
}

// Unlike in 3D, a level equal to the peak renews the hold of 5 calls. After it the peak falls by
// one a call; mode 1 stops at 1, the other runs down to 0.
void UpdatePeakOriginal(uint8_t& peak, uint8_t& timer, int32_t level, uint8_t mode) {
  if (mode == 0) {
    peak = 0;
  } else if (level > 1 && level >= peak) {
    peak = static_cast<uint8_t>(level);
    timer = 5;
  } else if (peak == 0 || peak > 32) {
    peak = 0;
  } else if (timer > 0) {
    --timer;
  } else if (mode == 1) {
    if (peak > 1) --peak;
  } else {
    --peak;
  }
}

}  // namespace

int32_t BandLevelFor(double bandValue, int32_t loudness, int32_t maxLevel) {
  // log2(0) is minus infinity, which no int32_t can hold. A value of 64 with loudness 0 and
  // maxLevel 32 gives 240 * 32 / 255 = 30.1, so level 30.
  if (bandValue == 0.0) return 0;
  const double scale = static_cast<double>(maxLevel) / 255.0;
  const int32_t level = static_cast<int32_t>(std::trunc((40.0 * std::log2(bandValue) + loudness) * scale));
  if (level > maxLevel) return maxLevel;
  if (level < 0) return 0;
  return level;
}

namespace {

// The memo's table of a band divisor.
int DivisorTable(int32_t divisor) {
  switch (divisor) {
    case 18:
      return 0;
    case 24:
      return 1;
    case 32:
      return 2;
    default:
      // The divisor 64 lands here; a further divisor would share its table and read levels cached
      // for 64.
      return 3;
  }
}

// BandLevelFor(sum / divisor, loudness, maxLevel), from the memo when the
// sum was met before.
int32_t LevelOfSum(LevelMemo& memo, uint32_t sum, int32_t divisor, int32_t loudness, int32_t maxLevel) {
  if (!memo.filled || memo.loudness != loudness || memo.maxLevel != maxLevel) {
    std::memset(memo.levels, LevelMemo::kUnknown, sizeof memo.levels);
    memo.filled = true;
    memo.loudness = loudness;
    memo.maxLevel = maxLevel;
  }
  uint8_t& known = memo.levels[DivisorTable(divisor)][sum];
  if (known == LevelMemo::kUnknown) {
    known = static_cast<uint8_t>(BandLevelFor(static_cast<double>(sum) / divisor, loudness, maxLevel));
  }
  return known;
}

}  // namespace

void AnalyseSpectrum(BandTable& bands, const uint8_t (&spectrum)[2][576], int32_t nCh,
                     const Settings& settings) {
  const bool original = settings.Analyser == kLayoutOriginal;
  const int32_t bandsPerChannel = original ? 16 : 12;
  const int32_t maxLevel = original ? 32 : 8;
  static_assert(LevelMemo::kMaxSum >= 64 * 255, "a band of 64 bins fits the memo");

  for (int32_t c = 0; c < 2; ++c) {
    const uint8_t* bins = spectrum[nCh == 2 ? c : 0];
    for (int32_t k = 0; k < bandsPerChannel; ++k) {
      const BandBins band = original ? BandBins{18 * k, 18, 18} : k3DBands[k];
      uint32_t sum = 0;
      for (int32_t i = 0; i < band.count; ++i) sum += bins[band.first + i];
      const int32_t level = LevelOfSum(bands.memo, sum, band.divisor, settings.Loudness, maxLevel);

      const int32_t b = c * bandsPerChannel + k + 1;
      uint8_t& stored = bands.BandLevels[b];
      if (level >= stored) {
        stored = static_cast<uint8_t>(level);
      } else if (original) {
        stored = stored < 2 ? 0 : static_cast<uint8_t>(stored - 2);
      } else {
        // Here level is at least 0 and below stored, so stored is at least 1 and cannot wrap.
        stored = static_cast<uint8_t>(stored - 1);
      }

      if (original) {
        UpdatePeakOriginal(bands.BandPeaks[b], bands.PeakTimers[b], level, settings.PeakBar);
      } else {
        UpdatePeak3D(bands.BandPeaks[b], bands.PeakTimers[b], level, settings.PeakBar);
      }
    }
  }
}

}  // namespace selv
