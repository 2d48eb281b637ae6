/*
 * Checks the row and column shade tables in three ways: chosen entries as plain numbers, every
 * entry against separately computed values, and properties such as symmetry and rebuilding.
 * BuildShadeTables fills both tables for one flip state, so each test builds before it reads and
 * builds again when the state changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ExpectedShades.h"
#include "render/FrameBuffers.h"
#include "render/ShadeTables.h"

namespace selv {
namespace {

using test::ExpectedColumnShade;
using test::ExpectedRowShade;

// Rows 45 and 70 are a mirror pair, as are columns 62 and 212: their indexes add up to 115 and
// 274, so both members hold one value.
TEST(ShadeTablesTest, NamedEntriesWithFlipOff) {
  ShadeTables shades;
  BuildShadeTables(shades, false);
  EXPECT_EQ(shades.RowShade[3], 255);
  EXPECT_EQ(shades.RowShade[12], 252);
  EXPECT_EQ(shades.RowShade[45], 140);
  EXPECT_EQ(shades.RowShade[70], 140);
  EXPECT_EQ(shades.RowShade[115], 128);
  EXPECT_EQ(shades.ColumnShade[13], 252);
  EXPECT_EQ(shades.ColumnShade[62], 136);
  EXPECT_EQ(shades.ColumnShade[212], 136);
  EXPECT_EQ(shades.ColumnShade[274], 128);
}

TEST(ShadeTablesTest, NamedEntriesWithFlipOn) {
  ShadeTables shades;
  BuildShadeTables(shades, true);
  // Step 1 (rows 39..40) is the step lit last and gets the background colour.
  EXPECT_EQ(shades.RowShade[39], 128);
  EXPECT_EQ(shades.RowShade[40], 128);
  EXPECT_EQ(shades.RowShade[36], 255);
  EXPECT_EQ(shades.RowShade[37], 254);
  EXPECT_EQ(shades.RowShade[0], 146);
  EXPECT_EQ(shades.RowShade[45], 130);
  EXPECT_EQ(shades.ColumnShade[62], 131);
  EXPECT_EQ(shades.ColumnShade[46], 255);
  EXPECT_EQ(shades.ColumnShade[274], 146);
}

TEST(ShadeTablesTest, EveryEntryOfBothTablesInBothModes) {
  for (const bool flip : {false, true}) {
    ShadeTables shades;
    // Stale contents must not survive a build, zero entries included.
    std::memset(shades.RowShade, 0x5A, sizeof shades.RowShade);
    std::memset(shades.ColumnShade, 0x5A, sizeof shades.ColumnShade);
    BuildShadeTables(shades, flip);
    for (int32_t r = 0; r < kFrameHeight; ++r) {
      EXPECT_EQ(shades.RowShade[r], ExpectedRowShade(r, flip)) << "row " << r << " flip " << flip;
    }
    for (int32_t c = 0; c < kFrameWidth; ++c) {
      EXPECT_EQ(shades.ColumnShade[c], ExpectedColumnShade(c, flip)) << "column " << c << " flip " << flip;
    }
  }
}

TEST(ShadeTablesTest, SymmetricAboutTheCentreLines) {
  for (const bool flip : {false, true}) {
    ShadeTables shades;
    BuildShadeTables(shades, flip);
    // With 116 rows the middle falls between rows 57 and 58. The 275 columns have a true middle,
    // column 137, which is compared with itself.
    for (int32_t r = 0; r <= 57; ++r) EXPECT_EQ(shades.RowShade[r], shades.RowShade[115 - r]) << r;
    for (int32_t c = 0; c <= 137; ++c) EXPECT_EQ(shades.ColumnShade[c], shades.ColumnShade[274 - c]) << c;
  }
}

TEST(ShadeTablesTest, RebuildFollowsTheFlipState) {
  ShadeTables fresh;
  BuildShadeTables(fresh, false);
  ShadeTables toggled;
  BuildShadeTables(toggled, true);
  // The tables have to differ here first; otherwise the equality below would hold even if the
  // second build did nothing.
  EXPECT_NE(std::memcmp(fresh.RowShade, toggled.RowShade, sizeof fresh.RowShade), 0);
  BuildShadeTables(toggled, false);
  EXPECT_EQ(std::memcmp(fresh.RowShade, toggled.RowShade, sizeof fresh.RowShade), 0);
  EXPECT_EQ(std::memcmp(fresh.ColumnShade, toggled.ColumnShade, sizeof fresh.ColumnShade), 0);
}

}  // namespace
}  // namespace selv
