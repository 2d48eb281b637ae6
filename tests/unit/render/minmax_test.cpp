/*
 * Checks Min and Max on pairs of signed 32-bit integers, at run time and in constant expressions.
 */
#include "render/MinMax.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace selv {
namespace {

struct MinMaxCase {
  int32_t a, b, min, max;
};

constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();

TEST(MinMaxTest, SmallerAndLargerOfTwoSignedIntegers) {
  // The pair 255, 300 would fail if values were cut to 8 bits, where 300 becomes 44.
  const MinMaxCase cases[] = {
      {3, 7, 3, 7},
      {7, 3, 3, 7},
      {-5, 2, -5, 2},
      {2, -5, -5, 2},
      {4, 4, 4, 4},
      {-1, -9, -9, -1},
      {kLow, kHigh, kLow, kHigh},
      {kHigh, kLow, kLow, kHigh},
      {0, kLow, kLow, 0},
      {255, 300, 255, 300},
  };
  for (const MinMaxCase& c : cases) {
    EXPECT_EQ(Min(c.a, c.b), c.min) << c.a << ", " << c.b;
    EXPECT_EQ(Max(c.a, c.b), c.max) << c.a << ", " << c.b;
  }
}

TEST(MinMaxTest, UsableInConstantExpressions) {
  // A wrong result stops the build: 3 * 50 is 150, above 127, and 127 - 36 - 45 is 46.
  static_assert(Min(127, 3 * 50) == 127);
  static_assert(Max(127 - 2 * 18 - 45, 0) == 46);
}

}  // namespace
}  // namespace selv
