#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "media/input/SpectrumAnalyser.h"

namespace selv::media {
namespace {

std::unique_ptr<SpectrumAnalyser> NewAnalyser() {
  std::string error;
  auto analyser = SpectrumAnalyser::Create(error);
  EXPECT_TRUE(analyser) << error;
  return analyser;
}

// An 8-bit sine exactly on analysis value `value` of a 512-point window.
int8_t Sine8(int32_t value, int64_t n, double amplitude, double offset = 0.0) {
  return static_cast<int8_t>(
      std::lround(offset + amplitude * std::sin(2.0 * std::numbers::pi * value * n / 512.0)));
}

size_t PeakBin(std::span<const uint8_t, kSpectrumBins> bins) {
  return static_cast<size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

bool AllZero(std::span<const uint8_t> bins) {
  return std::all_of(bins.begin(), bins.end(), [](uint8_t b) { return b == 0; });
}

TEST(MagnitudeToValueTest, DividesBySixteenTruncatesAndClamps) {
  struct Case {
    double magnitude;
    uint8_t value;
  };
  const Case cases[] = {{0.0, 0},      {15.99, 0},    {16.0, 1},    {100.0, 6},
                        {4079.9, 254}, {4080.0, 255}, {1.0e9, 255}, {-3.0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MagnitudeToValue(c.magnitude), c.value) << c.magnitude;
  }
}

TEST(BinToValueTest, MagnitudeOfTheBinDividedBySixteen) {
  struct Case {
    double re;
    double im;
    uint8_t value;
  };
  const Case cases[] = {
      {0.0, 0.0, 0},           {16.0, 0.0, 1}, {0.0, -16.0, 1}, {std::nextafter(16.0, 0.0), 0.0, 0},
      {48.0, 64.0, 5},          // 80
      {-48.0, -64.0, 5},        //
      {9.6, 12.8, 1},           // 16 (a 3-4-5 triangle in inexact decimals)
      {2880.0, 2880.0, 254},    // 4072.9
      {4080.0, 0.0, 255},       //
      {2448.0, 3264.0, 255},    // 4080 exactly
      {1.0e6, 1.0e6, 255},      //
      {11.3, 11.3, 0},          // 15.98
      {1.0e-170, 1.0e-170, 0},  // the squares vanish
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BinToValue(c.re, c.im), c.value) << c.re << " " << c.im;
  }
}

// Next to every step of 16 and anywhere between, the bin's value is the
// truncated hypot over 16, to the last bit.
TEST(BinToValueTest, SameAsHypotAtAndBetweenTheSteps) {
  uint64_t state = 88172645463325252ull;
  auto uniform = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  int64_t mismatches = 0;
  for (int i = 0; i < 400000; ++i) {
    const double angle = 2.0 * std::numbers::pi * uniform();
    double radius = 16.0 * std::floor(uniform() * 258.0);
    // Half lie within a few units in the last place of a step, the rest anywhere.
    radius = i % 2 == 0 ? radius * (1.0 + (uniform() - 0.5) * 1e-15) : uniform() * 4200.0;
    const double re = radius * std::cos(angle);
    const double im = radius * std::sin(angle);
    if (BinToValue(re, im) != MagnitudeToValue(std::hypot(re, im))) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SpreadValuesTest, EachValueTwiceAfterTheAverageWithThePrevious) {
  std::array<uint8_t, kAnalysisValues> values{};
  values[0] = 10;
  values[1] = 21;
  values[2] = 0;
  values[3] = 255;
  values[4] = 254;
  values[254] = 100;
  values[255] = 200;
  uint8_t bins[kSpectrumBins];
  std::fill(std::begin(bins), std::end(bins), 0xEE);
  SpreadValues(values, bins);

  struct Case {
    size_t bin;
    uint8_t expected;
  };
  const Case cases[] = {
      {0, 5},
      {1, 10},  // the first value is averaged with 0
      {2, 15},
      {3, 21},  // (10 + 21) / 2, truncated
      {4, 10},
      {5, 0},  //
      {6, 127},
      {7, 255},  //
      {8, 254},
      {9, 254},  // (255 + 254) / 2, truncated
      {10, 127},
      {11, 0},  // back to silence
      {507, 0},
      {508, 50},
      {509, 100},
      {510, 150},
      {511, 200},
      // The tail halves from bin 511.
      {512, 100},
      {513, 50},
      {514, 25},
      {515, 12},
      {516, 6},
      {517, 3},
      {518, 1},
      {519, 0},
      {575, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bins[c.bin], c.expected) << "bin " << c.bin;
  }
}

TEST(SpreadValuesTest, FullScaleTailReachesZeroByBin520) {
  std::array<uint8_t, kAnalysisValues> values;
  values.fill(255);
  uint8_t bins[kSpectrumBins];
  SpreadValues(values, bins);
  EXPECT_EQ(bins[0], 127);
  EXPECT_TRUE(std::all_of(bins + 1, bins + 512, [](uint8_t b) { return b == 255; }));
  const uint8_t tail[] = {127, 63, 31, 15, 7, 3, 1, 0};
  for (size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(bins[512 + i], tail[i]) << 512 + i;
  EXPECT_TRUE(AllZero(std::span<const uint8_t>(bins + 520, bins + kSpectrumBins)));
}

TEST(SpectrumAnalyserTest, SilenceGivesAllZeros) {
  auto analyser = NewAnalyser();
  SpectrumFrame frame;
  std::fill(&frame.bins[0][0], &frame.bins[0][0] + kSpectrumFrameBytes, 0xEE);
  analyser->Analyse(frame);  // nothing pushed yet: the history is silent
  EXPECT_EQ(frame, SpectrumFrame{});
  for (int n = 0; n < 2000; ++n) analyser->Push(0, 0);
  analyser->Analyse(frame);
  EXPECT_EQ(frame, SpectrumFrame{});
}

TEST(SpectrumAnalyserTest, SinePeaksInItsBinWithHannNeighbours) {
  // An amplitude of 20 gives |X| = 20 * 512 / 4 = 2560 under the Hann window, so value 160,
  // and exactly half of that in the two neighbouring values.
  for (int32_t value : {3, 20, 100, 200, 254}) {
    SCOPED_TRACE(value);
    auto analyser = NewAnalyser();
    for (int64_t n = 0; n < 4096; ++n) analyser->Push(Sine8(value, n, 20.0), Sine8(value, n, 20.0));
    SpectrumFrame frame;
    analyser->Analyse(frame);
    const auto& bins = frame.bins[0];
    const size_t peak = 2 * static_cast<size_t>(value) + 1;
    EXPECT_EQ(PeakBin(bins), peak);
    EXPECT_NEAR(bins[peak], 160, 6);
    EXPECT_NEAR(bins[peak - 2], 80, 5);   // value - 1
    EXPECT_NEAR(bins[peak + 2], 80, 5);   // value + 1
    EXPECT_NEAR(bins[peak - 1], 120, 5);  // average of values - 1 and 0
    EXPECT_LE(bins[peak - 6], 1);         // three values away: no leakage
    EXPECT_LE(bins[std::min<size_t>(peak + 6, 511)], value == 254 ? 160 : 1);
    EXPECT_EQ(frame.bins[1][peak], bins[peak]);
  }
}

TEST(SpectrumAnalyserTest, ChannelsAreAnalysedApart) {
  auto analyser = NewAnalyser();
  for (int64_t n = 0; n < 4096; ++n) analyser->Push(Sine8(20, n, 20.0), Sine8(60, n, 30.0));
  SpectrumFrame frame;
  analyser->Analyse(frame);
  EXPECT_EQ(PeakBin(frame.bins[0]), 41u);
  EXPECT_EQ(PeakBin(frame.bins[1]), 121u);
  EXPECT_EQ(frame.bins[0][121], 0);
  EXPECT_EQ(frame.bins[1][41], 0);
}

TEST(SpectrumAnalyserTest, ConstantInputIsBlocked) {
  // Without the filter a constant of 39 would give |X[0]| = 39 * 256 and a full bin 0. The
  // filter's state runs on across frames, so later frames stay silent as well.
  for (int8_t level : {int8_t{39}, int8_t{-128}, int8_t{127}}) {
    SCOPED_TRACE(static_cast<int>(level));
    auto analyser = NewAnalyser();
    SpectrumFrame frame;
    for (int32_t block = 0; block < 30; ++block) {
      for (int32_t n = 0; n < 1323; ++n) analyser->Push(level, static_cast<int8_t>(-level / 2));
      if (block < 2) continue;  // the step at the start takes a few milliseconds to die away
      analyser->Analyse(frame);
      ASSERT_EQ(frame, SpectrumFrame{}) << "block " << block;
    }
  }
}

TEST(SpectrumAnalyserTest, ConstantOffsetUnderASineLeavesOnlyTheSine) {
  auto analyser = NewAnalyser();
  for (int64_t n = 0; n < 44100; ++n) analyser->Push(Sine8(10, n, 20.0, 60.0), Sine8(10, n, 20.0, -60.0));
  SpectrumFrame frame;
  analyser->Analyse(frame);
  for (const auto& bins : frame.bins) {
    EXPECT_EQ(PeakBin(bins), 21u);
    EXPECT_TRUE(AllZero(std::span<const uint8_t>(bins, bins + 16))) << "values 0..7 carry the offset";
  }
}

TEST(SpectrumAnalyserTest, WindowHoldsTheLast512Samples) {
  // A sine on value 40, then one on value 100. After 512 samples of the second the first has
  // left the window; after 400 its last samples still show in value 40.
  for (int32_t second : {400, 512}) {
    SCOPED_TRACE(second);
    auto analyser = NewAnalyser();
    int64_t n = 0;
    for (; n < 2048; ++n) analyser->Push(Sine8(40, n, 100.0), 0);
    for (; n < 2048 + second; ++n) analyser->Push(Sine8(100, n, 20.0), 0);
    SpectrumFrame frame;
    analyser->Analyse(frame);
    EXPECT_EQ(PeakBin(frame.bins[0]), 201u);
    if (second == 512) {
      EXPECT_LE(frame.bins[0][81], 1);
    } else {
      EXPECT_GE(frame.bins[0][81], 10);
    }
  }
}

TEST(SpectrumAnalyserTest, ImpulseIsWeightedByItsPlaceInTheWindow) {
  // A click of 100 lies at `position` counted from the oldest sample of the window. Its flat
  // spectrum is 100 times the window there: at value 128, 100 / 16 = 6 in the middle, half of
  // that a quarter in, nearly nothing near the edge. The lead-in is half a window more than a
  // whole number of windows, so a window read in storage order instead of time order is off
  // by half its length.
  struct Case {
    int32_t position;
    int32_t expected;
  };
  for (const Case& c : {Case{256, 6}, Case{128, 3}, Case{384, 3}, Case{32, 0}}) {
    SCOPED_TRACE(c.position);
    auto analyser = NewAnalyser();
    for (int32_t n = 0; n < 768 + c.position; ++n) analyser->Push(0, 0);
    analyser->Push(100, 0);
    for (int32_t n = c.position + 1; n < kAnalysisWindow; ++n) analyser->Push(0, 0);
    SpectrumFrame frame;
    analyser->Analyse(frame);
    EXPECT_NEAR(frame.bins[0][257], c.expected, 1);
    EXPECT_TRUE(AllZero(frame.bins[1]));
  }
}

}  // namespace
}  // namespace selv::media
