/*
 * Checks the analyser picture of the 3D layout, 24 slots of 8 steps, by comparing whole frames
 * with a painted picture. A test sets style, levels and peaks, Draw runs the analyser on the
 * fixture's state, and PaintStep or PaintSolid builds the expected result. With the direction
 * flipped, level k belongs to step 9 - k and keeps its colour. LED and wireframe steps are
 * expected in 126 + 16 k for a level and 122 + 16 k for a peak.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "RenderTestState.h"
#include "StepPainter.h"
#include "StepRectangles.h"
#include "render/Analyser.h"
#include "render/ShadeTables.h"
#include "state/Settings.h"

namespace selv {
namespace {

using test::At;
using test::Filled;
using test::kBlockRectangles;
using test::kSmoothRectangles;
using test::Look;
using test::PaintSolid;
using test::PaintStep;
using test::Picture;
using test::SamePicture;
using test::StepThreshold;

constexpr uint8_t kBackground = 128;

class Layout3DTest : public ::testing::Test {
 protected:
  // Tests also call this midway to get a fresh frame. It resets only the frame, the layout and the
  // skin pattern. Levels, peaks, style, direction, Slinky, the shade tables and the expected
  // picture carry over, and several tests rely on that in their second half.
  void SetUp() override {
    st.FillFrame(kBackground);
    st.settings.Analyser = kLayout3D;
    // The final | 1 makes every skin byte odd, so a copied skin pixel can never equal the even
    // background value 128.
    for (int32_t i = 0; i < kFrameBytes; ++i)
      st.buffers->skin[i] = static_cast<uint8_t>((i * 7 + i / 275) | 1);
  }
  // The shade tables depend on the direction, so they are rebuilt here; setting TopToBottom alone
  // would leave the old shades in place.
  void Style(uint8_t style, bool flip = false) {
    st.settings.AnalyserBar = static_cast<BarStyle>(style);
    st.settings.TopToBottom = flip;
    BuildShadeTables(st.shades, flip);
  }
  // Goes through BandOrder, so the argument is a slot on screen and not a band number.
  void Level(int32_t slot, uint8_t level) { st.bands.BandLevels[st.bands.BandOrder[slot]] = level; }
  void Peak(int32_t slot, uint8_t peak) { st.bands.BandPeaks[st.bands.BandOrder[slot]] = peak; }
  void Draw() {
    auto ctx = st.Analyser();
    DrawAnalyser(ctx);
  }

  test::RenderState st;
  Picture expected = Filled(kBackground);
};

TEST_F(Layout3DTest, LedAllSlotsAtLevel8IsTheWholeTableInStepColours) {
  for (const bool flip : {false, true}) {
    SetUp();
    Style(kStyleLed, flip);
    st.SetAllLevels(8);
    Draw();
    expected = Filled(kBackground);
    for (int32_t slot = 1; slot <= 24; ++slot) {
      // Flipped, step 1 has threshold 8 and colour 254, and step 8 has threshold 1 and colour 142.
      for (int32_t i = 1; i <= 8; ++i) {
        PaintStep(expected, kBlockRectangles, slot, i, Look::kSolid,
                  static_cast<uint8_t>(126 + 16 * StepThreshold(i, flip)));
      }
    }
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << flip;
  }
}

// With Slinky a level lights one step instead of all steps up to it: level 3 lights step 3, or
// step 6 when flipped, in colour 174 both ways.
TEST_F(Layout3DTest, SlinkyLightsExactlyTheStepAtTheLevelInEverySlot) {
  for (const bool flip : {false, true}) {
    for (uint8_t k = 1; k <= 8; ++k) {
      SetUp();
      Style(kStyleLed, flip);
      st.settings.Slinky = true;
      st.SetAllLevels(k);
      Draw();
      expected = Filled(kBackground);
      const int32_t step = flip ? 9 - k : k;
      for (int32_t slot = 1; slot <= 24; ++slot) {
        PaintStep(expected, kBlockRectangles, slot, step, Look::kSolid, static_cast<uint8_t>(126 + 16 * k));
      }
      EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << flip << " level " << int{k};
    }
  }
}

TEST_F(Layout3DTest, WireframeAndSkinUseTheSameRectangles) {
  Style(kStyleWireframe);
  st.SetAllLevels(8);
  Draw();
  for (int32_t slot = 1; slot <= 24; ++slot) {
    for (int32_t i = 1; i <= 8; ++i) {
      PaintStep(expected, kBlockRectangles, slot, i, Look::kOutline, static_cast<uint8_t>(126 + 16 * i));
    }
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  Style(kStyleSkin);
  st.SetAllLevels(8);
  Draw();
  expected = Filled(kBackground);
  for (int32_t slot = 1; slot <= 24; ++slot) {
    for (int32_t i = 1; i <= 8; ++i)
      PaintStep(expected, kBlockRectangles, slot, i, Look::kSkin, 0, false, st.buffers->skin);
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(Layout3DTest, SmoothAllSlotsAtLevel8IsTheWholeTableInShadeColours) {
  for (const bool flip : {false, true}) {
    SetUp();
    Style(kStyleSmooth, flip);
    st.SetAllLevels(8);
    Draw();
    expected = Filled(kBackground);
    for (int32_t slot = 1; slot <= 24; ++slot) {
      for (int32_t i = 1; i <= 8; ++i)
        PaintStep(expected, kSmoothRectangles, slot, i, Look::kSmooth, 0, flip);
    }
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << flip;
  }
}

// Levels stay at 0, so whatever is lit comes from the peak.
TEST_F(Layout3DTest, SmoothPeakLightsTheStepOfItsThresholdOnly) {
  for (const bool flip : {false, true}) {
    for (uint8_t k = 1; k <= 8; ++k) {
      SetUp();
      Style(kStyleSmooth, flip);
      st.settings.PeakBar = kPeaksSecondMode;
      st.SetAllPeaks(k);
      Draw();
      expected = Filled(kBackground);
      for (int32_t slot = 1; slot <= 24; ++slot) {
        PaintStep(expected, kSmoothRectangles, slot, flip ? 9 - k : k, Look::kSmooth, 0, flip);
      }
      EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << flip << " peak " << int{k};
    }
  }
}

// Steps are 4 rows tall and start 5 rows apart, going up from row 38, or down from row 3 when
// flipped. The loop counts k from 0, so its colours are 142, 158 and 174.
TEST_F(Layout3DTest, LedSlot1AtLevel3) {
  struct Case {
    bool flip;
    int32_t firstColumn[3];
    int32_t firstRow[3];
  };
  // The k-th lit step has colour 126 + 16 k and always ends at column 136.
  const Case cases[] = {{false, {121, 120, 119}, {38, 33, 28}}, {true, {114, 115, 116}, {3, 8, 13}}};
  for (const Case& c : cases) {
    SetUp();
    Style(kStyleLed, c.flip);
    Level(1, 3);
    Draw();
    expected = Filled(kBackground);
    for (int32_t k = 0; k < 3; ++k) {
      PaintSolid(expected, c.firstColumn[k], c.firstRow[k], 137 - c.firstColumn[k], 4,
                 static_cast<uint8_t>(142 + 16 * k));
    }
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << c.flip;
  }
}

TEST_F(Layout3DTest, SlinkyOnTheLeftWall) {
  Style(kStyleLed);
  st.settings.Slinky = true;
  Level(5, 3);
  Draw();
  PaintSolid(expected, 33, 30, 5, 14, 174);  // step 3 only, rows 30..43
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  // Style and Slinky survive SetUp; level 0 matches no step, so nothing is lit.
  SetUp();
  Level(5, 0);
  Draw();
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground)));
}

TEST_F(Layout3DTest, SlinkyIsIgnoredBySmooth) {
  Style(kStyleSmooth);
  st.settings.Slinky = true;
  Level(1, 3);
  Draw();
  for (int32_t i = 1; i <= 3; ++i) PaintStep(expected, kSmoothRectangles, 1, i, Look::kSmooth, 0);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

// Where the peak meets the top lit step, the peak colour 122 + 80 = 202 replaces the level colour
// 126 + 80 = 206.
TEST_F(Layout3DTest, PeakAtTheLevelsOwnStepWins) {
  Style(kStyleLed);
  Level(1, 5);
  Peak(1, 5);
  st.settings.PeakBar = kPeaksFirstMode;
  Draw();
  EXPECT_EQ(At(st.Frame(), 117, 18), 202);
  EXPECT_EQ(At(st.Frame(), 118, 23), 190);  // step 4 keeps its level colour

  SetUp();
  st.settings.PeakBar = kPeaksNone;  // peaks are not drawn at all
  Draw();
  EXPECT_EQ(At(st.Frame(), 117, 18), 206);
}

// The peak lights its own step only: with level 1 and peak 3, step 2 stays dark.
TEST_F(Layout3DTest, PeakStepColoursAboveTheLevel) {
  for (const bool flip : {false, true}) {
    SetUp();
    Style(kStyleWireframe, flip);
    st.settings.PeakBar = kPeaksSecondMode;
    Level(17, 1);
    Peak(17, 3);
    Draw();
    expected = Filled(kBackground);
    PaintStep(expected, kBlockRectangles, 17, flip ? 8 : 1, Look::kOutline, 142);
    PaintStep(expected, kBlockRectangles, 17, flip ? 6 : 3, Look::kOutline, 170);
    EXPECT_TRUE(SamePicture(st.Frame(), expected)) << "flip " << flip;
  }
}

TEST_F(Layout3DTest, SmoothSlot1AtLevel8Rows) {
  Style(kStyleSmooth, false);
  Level(1, 8);
  Draw();
  EXPECT_EQ(At(st.Frame(), 121, 39), 146);
  EXPECT_EQ(At(st.Frame(), 121, 40), 145);
  // Row 7 is a gap between the LED steps at rows 3 to 6 and 8 to 11, but smooth steps leave none,
  // so the shades run on through it.
  const uint8_t rows4to11[] = {255, 255, 254, 254, 254, 253, 253, 253};
  for (int32_t r = 4; r <= 11; ++r) EXPECT_EQ(At(st.Frame(), 114, r), rows4to11[r - 4]) << r;

  SetUp();
  Style(kStyleSmooth, true);
  Draw();
  EXPECT_EQ(At(st.Frame(), 121, 39), 128);  // the background colour
  EXPECT_EQ(At(st.Frame(), 121, 40), 128);
  EXPECT_EQ(At(st.Frame(), 120, 36), 255);
  EXPECT_EQ(At(st.Frame(), 120, 37), 254);
}

TEST_F(Layout3DTest, SmoothSlots6And7AreNotMirrorImages) {
  Style(kStyleSmooth);
  // Against a fill of 7 the unequal runs show: seven painted rows, 51 to 57, then six, 59 to 64,
  // with row 58 left alone between them.
  st.FillFrame(7);
  Level(6, 1);
  Level(7, 1);
  Draw();
  for (int32_t r = 51; r <= 57; ++r) EXPECT_NE(At(st.Frame(), 53, r), 7) << r;
  EXPECT_EQ(At(st.Frame(), 53, 58), 7);
  for (int32_t r = 59; r <= 64; ++r) EXPECT_NE(At(st.Frame(), 53, r), 7) << r;
  EXPECT_EQ(At(st.Frame(), 53, 50), 7);
  EXPECT_EQ(At(st.Frame(), 53, 65), 7);
}

TEST_F(Layout3DTest, SlotsFollowTheBandOrder) {
  Style(kStyleLed);
  st.bands.BandOrder[1] = 12;
  st.bands.BandLevels[12] = 1;
  st.bands.BandLevels[1] = 8;
  // Band 12 has level 1 and would light slot 12 as well, so that slot is pointed at a band of
  // level 0. Band 1 now belongs to no slot, and its level 8 must not show.
  st.bands.BandOrder[12] = 3;  // slot 12 shows band 3, level 0
  Draw();
  PaintStep(expected, kBlockRectangles, 1, 1, Look::kSolid, 142);
  EXPECT_TRUE(SamePicture(st.Frame(), expected));
}

TEST_F(Layout3DTest, SlotsMappedToNoBandStayEmpty) {
  Style(kStyleLed);
  st.SetAllLevels(8);
  // Odd slots get 0 and even ones 200, neither of them a band. All levels are 8, so a slot that
  // fell back to some band would light up.
  for (int32_t s = 1; s <= 24; ++s) st.bands.BandOrder[s] = s % 2 ? 0 : 200;
  Draw();
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground)));
}

// Without Slinky a step lights once the level reaches it, so 32 lights all eight. With Slinky the
// two must be equal, and 32 equals no step.
TEST_F(Layout3DTest, LevelsAboveEightLightAllStepsOrNoneWithSlinky) {
  Style(kStyleLed);
  st.SetAllLevels(32);  // as at the start of a run
  Draw();
  for (int32_t slot = 1; slot <= 24; ++slot) {
    for (int32_t i = 1; i <= 8; ++i) {
      PaintStep(expected, kBlockRectangles, slot, i, Look::kSolid, static_cast<uint8_t>(126 + 16 * i));
    }
  }
  EXPECT_TRUE(SamePicture(st.Frame(), expected));

  SetUp();
  st.settings.Slinky = true;
  Draw();
  EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground)));
}

// A peak lights a step only on an exact match, so unlike a high level, a peak of 9 or more lights
// none.
TEST_F(Layout3DTest, PeaksOfZeroOrAboveEightDrawNothing) {
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe, kStyleSkin}) {
    for (const uint8_t peak : {uint8_t{0}, uint8_t{9}, uint8_t{32}, uint8_t{255}}) {
      SetUp();
      Style(style);
      st.settings.PeakBar = kPeaksSecondMode;
      st.SetAllPeaks(peak);
      Draw();
      EXPECT_TRUE(SamePicture(st.Frame(), Filled(kBackground))) << int{style} << " " << int{peak};
    }
  }
}

}  // namespace
}  // namespace selv
