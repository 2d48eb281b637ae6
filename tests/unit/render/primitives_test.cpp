/*
 * Checks the block painters pixel by pixel for both layouts, the bar styles and the shading pass,
 * which paints into the background instead of the frame. The settings choose the look and the
 * ShadingPass flag chooses the target buffer. A test calls Block or Side, paints the same area
 * into the expected picture and compares whole pictures, so stray writes show as well. In the 3D
 * layout the colour comes from the call, the shade tables or the skin; in the original layout
 * colour 0 asks for a gradient tied to the frame row.
 */
#include "render/Primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RenderTestState.h"
#include "render/ShadeTables.h"
#include "state/Settings.h"

namespace selv {
namespace {

using test::At;
using test::Filled;
using test::Paint;
using test::PaintOutline;
using test::PaintSolid;
using test::Picture;
using test::SamePicture;

// Value of pixels no primitive has touched.
constexpr uint8_t kUntouched = 9;

class PrimitivesTest : public ::testing::Test {
 protected:
  // Run again in the middle of tests for clean buffers. The settings, the ShadingPass flag, the
  // shade tables and the expected picture stay as they were, so expected needs its own reset.
  void SetUp() override {
    st.FillFrame(kUntouched);
    st.FillBackground(kUntouched);
  }
  void Use(uint8_t layout, uint8_t style, uint8_t peaks = kPeaksNone) {
    st.settings.Analyser = static_cast<AnalyserLayout>(layout);
    st.settings.AnalyserBar = static_cast<BarStyle>(style);
    st.settings.PeakBar = static_cast<PeakMode>(peaks);
  }
  void Block(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    DrawBlock(st.Blocks(), x, y, w, h, colour);
  }
  void Side(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    DrawSideBlock(st.Blocks(), x, y, w, h, colour);
  }

  test::RenderState st;
  Picture expected = Filled(kUntouched);
};

// --- Original layout ---

TEST_F(PrimitivesTest, OriginalSmoothGradientTakesItsRowsColourWhateverTheHeight) {
  Use(kLayoutOriginal, kStyleSmooth);
  // Every bar ends at row 105, hence y = 106 - h. The colour depends on the frame row alone: row
  // 105 is 159 in each bar, while the top row is 161 for h = 3 and 254 for h = 96.
  for (const int32_t h : {3, 15, 30, 96}) {
    SetUp();
    expected = Filled(kUntouched);
    const int32_t y = 106 - h;
    Block(10, y, 7, h, 0);
    auto gradient = [](int32_t, int32_t r) { return 264 - r; };
    Paint(expected, 11, y, 5, 1, gradient);  // top row inset by one pixel each side
    Paint(expected, 10, y + 1, 7, h - 1, gradient);
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "h = " << h;
  }
}

// The block asks for 3 rows, yet the mark has 5. In the strings # is the given colour, 0 is a
// painted zero and a dot is a pixel left untouched.
TEST_F(PrimitivesTest, OriginalSmoothSolidWithSecondPeakModeIsTheSevenByFiveMark) {
  Use(kLayoutOriginal, kStyleSmooth, kPeaksSecondMode);
  Block(50, 40, 7, 3, 200);
  const std::string mark[5] = {".#####.", "##0#0##", "0#####0", "#00000#", ".#####."};
  for (int32_t r = 0; r < 5; ++r) {
    for (int32_t c = 0; c < 7; ++c) {
      const char p = mark[r][c];
      if (p != '.') At(expected, 50 + c, 40 + r) = p == '#' ? 200 : 0;
    }
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// A solid block covers h + 1 rows here, a gradient one only h. With h = 12 at row 50, the inset
// row 50 is followed by the full rows 51 to 62.
TEST_F(PrimitivesTest, OriginalSmoothSolidBlockHasAnInsetTopRowAndHPlusOneRows) {
  for (const uint8_t peaks : {kPeaksNone, kPeaksFirstMode}) {
    Use(kLayoutOriginal, kStyleSmooth, peaks);
    SetUp();
    Block(60, 30, 7, 0, 44);  // h = 0: only the inset row y
    Block(90, 50, 7, 12, 20);
    expected = Filled(kUntouched);
    PaintSolid(expected, 61, 30, 5, 1, 44);
    PaintSolid(expected, 91, 50, 5, 1, 20);
    PaintSolid(expected, 90, 51, 7, 12, 20);
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "PeakBar " << int{peaks};
  }
}

// The gaps follow frame rows divisible by 3, not rows counted within the block: the block at row
// 20 skips 21, 24 and 27, and the bar at row 10 skips 12 first.
TEST_F(PrimitivesTest, OriginalLedLeavesEveryThirdFrameRow) {
  Use(kLayoutOriginal, kStyleLed);
  Block(10, 10, 7, 96, 0);   // full bar, gradient, no inset
  Block(30, 20, 7, 10, 77);  // solid colour
  for (int32_t r = 10; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 10, r, 7, 1, static_cast<uint8_t>(264 - r));
  }
  for (int32_t r = 20; r <= 29; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 30, r, 7, 1, 77);
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// A box four rows tall starts at each scanned row divisible by 5, even if it then runs below the
// block. A solid block scans from y - 2 to y + h - 1.
TEST_F(PrimitivesTest, OriginalWireframeSolidBlockScansFromTwoRowsEarly) {
  Use(kLayoutOriginal, kStyleWireframe);
  Block(20, 103, 7, 3, 150);  // scans 101..105: one box at 105, rows 105..108
  PaintOutline(expected, 20, 105, 7, 4, 150);
  Block(40, 11, 7, 3, 150);  // scans 9..13: one box at 10
  PaintOutline(expected, 40, 10, 7, 4, 150);
  Block(80, 12, 7, 3, 150);  // scans 10..14: one box at 10
  PaintOutline(expected, 80, 10, 7, 4, 150);
  Block(60, 11, 7, 3, 0);  // a gradient scans from y: rows 11..13 hold no box
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// Twenty boxes start at rows 10 to 105, and each has a single colour, that of its first row: 254
// at row 10, 249 at row 15 and 159 at row 105.
TEST_F(PrimitivesTest, OriginalWireframeGradientBoxesTakeTheirFirstRowsValue) {
  Use(kLayoutOriginal, kStyleWireframe);
  Block(10, 10, 7, 96, 0);
  for (int32_t r = 10; r <= 105; r += 5) PaintOutline(expected, 10, r, 7, 4, static_cast<uint8_t>(264 - r));
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// The skin style adds to the pixel already there and stops at 255. On a fill of 200 even the
// smallest addition, 130 at row 104, gives 330, so each painted row reads 255. On a fill of 0 the
// sums themselves show.
TEST_F(PrimitivesTest, OriginalSkinBrightensWhatLiesUnderneathAndClamps) {
  Use(kLayoutOriginal, kStyleSkin);
  st.FillFrame(200);
  expected = Filled(200);
  Block(10, 88, 7, 18, 0);
  for (int32_t r = 88; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 10, r, 7, 1, 255);  // 200 + 234 - r, clamped
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  st.FillFrame(0);
  expected = Filled(0);
  Block(10, 88, 7, 18, 0);  // p + 128 + (106 - r)
  // A solid block adds its colour plus the rows left to its end: 20 + 6 = 26 at row 40 and 22 at
  // row 44.
  Block(30, 40, 7, 6, 20);  // p + 20 + (46 - r)
  for (int32_t r = 88; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 10, r, 7, 1, static_cast<uint8_t>(234 - r));
  }
  for (int32_t r = 40; r <= 45; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 30, r, 7, 1, static_cast<uint8_t>(66 - r));
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
  EXPECT_EQ(At(st.Frame(), 10, 88), 146);
  EXPECT_EQ(At(st.Frame(), 10, 104), 130);
  EXPECT_EQ(At(st.Frame(), 10, 105), 0);  // 105 is divisible by 3
}

// --- 3D layout ---

TEST_F(PrimitivesTest, Smooth3DPaintsRowShadeAndIgnoresTheColour) {
  Use(kLayout3D, kStyleSmooth);
  // Each row gets its own shade, 100 to 215, so a lookup by row within the block instead of frame
  // row would fail.
  for (int32_t r = 0; r < kFrameHeight; ++r) st.shades.RowShade[r] = static_cast<uint8_t>(100 + r);
  Block(20, 30, 10, 4, 1);
  Block(40, 30, 10, 4, 250);
  auto row = [](int32_t, int32_t r) { return 100 + r; };
  Paint(expected, 20, 30, 10, 4, row);
  Paint(expected, 40, 30, 10, 4, row);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(PrimitivesTest, Smooth3DSideBlockPaintsColumnShade) {
  Use(kLayout3D, kStyleSmooth);
  // Side blocks are shaded by frame column, 56 to 63 for the columns used here, and h = 23 paints
  // 24 rows.
  for (int32_t c = 0; c < kFrameWidth; ++c) st.shades.ColumnShade[c] = static_cast<uint8_t>(50 + c);
  Side(6, 13, 8, 23, 99);
  Paint(expected, 6, 13, 8, 24, [](int32_t c, int32_t) { return 50 + c; });
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(PrimitivesTest, Skin3DCopiesTheSkinPicture) {
  Use(kLayout3D, kStyleSkin);
  // The value depends on both column and row, so the copy must read the skin at the position it
  // writes to.
  auto skin = [](int32_t c, int32_t r) { return (7 * c + 13 * r) & 0xFF; };
  for (int32_t r = 0; r < kFrameHeight; ++r) {
    for (int32_t c = 0; c < kFrameWidth; ++c)
      st.buffers->skin[r * kFrameWidth + c] = static_cast<uint8_t>(skin(c, r));
  }
  Block(30, 20, 10, 4, 190);
  Side(60, 20, 5, 4, 190);
  Paint(expected, 30, 20, 10, 4, skin);
  Paint(expected, 60, 20, 5, 5, skin);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(PrimitivesTest, Led3DIsSolidAndWireframe3DIsItsOutline) {
  Use(kLayout3D, kStyleLed);
  Block(40, 10, 20, 4, 190);
  Side(100, 10, 5, 7, 174);
  PaintSolid(expected, 40, 10, 20, 4, 190);
  PaintSolid(expected, 100, 10, 5, 8, 174);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  Use(kLayout3D, kStyleWireframe);
  Block(40, 10, 20, 4, 190);
  Side(100, 10, 5, 7, 174);
  expected = Filled(kUntouched);
  PaintOutline(expected, 40, 10, 20, 4, 190);
  PaintOutline(expected, 100, 10, 5, 8, 174);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(PrimitivesTest, SideBlockCoversOneRowMoreThanBlock) {
  BuildShadeTables(st.shades, false);
  std::memset(st.buffers->skin, 60, kFrameBytes);
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe, kStyleSkin}) {
    Use(kLayout3D, style);
    SetUp();
    Block(20, 40, 8, 10, 200);
    Side(60, 40, 8, 10, 200);
    // Only the left column is sampled: the wireframe style leaves the inside of a block empty but
    // paints this column in each of its rows.
    for (const int32_t x : {20, 60}) {
      EXPECT_EQ(At(st.Frame(), x, 39), kUntouched) << int{style};
      for (int32_t r = 40; r <= 49; ++r)
        EXPECT_NE(At(st.Frame(), x, r), kUntouched) << int{style} << " " << r;
    }
    EXPECT_EQ(At(st.Frame(), 20, 50), kUntouched) << int{style};  // DrawBlock h = 10: 10 rows
    EXPECT_NE(At(st.Frame(), 60, 50), kUntouched) << int{style};  // DrawSideBlock h = 10: 11 rows
    EXPECT_EQ(At(st.Frame(), 60, 51), kUntouched) << int{style};
  }
}

// --- Shading pass ---

TEST_F(PrimitivesTest, ShadingPass3DPaintsTheFrameValuesLoweredBy128IntoTheBackground) {
  BuildShadeTables(st.shades, false);
  struct Call {
    bool side;
    int32_t x, y, w, h;
    uint8_t colour;
  };
  const Call calls[] = {{false, 121, 38, 16, 4, 142},
                        {true, 45, 40, 5, 7, 174},
                        {false, 114, 4, 23, 8, 254},
                        {true, 6, 13, 8, 23, 190},
                        {false, 3, 100, 30, 4, 10}};
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe}) {
    Use(kLayout3D, style);
    auto draw = [&] {
      for (const Call& c : calls) {
        if (c.side) {
          Side(c.x, c.y, c.w, c.h, c.colour);
        } else {
          Block(c.x, c.y, c.w, c.h, c.colour);
        }
      }
    };
    // Two normal draws on different fills tell which pixels are painted.
    st.flags.ShadingPass = false;
    st.FillFrame(77);
    draw();
    const Picture on77 = test::Copy(st.Frame());
    st.FillFrame(78);
    draw();
    const Picture on78 = test::Copy(st.Frame());

    st.FillFrame(5);
    st.FillBackground(77);
    st.flags.ShadingPass = true;
    draw();
    st.flags.ShadingPass = false;
    EXPECT_TRUE(SamePicture(st.Frame(), Filled(5))) << "style " << int{style};
    Picture shaded = Filled(77);
    for (int32_t i = 0; i < kFrameBytes; ++i) {
      // A painted value that happens to equal one fill still differs from the other, so the two
      // pictures together find each painted pixel. Lowering wraps within a byte: 142 becomes 14,
      // and the colour 10 of the last call becomes 138.
      if (on77[i] != 77 || on78[i] != 78) shaded[i] = static_cast<uint8_t>(on77[i] - 128);
    }
    EXPECT_TRUE(SamePicture(st.Background(), shaded)) << "style " << int{style};
  }
}

// The colour is lowered by 128 before the block is shaded. 0 becomes 128 and gives the frame's 264
// - r lowered by 128, so 126 at row 10 and 31 at row 105. 200 becomes 72, and its block runs from
// 72 + 3 + 158 = 233 at row 40 to 231 at row 42.
TEST_F(PrimitivesTest, ShadingPassOriginalDrawsEveryBlockAsAnOffsetGradient) {
  st.flags.ShadingPass = true;
  Use(kLayoutOriginal, kStyleSmooth, kPeaksSecondMode);
  Block(10, 10, 7, 96, 0);   // colour 0 arrives as 128: 136 - r
  Block(30, 40, 7, 3, 200);  // no peak mark: a gradient offset by 72
  auto bar = [](int32_t, int32_t r) { return 136 - r; };
  Paint(expected, 11, 10, 5, 1, bar);
  Paint(expected, 10, 11, 7, 95, bar);
  auto offset = [](int32_t, int32_t r) { return 72 + 3 + 158 - (r - 40); };
  // Rows 40 to 42 only: the extra row that a solid block has in the frame is absent here.
  Paint(expected, 31, 40, 5, 1, offset);
  Paint(expected, 30, 41, 7, 2, offset);
  EXPECT_TRUE(SamePicture(st.Background(), expected));
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kUntouched)));

  // SetUp leaves ShadingPass on, so the LED blocks go to the background too.
  SetUp();
  expected = Filled(kUntouched);
  Use(kLayoutOriginal, kStyleLed);
  Block(10, 10, 7, 96, 0);
  Block(30, 20, 7, 6, 200);
  for (int32_t r = 10; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 10, r, 7, 1, static_cast<uint8_t>(136 - r));
  }
  for (int32_t r = 20; r <= 25; ++r) {
    if (r % 3 != 0) PaintSolid(expected, 30, r, 7, 1, static_cast<uint8_t>(72 + 6 + 158 - (r - 20)));
  }
  EXPECT_TRUE(SamePicture(st.Background(), expected));
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kUntouched)));
}

// The two-row head start of solid blocks holds for the frame only. The same block therefore meets
// row 100 in the frame but no row divisible by 5 in the background.
TEST_F(PrimitivesTest, ShadingPassOriginalWireframeScansFromTheBlocksTopRow) {
  Use(kLayoutOriginal, kStyleWireframe);
  Block(20, 101, 7, 3, 200);  // frame: scan 99..103, a box at 100
  PaintOutline(expected, 20, 100, 7, 4, 200);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  st.flags.ShadingPass = true;
  Block(20, 101, 7, 3, 200);  // background: scan 101..103, no box
  Block(40, 10, 7, 96, 0);
  Picture shaded = Filled(kUntouched);
  for (int32_t r = 10; r <= 105; r += 5) PaintOutline(shaded, 40, r, 7, 4, static_cast<uint8_t>(136 - r));
  EXPECT_TRUE(SamePicture(st.Background(), shaded));
}

// These write to the background without ShadingPass being set. They take the colour as already
// lowered, so 14 and 46 appear unchanged, while shades from the tables are still lowered by 128.
TEST_F(PrimitivesTest, ShadeProceduresCalledDirectly) {
  BuildShadeTables(st.shades, false);
  Use(kLayout3D, kStyleSmooth);
  ShadeBlock(st.Blocks(), 114, 4, 23, 8, 0);
  ShadeSideBlock(st.Blocks(), 52, 39, 4, 10, 0);
  Paint(expected, 114, 4, 23, 8, [&](int32_t, int32_t r) { return st.shades.RowShade[r] - 128; });
  Paint(expected, 52, 39, 4, 11, [&](int32_t c, int32_t) { return st.shades.ColumnShade[c] - 128; });
  EXPECT_EQ(At(expected, 114, 4), 127);  // 255 lowered
  EXPECT_EQ(At(expected, 52, 39), 18);   // 146 lowered
  EXPECT_TRUE(SamePicture(st.Background(), expected));

  SetUp();
  Use(kLayout3D, kStyleWireframe);
  ShadeBlock(st.Blocks(), 121, 38, 16, 4, 14);
  ShadeSideBlock(st.Blocks(), 45, 40, 5, 7, 46);
  expected = Filled(kUntouched);
  PaintOutline(expected, 121, 38, 16, 4, 14);
  PaintOutline(expected, 45, 40, 5, 8, 46);
  EXPECT_TRUE(SamePicture(st.Background(), expected));
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kUntouched)));
}

// --- Blocks reaching outside the picture ---

TEST_F(PrimitivesTest, BlocksAreClippedToThePicture) {
  Use(kLayout3D, kStyleLed);
  // Only the overlap is painted: 10 columns from -5 leave columns 0 to 4, and 10 from 270 leave
  // 270 to 274.
  Block(-5, -3, 10, 6, 190);  // rows -3..2, columns -5..4
  PaintSolid(expected, 0, 0, 5, 3, 190);
  Block(270, 113, 10, 6, 190);
  PaintSolid(expected, 270, 113, 5, 3, 190);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  expected = Filled(kUntouched);
  Use(kLayout3D, kStyleWireframe);
  // An outline edge that lies outside is dropped, not moved to the picture's border, so just the
  // right and bottom edges remain.
  Block(-5, -3, 10, 6, 190);  // left edge outside; right edge column 4; bottom row 2
  PaintSolid(expected, 4, 0, 1, 3, 190);
  PaintSolid(expected, 0, 2, 5, 1, 190);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  expected = Filled(kUntouched);
  Use(kLayoutOriginal, kStyleSmooth);
  // The inset top row would be row -10, so the visible rows all have full width.
  Block(10, -10, 7, 116, 0);  // a bar of a level far above the range: rows 0..105
  Paint(expected, 10, 0, 7, 106, [](int32_t, int32_t r) { return 264 - r; });
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(PrimitivesTest, ExtremeArgumentsNeverWriteOutsideThePicture) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
  // For the first entry x + w is twice the largest int32_t and does not fit that type, so clipping
  // cannot rely on a plain 32-bit sum. Negative widths and heights occur as well.
  struct Args {
    int32_t x, y, w, h;
  };
  // All of these lie wholly outside the picture, the peak mark's extra row
  // and pixels included.
  const Args outside[] = {{kHigh, 0, kHigh, 10}, {kLow, 0, 10, 10},          {0, kLow, 10, 10},
                          {0, kHigh, 10, kHigh}, {kLow, kLow, kHigh, kHigh}, {kLow, 0, kLow, kLow},
                          {300, 0, 10, 10},      {0, 120, 10, 10},           {-20, 0, 10, 10}};
  std::memset(st.buffers->skin, 33, kFrameBytes);
  for (const uint8_t layout : {kLayout3D, kLayoutOriginal}) {
    for (const uint8_t style :
         std::initializer_list<uint8_t>{kStyleSmooth, kStyleLed, kStyleWireframe, kStyleSkin, 7}) {
      for (const bool pass : {false, true}) {
        // The second peak mode brings in the five-row mark of the original layout.
        Use(layout, style, kPeaksSecondMode);
        st.flags.ShadingPass = pass;
        for (const Args& a : outside) {
          for (const uint8_t colour : {uint8_t{0}, uint8_t{200}}) {
            Block(a.x, a.y, a.w, a.h, colour);
            Side(a.x, a.y, a.w, a.h, colour);
          }
        }
        EXPECT_TRUE(SamePicture(st.Frame(), Filled(kUntouched))) << int{layout} << " " << int{style};
        EXPECT_TRUE(SamePicture(st.Background(), Filled(kUntouched))) << int{layout} << " " << int{style};
      }
    }
  }
  // One that covers it all.
  st.flags.ShadingPass = false;
  Use(kLayout3D, kStyleLed);
  // The block spans -1000000 to 999999 in both directions, so the clipped result is the whole
  // picture.
  Block(-1000000, -1000000, 2000000, 2000000, 190);
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(190)));
}

}  // namespace
}  // namespace selv
