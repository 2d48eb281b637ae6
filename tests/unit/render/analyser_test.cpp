/*
 * Checks the bar analyser pixel by pixel: a test sets levels, peaks and style in a RenderState,
 * lets DrawAnalyser paint, and compares the result with a picture built by hand. Expected pictures
 * are painted in the order the layers cover each other, so swapping two paint calls can change
 * them. The first half covers the Original layout. The rest covers the shading pass, which a
 * ShadeRequest starts: outside the Skin style it paints full bars in dimmed colours into the
 * background and leaves the levels at 0, with copies in SavedLevels.
 */
#include "render/Analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "RenderTestState.h"
#include "StepPainter.h"
#include "StepRectangles.h"
#include "render/ShadeTables.h"
#include "state/Settings.h"

namespace selv {
namespace {

using test::At;
using test::Filled;
using test::kBlockRectangles;
using test::kSmoothRectangles;
using test::Look;
using test::Paint;
using test::PaintOutline;
using test::PaintSolid;
using test::PaintStep;
using test::Picture;
using test::SamePicture;

// Lies between the dimmed Original bars (31 to 126) and the bright ones (159 to 254), so a missing
// or stray bar pixel differs from its surroundings.
constexpr uint8_t kBackground = 128;

class AnalyserTest : public ::testing::Test {
 protected:
  // Tests also call this between cases to repaint frame and background. It leaves the band table,
  // the flags, the peak mode and the expected picture alone, so a case that needs those fresh must
  // set them itself.
  void SetUp() override {
    st.FillFrame(kBackground);
    st.FillBackground(kBackground);
    st.settings.Analyser = kLayoutOriginal;
    st.settings.AnalyserBar = kStyleSmooth;
  }
  void Use(uint8_t style, uint8_t peaks) {
    st.settings.AnalyserBar = static_cast<BarStyle>(style);
    st.settings.PeakBar = static_cast<PeakMode>(peaks);
  }
  // Goes through BandOrder, so a test that changes the order must do so before calling this, or
  // write to the bands directly.
  void Band(int32_t slot, uint8_t level, uint8_t peak) {
    st.bands.BandLevels[st.bands.BandOrder[slot]] = level;
    st.bands.BandPeaks[st.bands.BandOrder[slot]] = peak;
  }
  void Draw() {
    auto ctx = st.Analyser();
    DrawAnalyser(ctx);
  }
  // Seven bar columns and one gap make a pitch of 8: slot 1 starts at column 10, slot 32 at 258.
  static int32_t X(int32_t slot) { return 8 * slot + 2; }

  test::RenderState st;
  Picture expected = Filled(kBackground);
};

// Original layout bar gradient: row r has index 264 - r.
int32_t Gradient(int32_t, int32_t r) { return 264 - r; }

// Smooth bar of level L at column x: top row inset, bottom row 105.
void PaintSmoothBar(Picture& p, int32_t x, int32_t level) {
  // Three rows per level, ending at row 105: level 32 starts at row 10, level 1 at row 103. The
  // level must be at least 1, because 0 would still paint the inset row, at 106.
  const int32_t top = 106 - 3 * level;
  // The two corner pixels of the top row are not written and keep whatever was painted before.
  Paint(p, x + 1, top, 5, 1, Gradient);
  Paint(p, x, top + 1, 7, 3 * level - 1, Gradient);
}

// The 7 x 5 peak mark with its top row at y.
void PaintMark(Picture& p, int32_t x, int32_t y, uint8_t colour) {
  // A '#' takes the peak's colour, a '0' becomes index 0, and a '.' leaves the pixel as it was.
  const std::string mark[5] = {".#####.", "##0#0##", "0#####0", "#00000#", ".#####."};
  for (int32_t r = 0; r < 5; ++r) {
    for (int32_t c = 0; c < 7; ++c) {
      if (mark[r][c] != '.') At(p, x + c, y + r) = mark[r][c] == '#' ? colour : 0;
    }
  }
}

// --- Original layout ---

TEST_F(AnalyserTest, NothingIsPaintedWithoutLevelsAndPeaks) {
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe, kStyleSkin}) {
    SetUp();
    Use(style, kPeaksNone);
    st.SetAllLevels(0);
    // Peaks are set although the mode is off, which proves that the mode, not a zero peak, keeps
    // them from being drawn.
    st.SetAllPeaks(20);
    Draw();
    EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground))) << int{style};
  }
}

TEST_F(AnalyserTest, FullBarInSlot1) {
  Band(1, 32, 0);
  Draw();
  PaintSmoothBar(expected, 10, 32);  // columns 10..16, rows 10..105
  EXPECT_EQ(At(expected, 11, 10), 254);
  EXPECT_EQ(At(expected, 10, 105), 159);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, ThirtyTwoSlotsLeftToRightThreeRowsPerLevel) {
  // A different level in each slot makes a swapped slot or a wrong height show up.
  for (int32_t s = 1; s <= 32; ++s) {
    Band(s, static_cast<uint8_t>(s), 0);
    PaintSmoothBar(expected, X(s), s);
  }
  Draw();
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
  EXPECT_EQ(At(st.Frame(), 264, 105), 159);  // slot 32 ends at column 264
  EXPECT_EQ(At(st.Frame(), 265, 105), kBackground);
}

TEST_F(AnalyserTest, SlotsFollowTheBandOrder) {
  st.bands.BandOrder[1] = 17;
  st.bands.BandOrder[17] = 1;
  // Band 17 now shows in slot 1 and band 1, at level 0, in slot 17; the levels are written by band
  // here to keep Band() from translating them.
  st.bands.BandLevels[17] = 2;
  st.bands.BandLevels[1] = 0;
  Draw();
  PaintSmoothBar(expected, X(1), 2);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FadedBlockRunsFromThePeakDownToTheBar) {
  Use(kStyleSmooth, kPeaksFirstMode);
  Band(1, 5, 9);
  Draw();
  // Peak 9 starts at 106 - 27 = row 79 and level 5 at 106 - 15 = row 91. The fade is painted down
  // to row 91 and the bar over it, so the bar's inset corners show the fade.
  PaintSolid(expected, 11, 79, 5, 1, 20);  // row 79 inset
  PaintSolid(expected, 10, 80, 7, 12, 20);
  PaintSmoothBar(expected, 10, 5);  // rows 91..105; row 91's corners keep 20
  EXPECT_EQ(At(expected, 10, 91), 20);
  EXPECT_EQ(At(expected, 16, 91), 20);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FadedBlockWithoutALevelLooksLikeABar) {
  Use(kStyleSmooth, kPeaksFirstMode);
  Band(1, 0, 4);
  Band(2, 0, 1);  // a peak must exceed 1 to fade
  Draw();
  PaintSmoothBar(expected, 10, 4);  // rows 94..105
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FadedInLedAndWireframe) {
  Use(kStyleLed, kPeaksFirstMode);
  Band(1, 5, 9);
  Draw();
  for (int32_t r = 79; r <= 105; ++r) {
    // LED leaves rows divisible by 3 unpainted. Rows up to 90 belong to the fade, rows from 91 to
    // the bar of level 5.
    if (r % 3 == 0) continue;
    PaintSolid(expected, 10, r, 7, 1, r <= 90 ? 20 : static_cast<uint8_t>(264 - r));
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  Use(kStyleWireframe, kPeaksFirstMode);
  // Boxes start at rows divisible by 5 and are four rows high. The fade's last box starts at 90,
  // one row above the bar, and reaches down to 93; the bar's first box is at 95.
  Band(1, 5, 9);  // fade scanned from row 77, the bar from 91
  Band(2, 0, 4);  // gradient boxes scanned from the peak's row 94
  Draw();
  expected = Filled(kBackground);
  for (const int32_t r : {80, 85, 90}) PaintOutline(expected, X(1), r, 7, 4, 20);
  for (const int32_t r : {95, 100, 105}) PaintOutline(expected, X(1), r, 7, 4, static_cast<uint8_t>(264 - r));
  for (const int32_t r : {95, 100, 105}) PaintOutline(expected, X(2), r, 7, 4, static_cast<uint8_t>(264 - r));
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FadedInSkinBrightensWithTheLevel) {
  Use(kStyleSkin, kPeaksFirstMode);
  st.FillFrame(10);
  Band(1, 5, 9);
  Draw();
  expected = Filled(10);
  for (int32_t r = 79; r <= 105; ++r) {
    if (r % 3 == 0) continue;
    // Skin adds to the pixels already in the frame. The fade adds 3 less per level, here 15: row
    // 79 becomes 10 + 140 = 150, while the bar's row 91 becomes 10 + 143 = 153.
    const int32_t add = r <= 90 ? 234 - 3 * 5 - r : 234 - r;
    PaintSolid(expected, 10, r, 7, 1, static_cast<uint8_t>(std::min(10 + add, 255)));
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FallenMarkColourFollowsThePeak) {
  Use(kStyleSmooth, kPeaksSecondMode);
  Band(1, 0, 32);
  Band(2, 0, 1);
  Band(3, 4, 20);
  Draw();
  // The mark starts at row 106 - 3 * peak in colour 128 + 3 * peak: peak 32 gives row 10 and 224,
  // peak 20 gives row 46 and 188.
  PaintMark(expected, X(1), 10, 224);
  // Peak 1 puts the mark on rows 103 to 107, two rows below the foot of the bars.
  PaintMark(expected, X(2), 103, 131);
  PaintMark(expected, X(3), 46, 188);
  PaintSmoothBar(expected, X(3), 4);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FallenMarkOnABarInSkinShortensTheBar) {
  Use(kStyleSkin, kPeaksSecondMode);
  st.FillFrame(10);
  Band(1, 7, 7);
  Band(2, 7, 9);  // the mark is not on the bar: full bar
  Draw();
  expected = Filled(10);
  // Level and peak 7 both start at row 85, so the mark takes rows 85 to 87 and the bar begins at
  // 88. Row 87 is divisible by 3 and stays unpainted. The mark adds 237 - r, 3 more than the bar.
  PaintSolid(expected, X(1), 85, 7, 1, 10 + 237 - 85);
  PaintSolid(expected, X(1), 86, 7, 1, 10 + 237 - 86);
  for (int32_t r = 88; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, X(1), r, 7, 1, static_cast<uint8_t>(10 + 234 - r));
  }
  // Peak 9 covers rows 79 to 81, of which 81 is skipped; the bar keeps its own top at row 85.
  for (const int32_t r : {79, 80}) PaintSolid(expected, X(2), r, 7, 1, static_cast<uint8_t>(10 + 237 - r));
  for (int32_t r = 85; r <= 105; ++r) {
    if (r % 3 != 0) PaintSolid(expected, X(2), r, 7, 1, static_cast<uint8_t>(10 + 234 - r));
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(AnalyserTest, FallenMarkInLedAndWireframe) {
  Use(kStyleLed, kPeaksSecondMode);
  Band(1, 0, 7);  // rows 85..87; 87 is divisible by 3
  Draw();
  PaintSolid(expected, 10, 85, 7, 2, 149);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  Use(kStyleWireframe, kPeaksSecondMode);
  Band(1, 0, 7);   // third row 87: box at 85
  Band(2, 0, 5);   // third row 93: box at 90
  Band(3, 0, 32);  // third row 12: box at 10
  Band(4, 0, 3);   // rows 97..99, scanned from 95: box at 95
  Draw();
  expected = Filled(kBackground);
  // The box starts at the last multiple of 5 not below the mark's third row in value: 87 gives 85,
  // 93 gives 90, 12 gives 10 and 99 gives 95.
  PaintOutline(expected, X(1), 85, 7, 4, 149);
  PaintOutline(expected, X(2), 90, 7, 4, 143);
  PaintOutline(expected, X(3), 10, 7, 4, 224);
  PaintOutline(expected, X(4), 95, 7, 4, 137);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// --- Shading pass ---

void FillLevels(BandTable& bands) {
  // Levels 0 to 8 differ between neighbouring bands and include empty ones (9, 18, 27), so full
  // bars in the background cannot come from the stored levels.
  for (int32_t b = 1; b <= 32; ++b) bands.BandLevels[b] = static_cast<uint8_t>(b % 9);
}

void ExpectLevelsAfterPass(const BandTable& bands) {
  for (int32_t b = 1; b <= 32; ++b) {
    EXPECT_EQ(bands.BandLevels[b], 0) << "band " << b;
    EXPECT_EQ(bands.SavedLevels[b], b % 9) << "band " << b;
  }
}

TEST_F(AnalyserTest, OriginalShadingPassPaintsFullDimBarsIntoTheBackgroundOnly) {
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe}) {
    for (const uint8_t peaks : {kPeaksNone, kPeaksFirstMode, kPeaksSecondMode}) {
      SetUp();
      Use(style, peaks);
      FillLevels(st.bands);
      for (int32_t b = 1; b <= 32; ++b) st.bands.BandPeaks[b] = static_cast<uint8_t>(b);
      st.flags.ShadeRequest = true;
      Draw();
      Picture shaded = Filled(kBackground);
      for (int32_t s = 1; s <= 32; ++s) {
        const int32_t x = X(s);
        // The gradient 264 - r lowered by 128: row 10 has 126, row 105 has 31.
        auto dim = [](int32_t, int32_t r) { return 136 - r; };
        for (int32_t r = 10; r <= 105; ++r) {
          if (style == kStyleSmooth) Paint(shaded, r == 10 ? x + 1 : x, r, r == 10 ? 5 : 7, 1, dim);
          if (style == kStyleLed && r % 3 != 0) Paint(shaded, x, r, 7, 1, dim);
          if (style == kStyleWireframe && r % 5 == 0)
            PaintOutline(shaded, x, r, 7, 4, static_cast<uint8_t>(136 - r));
        }
      }
      EXPECT_TRUE(SamePicture(st.Background(), shaded)) << int{style} << " " << int{peaks};
      ExpectLevelsAfterPass(st.bands);
      EXPECT_FALSE(st.flags.ShadeRequest);
      EXPECT_FALSE(st.flags.ShadingPass);
      // With a peak mode on, the peaks are still drawn into the frame after the pass, so only the
      // case without peaks leaves it untouched.
      if (peaks == kPeaksNone) {
        EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground))) << int{style};
      }
    }
  }
}

TEST_F(AnalyserTest, ShadingPassDoesNotRepeatWithoutANewRequest) {
  Use(kStyleLed, kPeaksNone);
  st.flags.ShadeRequest = true;
  Draw();
  // Wipes the first pass's bars, so that a second pass would be visible; it would also set the
  // levels of 32 back to 0.
  st.FillBackground(kBackground);
  st.SetAllLevels(32);
  Draw();
  EXPECT_TRUE(SamePicture(st.Background(), Filled(kBackground)));
  EXPECT_EQ(st.bands.BandLevels[5], 32);
}

TEST_F(AnalyserTest, FrameAfterTheShadingPassShowsOnlyThePeaks) {
  Use(kStyleSmooth, kPeaksSecondMode);
  Band(4, 20, 12);
  st.flags.ShadeRequest = true;
  Draw();
  // Peak 12 gives row 106 - 36 = 70 and colour 128 + 36 = 164. The bar of level 20 is missing
  // because the pass has zeroed the level.
  PaintMark(expected, X(4), 70, 164);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

class Analyser3DShadingTest : public AnalyserTest {
 protected:
  void SetUp() override {
    // The base has to run first, since it selects the Original layout.
    AnalyserTest::SetUp();
    st.settings.Analyser = kLayout3D;
  }
};

TEST_F(Analyser3DShadingTest, LedAndWireframeStepsInDimStepColours) {
  for (const uint8_t style : {kStyleLed, kStyleWireframe}) {
    for (const bool flip : {false, true}) {
      SetUp();
      Use(style, kPeaksNone);
      st.settings.TopToBottom = flip;
      st.settings.Slinky = true;  // ignored by the pass
      FillLevels(st.bands);
      st.flags.ShadeRequest = true;
      Draw();
      Picture shaded = Filled(kBackground);
      for (int32_t slot = 1; slot <= 24; ++slot) {
        for (int32_t i = 1; i <= 8; ++i) {
          // Step 1 has 14 and step 8 has 126; flipped, the threshold 9 - i turns this round, so
          // step 1 has 126.
          PaintStep(shaded, kBlockRectangles, slot, i, style == kStyleLed ? Look::kSolid : Look::kOutline,
                    static_cast<uint8_t>(16 * test::StepThreshold(i, flip) - 2));
        }
      }
      EXPECT_TRUE(SamePicture(st.Background(), shaded)) << int{style} << " flip " << flip;
      EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground))) << int{style} << " flip " << flip;
      ExpectLevelsAfterPass(st.bands);
    }
  }
}

TEST_F(Analyser3DShadingTest, PeaksAreShadedToo) {
  Use(kStyleLed, kPeaksFirstMode);
  Band(1, 2, 3);
  st.flags.ShadeRequest = true;
  Draw();
  Picture shaded = Filled(kBackground);
  for (int32_t slot = 1; slot <= 24; ++slot) {
    for (int32_t i = 1; i <= 8; ++i) {
      PaintStep(shaded, kBlockRectangles, slot, i, Look::kSolid, static_cast<uint8_t>(16 * i - 2));
    }
  }
  // As a bar step, step 3 has 16 * 3 - 2 = 46; the peak covers it with 42, its frame colour 170
  // lowered by 128. It must be painted after the loop.
  PaintStep(shaded, kBlockRectangles, 1, 3, Look::kSolid, 42);
  EXPECT_TRUE(SamePicture(st.Background(), shaded));
  // The frame's bars are empty after the pass; the peak is drawn as always.
  PaintStep(expected, kBlockRectangles, 1, 3, Look::kSolid, 170);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(Analyser3DShadingTest, SmoothStepsInShadeColoursLoweredBy128) {
  for (const bool flip : {false, true}) {
    SetUp();
    Use(kStyleSmooth, kPeaksNone);
    st.settings.TopToBottom = flip;
    // Smooth takes its colours from these tables, and SetUp does not build them, so they are
    // rebuilt for each direction.
    BuildShadeTables(st.shades, flip);
    st.flags.ShadeRequest = true;
    Draw();
    constexpr uint8_t kMark = 5;  // no Smooth step value is below 128
    Picture lit = Filled(kMark);
    // The steps are painted in full colours on a marked picture first; pixels still holding the
    // mark belong to no step and keep the background, the others are lowered by 128.
    for (int32_t slot = 1; slot <= 24; ++slot) {
      for (int32_t i = 1; i <= 8; ++i) PaintStep(lit, kSmoothRectangles, slot, i, Look::kSmooth, 0, flip);
    }
    Picture shaded = Filled(kBackground);
    for (int32_t p = 0; p < kFrameBytes; ++p) {
      if (lit[p] != kMark) shaded[p] = static_cast<uint8_t>(lit[p] - 128);
    }
    EXPECT_TRUE(SamePicture(st.Background(), shaded)) << "flip " << flip;
    EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground))) << "flip " << flip;
  }
}

TEST_F(Analyser3DShadingTest, SkinStyleHasNoShadingPass) {
  Use(kStyleSkin, kPeaksNone);
  // With one value throughout the skin, a skin step looks the same as a solid step of 200.
  std::memset(st.buffers->skin, 200, kFrameBytes);
  // A value no level here has, so a pass that saved the levels would be noticed.
  st.bands.SavedLevels[1] = 77;
  Band(1, 1, 0);
  st.flags.ShadeRequest = true;
  Draw();
  EXPECT_TRUE(SamePicture(st.Background(), Filled(kBackground)));
  EXPECT_EQ(st.bands.BandLevels[1], 1);
  EXPECT_EQ(st.bands.SavedLevels[1], 77);
  EXPECT_FALSE(st.flags.ShadingPass);
  EXPECT_FALSE(st.flags.ShadeRequest);  // consumed, so it cannot fire after a style change
  PaintStep(expected, kBlockRectangles, 1, 1, Look::kSolid, 200);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

}  // namespace
}  // namespace selv
