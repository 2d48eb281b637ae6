// The 256-entry palette computed from the key colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/MemoryPicture.h"
#include "palette/Palette.h"

namespace selv {

// gtest finds this by argument-dependent lookup, which would miss it inside the unnamed namespace
// below. The int conversions print numbers instead of characters.
inline void PrintTo(const PaletteEntry& e, std::ostream* os) {
  *os << "(" << int{e.red} << ", " << int{e.green} << ", " << int{e.blue} << "; " << int{e.flags} << ")";
}

namespace {

// Flags are 0, as ApplyPalette leaves them in the table.
PaletteEntry Entry(uint8_t r, uint8_t g, uint8_t b) { return PaletteEntry{r, g, b, 0}; }

PaletteEntry EntryOf(const Rgb& c) { return Entry(c.red, c.green, c.blue); }

// Index 0 is red, 1 is green and any other value gives blue, so loops must stay within 0 to 2.
uint8_t Component(const Rgb& c, int i) { return i == 0 ? c.red : (i == 1 ? c.green : c.blue); }
uint8_t Component(const PaletteEntry& e, int i) { return i == 0 ? e.red : (i == 1 ? e.green : e.blue); }

class PaletteApplyTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.SetProfileDir(dir.path); }
  // Fills the key colours only; the table changes with the next ApplyPalette.
  void Scheme(uint8_t scheme) { GeneratePalette(state, BuiltInScheme, scheme, platform); }
  // Valid only once ApplyPalette has run, because the optional is empty before that.
  const PaletteEntry* Table() const { return state.PaletteTable->entries; }

  TempDir dir;  // stays empty: no preset is read or written here
  headless::HeadlessPlatform platform;
  PaletteState state;
  posix::MemoryPicture picture{275, 116};
};

// Entry 129 is one fifteenth of the way from (8, 8, 8) to (24, 32, 48): 9.07, 9.6 and 10.67 round
// to 9, 10 and 11. Entry 127 is 0.4 times entry 255: 59.2, 79.2 and 91.6 give 59, 79 and 92.
TEST_F(PaletteApplyTest, WorkedValuesOfSchemeZeroWithDivisorTwo) {
  Scheme(0);
  ApplyPalette(state, 2, picture);
  ASSERT_TRUE(state.PaletteTable.has_value());
  EXPECT_EQ(Table()[128], Entry(8, 8, 8));
  EXPECT_EQ(Table()[129], Entry(9, 10, 11));
  EXPECT_EQ(Table()[143], Entry(24, 32, 48));
  EXPECT_EQ(Table()[144], Entry(24, 32, 48));
  EXPECT_EQ(Table()[255], Entry(148, 198, 229));
  EXPECT_EQ(Table()[127], Entry(59, 79, 92));
  EXPECT_EQ(Table()[0], Entry(3, 3, 3));
}

TEST_F(PaletteApplyTest, RecordHeaderAndFlags) {
  Scheme(9);
  ApplyPalette(state, 3, picture);
  const LogicalPalette& record = *state.PaletteTable;
  EXPECT_EQ(record.version, 0x300);
  EXPECT_EQ(record.numEntries, 256);
  for (const PaletteEntry& e : record.entries) EXPECT_EQ(e.flags, 0);
}

TEST_F(PaletteApplyTest, ThePictureGetsTheTableAndKeepsItsPixels) {
  for (int y = 0; y < picture.Height(); ++y) {
    // The cast wraps the sum at 256, so the pattern runs through the whole index range.
    for (int x = 0; x < picture.Width(); ++x) picture.Row(y)[x] = static_cast<uint8_t>(x + 7 * y);
  }
  Scheme(6);
  ApplyPalette(state, 4, picture);
  EXPECT_EQ(std::memcmp(picture.ColourTable(), Table(), sizeof(PaletteEntry) * 256), 0);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      ASSERT_EQ(picture.Row(y)[x], static_cast<uint8_t>(x + 7 * y));
    }
  }
}

// Entries 128 to 255 are eight stretches of 16, one between each pair of adjacent key colours.
// Dividing by 15 makes both ends of a stretch exact.
TEST_F(PaletteApplyTest, BrightRampRunsThroughTheKeyColours) {
  for (uint8_t scheme = 0; scheme < 10; ++scheme) {
    Scheme(scheme);
    ApplyPalette(state, 2, picture);
    for (int k = 0; k < 8; ++k) {
      for (int t = 0; t < 16; ++t) {
        const PaletteEntry& e = Table()[128 + 16 * k + t];
        for (int c = 0; c < 3; ++c) {
          const double from = Component(state.KeyColours[k], c);
          const double to = Component(state.KeyColours[k + 1], c);
          // A multiple of 1/15 never ends in exactly one half, so the rule for ties cannot matter
          // here.
          const long expected = std::lround(from + (to - from) * t / 15.0);
          ASSERT_EQ(Component(e, c), expected) << "scheme " << int{scheme} << " entry " << 128 + 16 * k + t;
        }
      }
    }
  }
}

// Step 15 of one stretch and step 0 of the next are the same colour: entries 143 and 144 both hold
// key colour 1. Key colours 0 and 8 have a single neighbour and so take one entry each.
TEST_F(PaletteApplyTest, EachInnerKeyColourFillsTwoNeighbouringEntries) {
  Scheme(5);
  ApplyPalette(state, 2, picture);
  EXPECT_EQ(Table()[128], EntryOf(state.KeyColours[0]));
  EXPECT_EQ(Table()[255], EntryOf(state.KeyColours[8]));
  for (int k = 0; k <= 6; ++k) {
    EXPECT_EQ(Table()[128 + 16 * k + 15], EntryOf(state.KeyColours[k + 1])) << k;
    EXPECT_EQ(Table()[128 + 16 * (k + 1)], EntryOf(state.KeyColours[k + 1])) << k;
  }
}

TEST_F(PaletteApplyTest, DimFactors) {
  EXPECT_DOUBLE_EQ(DimFactor(1), 0.2);
  EXPECT_DOUBLE_EQ(DimFactor(2), 0.4);
  EXPECT_DOUBLE_EQ(DimFactor(3), 0.6);
  EXPECT_DOUBLE_EQ(DimFactor(4), 0.8);
  // Anything outside 1 to 4 falls back to the factor of divisor 2; 127, 128 and 255 cover the
  // places where a signed reading of the byte would go wrong.
  for (int divisor : {0, 5, 6, 127, 128, 255}) EXPECT_DOUBLE_EQ(DimFactor(static_cast<uint8_t>(divisor)), 0.4);
}

// The lower half is computed from the rounded upper half, entry j from entry 128 + j, and not from
// the key colours again.
TEST_F(PaletteApplyTest, DimRampScalesTheBrightRamp) {
  Scheme(7);
  for (int divisor = 0; divisor < 256; ++divisor) {
    ApplyPalette(state, static_cast<uint8_t>(divisor), picture);
    const double f = divisor >= 1 && divisor <= 4 ? divisor * 0.2 : 0.4;
    for (int j = 0; j < 128; ++j) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(Component(Table()[j], c), std::lround(f * Component(Table()[128 + j], c)))
            << "divisor " << divisor << " entry " << j;
      }
    }
  }
}

TEST_F(PaletteApplyTest, DivisorsZeroTwoFiveAndMaxGiveTheSameTable) {
  Scheme(1);
  ApplyPalette(state, 2, picture);
  // This must be a copy, since later calls rewrite the same record in place.
  const LogicalPalette reference = *state.PaletteTable;
  for (int divisor : {0, 5, 255}) {
    ApplyPalette(state, static_cast<uint8_t>(divisor), picture);
    EXPECT_EQ(std::memcmp(&*state.PaletteTable, &reference, sizeof reference), 0) << divisor;
  }
  ApplyPalette(state, 3, picture);
  // Without this check, a function that ignored the divisor would pass the loop above.
  EXPECT_NE(std::memcmp(&*state.PaletteTable, &reference, sizeof reference), 0);
}

TEST_F(PaletteApplyTest, EqualKeyColoursGiveOneBrightAndOneDimColour) {
  for (Rgb& c : state.KeyColours) c = {100, 37, 255};
  ApplyPalette(state, 3, picture);
  for (int i = 128; i < 256; ++i) EXPECT_EQ(Table()[i], Entry(100, 37, 255)) << i;
  // 0.6 x (100, 37, 255) = (60, 22.2, 153)
  for (int i = 0; i < 128; ++i) EXPECT_EQ(Table()[i], Entry(60, 22, 153)) << i;
}

// These values tell rounding from truncation, which would give (0, 0, 1).
TEST_F(PaletteApplyTest, DivisorOneRoundsSmallComponents) {
  for (Rgb& c : state.KeyColours) c = {2, 3, 8};
  ApplyPalette(state, 1, picture);
  // 0.2 x 2 = 0.4 -> 0, 0.2 x 3 = 0.6 -> 1, 0.2 x 8 = 1.6 -> 2
  EXPECT_EQ(Table()[0], Entry(0, 1, 2));
  EXPECT_EQ(Table()[127], Entry(0, 1, 2));
}

TEST_F(PaletteApplyTest, TheRecordIsKeptAndEveryEntryRebuilt) {
  EXPECT_FALSE(state.PaletteTable.has_value());
  Scheme(9);
  ApplyPalette(state, 4, picture);
  // Points into the optional, so it stays usable only while the record is overwritten and not
  // created anew.
  const LogicalPalette* record = &*state.PaletteTable;

  // With black key colours each result is zero, so a nonzero entry left over from scheme 9 would
  // show.
  for (Rgb& c : state.KeyColours) c = {0, 0, 0};
  posix::MemoryPicture preview{260, 22};
  ApplyPalette(state, 1, preview);
  EXPECT_EQ(&*state.PaletteTable, record);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Table()[i], Entry(0, 0, 0)) << i;
  EXPECT_EQ(std::memcmp(preview.ColourTable(), Table(), sizeof(PaletteEntry) * 256), 0);
  // The earlier picture keeps the colour table it was given.
  EXPECT_EQ(picture.ColourTable()[255], Entry(255, 0, 0));
}

TEST_F(PaletteApplyTest, GeneratingWithoutApplyingLeavesThePictureAlone) {
  Scheme(0);
  ApplyPalette(state, 2, picture);
  // Lighter adds 16 to each component of the key colours. The picture shows it only after the
  // second ApplyPalette: (148, 198, 229) becomes (164, 214, 245).
  GeneratePalette(state, Lighter, 0, platform);
  EXPECT_EQ(picture.ColourTable()[255], Entry(148, 198, 229));
  ApplyPalette(state, 2, picture);
  EXPECT_EQ(picture.ColourTable()[255], Entry(164, 214, 245));
}

}  // namespace
}  // namespace selv
