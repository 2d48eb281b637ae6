/*
 * Checks, case by case from tables, the arithmetic behind animation output: a frame delay turned
 * into a rate, a format accepted or refused with a message, and a row of pixels widened by a whole
 * factor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/output/AnimationFormat.h"

namespace selv::media {
namespace {

TEST(FrameRateTest, OneFramePerDelayInLowestTerms) {
  struct Case {
    int32_t delayMs;
    FrameRate rate;
  };
  // 1000 / 30 reduces by 10 to 100/3, and 3000 ms gives less than one frame a second; a delay of
  // zero or below gives 0/1, a rate the format check refuses.
  const Case cases[] = {{20, {50, 1}},  {30, {100, 3}}, {50, {20, 1}}, {33, {1000, 33}},
                        {1000, {1, 1}}, {3000, {1, 3}}, {0, {0, 1}},   {-5, {0, 1}}};
  for (const Case& c : cases) {
    const FrameRate rate = FrameRateForDelay(c.delayMs);
    EXPECT_EQ(rate, c.rate) << c.delayMs << " ms gives " << rate.numerator << "/" << rate.denominator;
  }
}

TEST(AnimationFormatTest, UnusableFormatsAreNamed) {
  struct Case {
    AnimationFormat format;
    const char* message;  // empty: accepted
  };
  // Each refused case spoils one value of the first, accepted one. The limit holds for the scaled
  // side: 275 * 239 = 65725 exceeds 65535.
  const Case cases[] = {
      {{275, 116, 1, {100, 3}}, ""},
      {{275, 116, 238, {100, 3}}, ""},  // 65450 wide: still fits
      {{275, 116, 239, {100, 3}}, "longer than 65535"},
      {{0, 116, 1, {100, 3}}, "frame size 0 x 116"},
      {{275, -1, 1, {100, 3}}, "frame size 275 x -1"},
      {{275, 116, 0, {100, 3}}, "scale 0 is below 1"},
      {{275, 116, 1, {0, 1}}, "frame rate 0/1"},
      {{275, 116, 1, {100, 0}}, "frame rate 100/0"},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool accepted = CheckAnimationFormat(c.format, error);
    EXPECT_EQ(accepted, std::string(c.message).empty()) << c.message;
    if (!accepted) {
      // Only a fragment has to match, so the wording around it may change.
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

TEST(ScaleRowTest, RepeatsEveryPixel) {
  const std::vector<uint8_t> source = {1, 2, 3};
  struct Case {
    int32_t scale;
    std::vector<uint8_t> scaled;
  };
  const Case cases[] = {{1, {1, 2, 3}}, {2, {1, 1, 2, 2, 3, 3}}, {3, {1, 1, 1, 2, 2, 2, 3, 3, 3}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> scaled(source.size() * static_cast<size_t>(c.scale), 0);
    ScaleRow(source, c.scale, scaled);
    EXPECT_EQ(scaled, c.scaled) << "scale " << c.scale;
  }
  // Scale 2 needs 6 bytes; these 4 hold two whole pixels, and the third is dropped.
  std::vector<uint8_t> tooShort(4, 0);
  ScaleRow(source, 2, tooShort);
  EXPECT_EQ(tooShort, (std::vector<uint8_t>{1, 1, 2, 2})) << "a short row is filled, not overrun";
}

}  // namespace
}  // namespace selv::media
