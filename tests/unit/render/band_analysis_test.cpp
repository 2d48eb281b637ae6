/*
 * Checks how frames of spectrum bytes become band levels and peak markers, in the 3D layout (2 x
 * 12 bands) and the Original layout (2 x 16). The fixture tests adjust settings, spectrum or band
 * table, call Run and read the table, which carries levels, peaks and timers from frame to frame.
 * FillForRunStart resets that table, so a test that needs its own start values writes them after
 * it and before Run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/BandAnalysis.h"

namespace selv {
namespace {

struct AnalysisTest : ::testing::Test {
  AnalysisTest() { bands.FillForRunStart(); }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) AnalyseSpectrum(bands, spectrum, nCh, settings);
  }
  BandTable bands;
  Settings settings;
  uint8_t spectrum[2][576] = {};
  int32_t nCh = 2;
};

// The level is (40 * log2(value) + loudness) * maxLevel / 255, cut to a whole number and held
// between 0 and maxLevel. For 10.0 at loudness 120 that is 252.9 * 8 / 255 = 7.93, so 7; 0.01 at
// loudness 40 comes out negative and gives 0.
TEST(BandLevel, FollowsTheLogarithmicScale) {
  struct Case {
    double value;
    int32_t loudness, maxLevel, expected;
  };
  const Case cases[] = {
      {0.0, 120, 8, 0},     {85.0, 120, 8, 8},      // 376.4 clamps to 8
      {0.125, 120, 8, 0},   {0.22, 120, 8, 1},      // about 0.22 gives level 1 with High
      {0.21, 120, 8, 0},    {10.4, 120, 8, 8},      // about 10.4 gives the full 8
      {10.0, 120, 8, 7},    {1.0, 40, 8, 1},        // 40 * 8/255 = 1.25
      {0.01, 40, 8, 0},     {1.0, 90, 32, 11},      // 90 * 32/255 = 11.29
      {255.0, 120, 32, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BandLevelFor(c.value, c.loudness, c.maxLevel), c.expected) << c.value << " L=" << c.loudness;
  }
}

TEST_F(AnalysisTest, SilenceLetsLevelsFallOneOrTwoPerFrame) {
  Run();
  EXPECT_EQ(bands.BandLevels[1], 31);
  EXPECT_EQ(bands.BandLevels[24], 31);
  EXPECT_EQ(bands.BandLevels[25], 32);  // the 3D layout leaves bands 25..32 alone

  settings.Analyser = kLayoutOriginal;
  bands.FillForRunStart();
  Run(16);
  EXPECT_EQ(bands.BandLevels[1], 0);
  EXPECT_EQ(bands.BandLevels[32], 0);
  bands.BandLevels[5] = 1;
  Run();
  EXPECT_EQ(bands.BandLevels[5], 0);  // never below 0
}

TEST_F(AnalysisTest, BandsReadTheirOwnBins) {
  // Band 1 of the 3D layout: bins 0..7 at 255, v = 2040 / 24 = 85, level 8.
  for (int i = 0; i < 8; ++i) spectrum[0][i] = 255;
  // A level falls only a step or two per frame, so one left at 32 would hide the new value. From 0
  // it jumps straight to the level of the spectrum.
  bands.BandLevels[1] = 0;
  bands.BandLevels[2] = 0;
  Run();
  EXPECT_EQ(bands.BandLevels[1], 8);
  EXPECT_EQ(bands.BandLevels[2], 0);
  EXPECT_EQ(bands.BandLevels[13], 31);  // channel 1 stays silent

  // Band 5 divides by 32, band 6 by 64: one bin of 32 gives v = 1 and 0.5.
  std::memset(spectrum, 0, sizeof(spectrum));
  spectrum[0][40] = 32;
  spectrum[0][100] = 32;
  bands.FillForRunStart();
  for (int b = 1; b <= 24; ++b) bands.BandLevels[b] = 0;
  Run();
  EXPECT_EQ(bands.BandLevels[5], BandLevelFor(1.0, 120, 8));
  EXPECT_EQ(bands.BandLevels[6], BandLevelFor(0.5, 120, 8));
  // Bins past 287 are never read.
  spectrum[0][300] = 255;
  spectrum[0][575] = 255;
  for (int b = 1; b <= 24; ++b) bands.BandLevels[b] = 0;
  Run();
  EXPECT_EQ(bands.BandLevels[12], 0);
}

TEST_F(AnalysisTest, OriginalLayoutTakesEighteenBinsPerBand) {
  settings.Analyser = kLayoutOriginal;
  // Bins 270 to 287 are the sixteenth group of 18, which on channel 1 is band 16 + 16 = 32. Band
  // 31 would show a range that is off, band 16 a mixed-up channel.
  for (int i = 18 * 15; i < 18 * 16; ++i) spectrum[1][i] = 200;
  for (int b = 1; b <= 32; ++b) bands.BandLevels[b] = 0;
  Run();
  EXPECT_EQ(bands.BandLevels[32], BandLevelFor(200.0, 120, 32));
  EXPECT_EQ(bands.BandLevels[31], 0);
  EXPECT_EQ(bands.BandLevels[16], 0);
}

TEST_F(AnalysisTest, SingleChannelHostFeedsBothHalves) {
  nCh = 1;
  for (int i = 0; i < 288; ++i) spectrum[0][i] = static_cast<uint8_t>(i % 97);
  // Row 1 is silent, so halves that match above 0 can only come from row 0 being used twice.
  for (int i = 0; i < 288; ++i) spectrum[1][i] = 0;
  for (uint8_t analyser : {uint8_t{0}, uint8_t{1}}) {
    settings.Analyser = static_cast<AnalyserLayout>(analyser);
    const int half = analyser == 0 ? 12 : 16;
    for (int b = 1; b <= 32; ++b) bands.BandLevels[b] = 0;
    Run();
    for (int b = 1; b <= half; ++b) EXPECT_EQ(bands.BandLevels[b], bands.BandLevels[b + half]) << b;
    EXPECT_GT(bands.BandLevels[1], 0);
  }
}

// Peaks after frame 0 with no level above the marker.
TEST_F(AnalysisTest, PeakMachinesOfThe3DLayout) {
  struct Case {
    // The number picks a different machine per layout: 1 is Fallen here but Faded in the Original
    // layout, where Fallen is 2.
    uint8_t mode;
    uint8_t start;
    std::vector<int> expected;  // frames 1, 2, ...
  };
  const Case cases[] = {
      {2, 8, {8, 8, 8, 8, 8, 9, 0, 0}},                           // Star Wars
      {1, 6, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 4, 4, 4, 3}},  // Fallen
  };
  for (const Case& c : cases) {
    settings.PeakBar = static_cast<PeakMode>(c.mode);
    bands.FillForRunStart();
    bands.BandLevels[1] = 0;
    bands.BandPeaks[1] = 0;
    // Frame 0 sets the peak from a level of `start`.
    const uint8_t value = static_cast<uint8_t>(std::ceil(std::exp2((c.start * 255.0 / 8 - 120) / 40) * 24 / 8));
    for (int i = 0; i < 8; ++i) spectrum[0][i] = value;
    Run();
    ASSERT_EQ(bands.BandPeaks[1], c.start);
    std::memset(spectrum, 0, sizeof(spectrum));
    for (size_t f = 0; f < c.expected.size(); ++f) {
      Run();
      EXPECT_EQ(bands.BandPeaks[1], c.expected[f]) << "mode " << int(c.mode) << " frame " << f + 1;
    }
  }
}

TEST_F(AnalysisTest, PeakMachinesOfTheOriginalLayout) {
  settings.Analyser = kLayoutOriginal;
  struct Case {
    uint8_t mode;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, {3, 3, 3, 3, 3, 2, 1, 1, 1}},  // Faded comes to rest at 1
      {2, {3, 3, 3, 3, 3, 2, 1, 0, 0}},  // Fallen falls to 0
  };
  for (const Case& c : cases) {
    settings.PeakBar = static_cast<PeakMode>(c.mode);
    bands.FillForRunStart();
    bands.BandPeaks[1] = 3;
    // A timer of 5 holds the marker at 3 for five frames; in the sixth it starts to drop, one row
    // per frame.
    bands.PeakTimers[1] = 5;
    bands.BandLevels[1] = 0;
    for (size_t f = 0; f < c.expected.size(); ++f) {
      Run();
      EXPECT_EQ(bands.BandPeaks[1], c.expected[f]) << "mode " << int(c.mode) << " frame " << f + 1;
    }
  }
}

TEST_F(AnalysisTest, ALevelOfOneNeverSetsAPeak) {
  for (uint8_t analyser : {uint8_t{0}, uint8_t{1}}) {
    settings.Analyser = static_cast<AnalyserLayout>(analyser);
    settings.PeakBar = kPeaksSecondMode;
    bands.FillForRunStart();
    bands.BandPeaks[1] = 0;
    bands.BandLevels[1] = 0;
    // With Low, v = 1 (3D) and v = 11/18 (Original) give level 1.
    settings.Loudness = 40;
    // Both give level 1: 40 * 8 / 255 = 1.25 in 3D, and (40 * log2(11/18) + 40) * 32 / 255 = 1.45
    // in Original.
    spectrum[0][0] = analyser == 0 ? 24 : 11;
    Run();
    EXPECT_EQ(bands.BandLevels[1], 1);
    EXPECT_EQ(bands.BandPeaks[1], 0);
  }
}

TEST_F(AnalysisTest, EqualLevelReArmsOnlyTheOriginalPeak) {
  for (uint8_t analyser : {uint8_t{0}, uint8_t{1}}) {
    settings.Analyser = static_cast<AnalyserLayout>(analyser);
    settings.PeakBar = kPeaksFirstMode;
    bands.FillForRunStart();
    bands.BandLevels[1] = 0;
    bands.BandPeaks[1] = 8;
    // With the timer run out, a marker that is not raised or re-armed falls in this very frame.
    bands.PeakTimers[1] = 0;
    for (int i = 0; i < 18; ++i) spectrum[0][i] = 255;  // full level in both layouts
    Run();
    if (analyser == 0) {
      EXPECT_EQ(bands.BandPeaks[1], 7);  // 8 is not above the marker: it falls
    } else {
      EXPECT_EQ(bands.BandPeaks[1], 32);
      EXPECT_EQ(bands.PeakTimers[1], 5);
    }
  }
}

TEST_F(AnalysisTest, PeakModeNoneClearsPeaksAndKeepsTimers) {
  settings.PeakBar = kPeaksNone;
  bands.PeakTimers[3] = 7;
  Run();
  EXPECT_EQ(bands.BandPeaks[3], 0);
  EXPECT_EQ(bands.PeakTimers[3], 7);
}

TEST_F(AnalysisTest, FirstFrameAfterStartClearsPeaksAboveEight) {
  Run();
  // Levels still stand at 31 after this frame, yet they set no peak.
  for (int b = 1; b <= 24; ++b) EXPECT_EQ(bands.BandPeaks[b], 0) << b;
}

}  // namespace
}  // namespace selv
