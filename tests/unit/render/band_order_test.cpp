/*
 * Checks which band each display slot shows, for both layouts and the three frequency positions.
 * FillBandOrder writes the map into a BandTable and Slots reads a range of it back, both ends
 * included, counting from 1. In 3D the second half repeats the first with 12 added; in Original
 * Lower and Upper it mirrors the first, and in Side the two channels alternate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/BandOrder.h"

namespace selv {
namespace {

std::vector<int> Slots(const BandTable& t, int from, int to) {
  std::vector<int> v;
  for (int s = from; s <= to; ++s) v.push_back(t.BandOrder[s]);
  return v;
}

TEST(BandOrder, MapsOfBothLayouts) {
  struct Case {
    AnalyserLayout analyser;
    FrequencyPosition basePos;
    std::vector<int> first, second;
  };
  const Case cases[] = {
      {kLayout3D,
       kFrequenciesLower,
       {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       {24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13}},
      {kLayout3D,
       kFrequenciesSide,
       {12, 11, 10, 9, 4, 3, 2, 1, 5, 6, 7, 8},
       {24, 23, 22, 21, 16, 15, 14, 13, 17, 18, 19, 20}},
      {kLayout3D,
       kFrequenciesUpper,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {kLayoutOriginal,
       kFrequenciesLower,
       {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
      {kLayoutOriginal,
       kFrequenciesSide,
       {1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 8, 24},
       {9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31, 16, 32}},
      {kLayoutOriginal,
       kFrequenciesUpper,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17}},
  };
  for (const Case& c : cases) {
    // A new table for each case, because a 3D fill leaves slots 25 to 32 as they were.
    BandTable t;
    t.FillForRunStart();
    FillBandOrder(t, c.analyser, c.basePos);
    const int half = c.analyser == kLayout3D ? 12 : 16;
    EXPECT_EQ(Slots(t, 1, half), c.first) << int(c.analyser) << "/" << int(c.basePos);
    EXPECT_EQ(Slots(t, half + 1, 2 * half), c.second) << int(c.analyser) << "/" << int(c.basePos);
  }
}

TEST(BandOrder, The3DLayoutKeepsSlotsPast24) {
  BandTable t;
  t.FillForRunStart();
  FillBandOrder(t, kLayoutOriginal, kFrequenciesSide);
  FillBandOrder(t, kLayout3D, kFrequenciesSide);
  EXPECT_EQ(Slots(t, 1, 5), (std::vector<int>{12, 11, 10, 9, 4}));
  // Left from the Original Side fill, where odd slot s holds (s + 1) / 2 and even slot s holds s /
  // 2 + 16: slot 25 gives 13, slot 26 gives 29.
  EXPECT_EQ(Slots(t, 25, 32), (std::vector<int>{13, 29, 14, 30, 15, 31, 16, 32}));
}

}  // namespace
}  // namespace selv
