/*
 * Checks the sliding strip by rebuilding its picture independently: a shaded band, then the
 * caption, then the buttons, each painted over the one before. The strip's height decides what is
 * visible, since the caption moves down with it and the buttons appear from height 14 on. The
 * fixture's Draw refills the frame, sets height, hit and pressed state, and draws the whole strip,
 * while Button draws a single button on an empty ground. The caption's own data is tested first,
 * because the expected pictures read the same StripArt and could not reveal an error in it.
 */
#include "render/Strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "RenderTestState.h"
#include "render/StripArt.h"

namespace selv {
namespace {

using test::At;
using test::Filled;
using test::Picture;
using test::SamePicture;

// Value of pixels the strip has not touched: no strip colour.
constexpr uint8_t kUntouched = 9;

// The face colour tells the state: normal, under the pointer, or pressed.
constexpr uint8_t kNormalFace = 208;
constexpr uint8_t kHotFace = 228;
constexpr uint8_t kPressedFace = 248;
// The shadow is the same in all states. The band has this value on row 2 as well, and so does the
// caption's outline, so a pixel of 140 alone does not prove that a button was drawn.
constexpr uint8_t kShadow = 140;

// --- The button pictures, row by row from their top-left corner ---

struct ExpectedButton {
  // The initialisers give code, top, then left, so the row comes before the column, while At takes
  // the column first. In the rows, F is the face, s the shadow, and a dot is a pixel the button
  // leaves alone. No picture here has code 2, and all of them fit in frame rows 4 to 12.
  uint8_t code;
  int32_t top;
  int32_t left;
  std::vector<std::string_view> rows;
};

const ExpectedButton kAbout{1,
                            5,
                            5,
                            {
                                ".FFFFFFF..",
                                "..sssssss.",
                                "..........",
                                "FFFFFFFFF.",
                                ".sssssssss",
                                "..........",
                                ".FFFFFFF..",
                                "..sssssss.",
                            }};

const ExpectedButton kClose{3,
                            5,
                            260,
                            {
                                ".FFs..FFs.",
                                "..FFsFFs..",
                                "...FFFs...",
                                "...FFFs...",
                                "..FFsFFs..",
                                ".FFs..FFs.",
                                "FFs....FFs",
                            }};

const ExpectedButton kPrevPreset{4,
                                 4,
                                 201,
                                 {
                                     "....Fs",
                                     "...FFs",
                                     "..FFFs",
                                     ".FFFFs",
                                     "FFFFFs",
                                     ".FFFFs",
                                     "..FFFs",
                                     "...FFs",
                                     "....ss",
                                 }};

const ExpectedButton kDivisor{5,
                              5,
                              213,
                              {
                                  "..FFFFs..",
                                  ".FFFFFFs.",
                                  "FFFFFFFFs",
                                  "FFFFFFFFs",
                                  "FFFFFFFFs",
                                  ".FFFFFFs.",
                                  "..FFFFs..",
                                  "..ssss...",
                              }};

const ExpectedButton kNextPreset{6,
                                 4,
                                 227,
                                 {
                                     "Fs....",
                                     "FFs...",
                                     "FFFs..",
                                     "FFFFs.",
                                     "FFFFFs",
                                     "FFFFs.",
                                     "FFFs..",
                                     "FFs...",
                                     "ss....",
                                 }};

// Two overlapping squares: the back one starts at the top-left corner, the front one three columns
// to the right and two rows down. The front square covers the back one where they meet, whichever
// of them has the face colour.
const ExpectedButton kOnTopOff{7,
                               5,
                               248,
                               {
                                   "FFFFFF...",
                                   "FFFFFF...",
                                   "FFFssssss",
                                   "FFFssssss",
                                   "FFFssssss",
                                   "...ssssss",
                                   "...ssssss",
                                   "...ssssss",
                               }};

// Always on top: the back square in the shadow, the front square in the face.
const ExpectedButton kOnTopOn{7,
                              5,
                              248,
                              {
                                  "ssssss...",
                                  "ssssss...",
                                  "sssFFFFFF",
                                  "sssFFFFFF",
                                  "sssFFFFFF",
                                  "...FFFFFF",
                                  "...FFFFFF",
                                  "...FFFFFF",
                              }};

const ExpectedButton& OnTopLook(bool onTop) { return onTop ? kOnTopOn : kOnTopOff; }

// The buttons in the order the strip draws them.
std::vector<const ExpectedButton*> AllButtons(bool onTop) {
  // The pointers refer to constants at namespace scope, so the returned list stays valid after the
  // call.
  return {&kAbout, &kClose, &kPrevPreset, &kDivisor, &kNextPreset, &OnTopLook(onTop)};
}

// Dots are skipped, so whatever lies beneath shows through. A button painted again with another
// face replaces exactly the pixels of the first painting, which lets tests turn a normal button
// hot or pressed on a finished strip.
void PaintButton(Picture& p, const ExpectedButton& button, uint8_t face) {
  for (size_t r = 0; r < button.rows.size(); ++r) {
    for (size_t c = 0; c < button.rows[r].size(); ++c) {
      const char cell = button.rows[r][c];
      if (cell == '.') continue;
      At(p, button.left + static_cast<int32_t>(c), button.top + static_cast<int32_t>(r)) =
          cell == 'F' ? face : kShadow;
    }
  }
}

// --- The open strip ---

uint8_t BandColour(int64_t y) { return static_cast<uint8_t>(128 + 6 * y); }

// Shade 3 ends up in the default branch. Blanks must be filtered out by the caller, or they would
// get 207 too.
uint8_t CaptionColour(char shade) {
  switch (shade) {
    case '0':
      return 140;
    case '1':
      return 201;
    case '2':
      return 204;
    default:
      return 207;
  }
}

// Covers rows 2 to height, both included, so a height of 14 gives thirteen rows and one below 2
// gives none. Colours climb by 6 a row and wrap from row 22 on, where 128 + 132 = 260 becomes 4.
void PaintBand(Picture& p, int64_t height) {
  for (int64_t y = 2; y <= height && y < kFrameHeight; ++y) {
    for (int32_t x = 2; x <= 272; ++x) At(p, x, static_cast<int32_t>(y)) = BandColour(y);
  }
}

// The 145 art columns land on frame columns 21 to 165. Blanks leave the band visible.
void PaintCaptionRow(Picture& p, int32_t artRow, int32_t y) {
  for (int32_t c = 0; c < kStripArtColumns; ++c) {
    if (StripArt[artRow][c] != ' ') At(p, 21 + c, y) = CaptionColour(StripArt[artRow][c]);
  }
}

// Art row a on frame row height - 10 + a, never above frame row 4.
void PaintCaption(Picture& p, int64_t height) {
  // At height 14 art row 0 sits on frame row 4 and art row 8 on row 12. At height 6 art rows 0 to
  // 7 would lie above row 4 and are dropped, leaving art row 8. The 64-bit height keeps height -
  // 10 from overflowing at the lowest int32_t value.
  for (int64_t a = 0; a < kStripArtRows; ++a) {
    const int64_t y = height - 10 + a;
    if (y >= 4 && y < kFrameHeight) PaintCaptionRow(p, static_cast<int32_t>(a), static_cast<int32_t>(y));
  }
}

// The order matters: the caption replaces band pixels, and the buttons come last.
Picture ExpectedStrip(int64_t height, bool onTop = false) {
  Picture p = Filled(kUntouched);
  PaintBand(p, height);
  PaintCaption(p, height);
  if (height >= 14) {
    for (const ExpectedButton* b : AllButtons(onTop)) PaintButton(p, *b, kNormalFace);
  }
  return p;
}

class StripTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void Clear() { std::memset(buffers->frame, kUntouched, kFrameBytes); }
  // Refills the frame first, so each call gives a picture of its own and can be repeated within a
  // test. Height, hit and pressed are set anew every time, while settings such as OnTop carry over
  // from the previous call.
  void Draw(int32_t height, uint8_t hit = 0, bool pressed = false) {
    Clear();
    flags.StripHeight = height;
    flags.StripHit = hit;
    flags.StripPressed = pressed;
    DrawStrip(StripContext{*buffers, flags, settings});
  }
  // Goes straight to the button procedure: flags and settings have no say, and code, state and the
  // on-top look come from the arguments.
  void Button(uint8_t code, uint8_t state, bool onTop) {
    Clear();
    DrawStripButton(*buffers, code, state, onTop);
  }
  uint8_t Px(int32_t x, int32_t y) const { return At(buffers->frame, x, y); }
  const uint8_t* Frame() const { return buffers->frame; }

  std::unique_ptr<FrameBuffers> buffers = std::make_unique<FrameBuffers>();
  RunFlags flags;
  Settings settings;
};

// --- Caption picture ---

TEST(StripArtTest, NineRowsOf145BlanksOrShades) {
  // With the width and the alphabet fixed here, the other tests can index 145 columns and treat
  // whatever is not a blank as a shade.
  for (int32_t a = 0; a < kStripArtRows; ++a) {
    const std::string_view row = StripArt[a];
    EXPECT_EQ(row.size(), 145u) << "row " << a;
    EXPECT_EQ(row.find_first_not_of(" 0123"), std::string_view::npos) << "row " << a;
  }
}

// Every lit pixel is ringed by drawn pixels, so the light face stays apart
// from the band however bright the band is beneath it; the picture is
// centred in its columns.
TEST(StripArtTest, LitPixelsAreOutlinedAndThePictureIsCentred) {
  int32_t lit = 0;
  int32_t first = kStripArtColumns;
  int32_t last = -1;
  for (int32_t a = 0; a < kStripArtRows; ++a) {
    for (int32_t c = 0; c < kStripArtColumns; ++c) {
      const char shade = StripArt[a][c];
      if (shade == ' ') continue;
      first = std::min(first, c);
      last = std::max(last, c);
      // Outline pixels count towards the picture's extent but need no ring of their own.
      if (shade == '0') continue;
      ++lit;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t r = a + dy;
          const int32_t k = c + dx;
          // This has to stop the test before the next line, which would otherwise read outside the
          // art.
          ASSERT_TRUE(r >= 0 && r < kStripArtRows && k >= 0 && k < kStripArtColumns)
              << "lit pixel on the edge at row " << a << ", column " << c;
          EXPECT_NE(StripArt[r][k], ' ') << "open outline next to row " << a << ", column " << c;
        }
      }
    }
  }
  // Guards against an empty picture, which would pass everything else: first would stay 145 and
  // last -1, and 145 - 1 + 1 is 145 again.
  EXPECT_GT(lit, 200);
  // Equal blank margins left and right; a picture starting in column 2, for instance, has to end
  // in column 142.
  EXPECT_EQ(first, kStripArtColumns - 1 - last);
}

// --- Band ---

TEST_F(StripTest, HeightThreeDrawsTwoBandRowsAndNothingElse) {
  // The hit code and the pressed state are passed on purpose, as they must have no effect at this
  // height. The caption's lowest row would fall on frame row 1 and stays hidden.
  Draw(3, 5, true);
  Picture expected = Filled(kUntouched);
  for (int32_t x = 2; x <= 272; ++x) {
    At(expected, x, 2) = 140;
    At(expected, x, 3) = 146;
  }
  EXPECT_TRUE(SamePicture(Frame(), expected));
}

TEST_F(StripTest, BandNumbersAtNamedPixels) {
  struct Case {
    int32_t height, x, y;
    uint8_t value;
  };
  // Column 180 lies between the caption, which ends at column 165, and the first button on the
  // right at 201, so it shows the band at any height.
  const Case cases[] = {
      {3, 2, 2, 140},          {3, 272, 3, 146},          {3, 2, 4, kUntouched},
      {6, 100, 6, 164},        {6, 100, 7, kUntouched},   {14, 2, 2, 140},
      {14, 272, 14, 212},      {14, 2, 14, 212},          {14, 273, 14, kUntouched},
      {14, 1, 14, kUntouched}, {14, 150, 15, kUntouched}, {14, 150, 1, kUntouched},
      {14, 180, 13, 206},      {10, 180, 10, 188},
  };
  for (const Case& c : cases) {
    Draw(c.height);
    EXPECT_EQ(Px(c.x, c.y), c.value) << "height " << c.height << " at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(StripTest, FullHeightRowsThirteenAndFourteenAreBandOnly) {
  // Caption and buttons both end on row 12, so even a pressed button leaves these two rows alone.
  Draw(14, 3, true);
  for (int32_t x = 0; x < kFrameWidth; ++x) {
    const bool inBand = x >= 2 && x <= 272;
    EXPECT_EQ(Px(x, 13), inBand ? 206 : kUntouched) << x;
    EXPECT_EQ(Px(x, 14), inBand ? 212 : kUntouched) << x;
  }
}

// --- Caption as the strip opens ---

TEST_F(StripTest, HeightSixShowsTheCaptionsBottomRowAloneOnRowFour) {
  Draw(6);
  for (int32_t c = 0; c < kStripArtColumns; ++c) {
    // Height 6 puts art row 8 on frame row 6 - 10 + 8 = 4. Where the art is blank, the band's own
    // 128 + 24 = 152 shows.
    const char shade = StripArt[8][c];
    EXPECT_EQ(Px(21 + c, 4), shade == ' ' ? 152 : CaptionColour(shade)) << "column " << 21 + c;
  }
  for (int32_t x = 2; x <= 272; ++x) {
    EXPECT_EQ(Px(x, 2), 140);
    EXPECT_EQ(Px(x, 3), 146);
    EXPECT_EQ(Px(x, 5), 158);
    EXPECT_EQ(Px(x, 6), 164);
  }
}

// One step lower than the previous case, the caption's last row would land on frame row 3, above
// its upper limit of 4.
TEST_F(StripTest, HeightFiveShowsNoCaption) {
  Draw(5);
  for (int32_t x = 2; x <= 272; ++x) EXPECT_EQ(Px(x, 4), 152) << x;
}

// Compares the full picture at each step of the slide, including the change from 13 to 14 where
// the buttons first appear.
TEST_F(StripTest, CaptionSlidesDownWithTheStrip) {
  for (int32_t height = 3; height <= 14; ++height) {
    Draw(height);
    EXPECT_TRUE(SamePicture(Frame(), ExpectedStrip(height))) << "height " << height;
  }
}

TEST_F(StripTest, FullHeightPutsCaptionRowsZeroToEightOnRowsFourToTwelve) {
  Draw(14);
  for (int32_t a = 0; a < kStripArtRows; ++a) {
    for (int32_t c = 0; c < kStripArtColumns; ++c) {
      const char shade = StripArt[a][c];
      if (shade != ' ') {
        EXPECT_EQ(Px(21 + c, 4 + a), CaptionColour(shade)) << "art " << a << ", " << c;
      }
    }
  }
}

// --- Buttons ---

struct ButtonStateCase {
  uint8_t state;
  uint8_t face;
};
constexpr ButtonStateCase kStates[] = {{0, kNormalFace}, {1, kHotFace}, {2, kPressedFace}};

// The surrounding pixels hold a value that is no strip colour, so a drawn dot pixel would show.
// Every button is tried with both on-top values, which also proves that the flag leaves the other
// buttons unchanged.
TEST_F(StripTest, EachButtonInEachStateIsItsPattern) {
  for (bool onTop : {false, true}) {
    for (const ExpectedButton* button : AllButtons(onTop)) {
      for (const ButtonStateCase& s : kStates) {
        Button(button->code, s.state, onTop);
        Picture expected = Filled(kUntouched);
        PaintButton(expected, *button, s.face);
        EXPECT_TRUE(SamePicture(Frame(), expected))
            << "code " << int{button->code} << ", state " << int{s.state} << ", on top " << onTop;
      }
    }
  }
}

TEST_F(StripTest, OnTopButtonSwapsFaceAndShadowOfItsSquares) {
  for (const ButtonStateCase& s : kStates) {
    Button(OnTopButton, s.state, false);
    EXPECT_EQ(Px(248, 5), s.face);    // back square
    EXPECT_EQ(Px(256, 12), kShadow);  // front square
    // Column 251, row 7 belongs to both squares, so it tells which one is drawn in front.
    EXPECT_EQ(Px(251, 7), kShadow);   // front square over the back one
    Button(OnTopButton, s.state, true);
    EXPECT_EQ(Px(248, 5), kShadow);
    EXPECT_EQ(Px(256, 12), s.face);
    EXPECT_EQ(Px(251, 7), s.face);
  }
}

TEST_F(StripTest, UnknownCodesAndStatesDrawNothing) {
  // Code 2 falls between two codes in use and 8 comes right after the last, so a range check alone
  // would not be enough to pass.
  for (uint8_t code : {0, 2, 8, 9, 100, 255}) {
    for (uint8_t state : {0, 1, 2}) {
      Button(code, state, true);
      EXPECT_TRUE(SamePicture(Frame(), Filled(kUntouched))) << "code " << int{code};
    }
  }
  // A known button in an unknown state must be left out altogether, not drawn with a normal face.
  for (uint8_t state : {3, 128, 255}) {
    Button(AboutButton, state, false);
    EXPECT_TRUE(SamePicture(Frame(), Filled(kUntouched))) << "state " << int{state};
  }
}

// --- Buttons on the open strip ---

TEST_F(StripTest, ButtonUnderThePointerIsHotOrPressed) {
  for (bool pressed : {false, true}) {
    for (const ExpectedButton* button : AllButtons(false)) {
      Draw(14, button->code, pressed);
      Picture expected = ExpectedStrip(14);
      // Painting over the all-normal strip changes this one button, so the comparison also shows
      // that its neighbours keep the normal face.
      PaintButton(expected, *button, pressed ? kPressedFace : kHotFace);
      EXPECT_TRUE(SamePicture(Frame(), expected)) << "hit " << int{button->code} << ", pressed " << pressed;
    }
  }
}

TEST_F(StripTest, DivisorButtonHotAmongNormalButtons) {
  Draw(14, DivisorButton, false);
  EXPECT_EQ(Px(215, 5), kHotFace);
  EXPECT_EQ(Px(215, 12), kShadow);
  EXPECT_EQ(Px(6, 5), kNormalFace);    // about
  EXPECT_EQ(Px(261, 5), kNormalFace);  // close
  EXPECT_EQ(Px(201, 8), kNormalFace);  // previous preset
  EXPECT_EQ(Px(227, 4), kNormalFace);  // next preset
  EXPECT_EQ(Px(248, 5), kNormalFace);  // on top
}

// Codes without a button must behave like no hit at all, and the pressed state has no effect
// without one.
TEST_F(StripTest, NoButtonUnderThePointerLeavesAllNormal) {
  for (uint8_t hit : {0, 2, 8}) {
    for (bool pressed : {false, true}) {
      Draw(14, hit, pressed);
      EXPECT_TRUE(SamePicture(Frame(), ExpectedStrip(14))) << "hit " << int{hit} << ", pressed " << pressed;
    }
  }
}

// Each height is below 14, and the hit codes name real buttons, so only the height can be what
// holds the buttons back.
TEST_F(StripTest, NoButtonsWhileTheStripSlides) {
  for (int32_t height : {3, 6, 10, 12, 13}) {
    for (uint8_t hit : {1, 5, 7}) {
      Draw(height, hit, true);
      EXPECT_TRUE(SamePicture(Frame(), ExpectedStrip(height))) << "height " << height << ", hit " << int{hit};
    }
  }
}

TEST_F(StripTest, OnTopSettingPicksTheOnTopButtonsLook) {
  for (bool onTop : {false, true}) {
    // Set once for both draws below, since Draw leaves settings alone.
    settings.OnTop = onTop;
    Draw(14);
    EXPECT_TRUE(SamePicture(Frame(), ExpectedStrip(14, onTop))) << "on top " << onTop;
    Draw(14, OnTopButton, true);
    Picture expected = ExpectedStrip(14, onTop);
    // The pressed face goes to whichever square the setting has given the face; the other keeps
    // the shadow.
    PaintButton(expected, OnTopLook(onTop), kPressedFace);
    EXPECT_TRUE(SamePicture(Frame(), expected)) << "pressed, on top " << onTop;
  }
}

// --- Heights outside the slide's range ---

TEST_F(StripTest, HeightsOutsideTheSlideStayInsideTheFrame) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Heights below 2 draw nothing and 2 gives a single band row. From 116 on the band is cut at row
  // 115. At 125 just art row 0 is left, on row 115, and at 126 the caption is gone, while the
  // buttons stay in place at all heights from 14 up.
  for (int32_t height : {kMin, -5, 0, 1, 2, 15, 40, 115, 116, 125, 126, 200, kMax}) {
    Draw(height, 5, false);
    Picture expected = ExpectedStrip(height);
    // Below 14 the hit on the divisor button must change nothing, so the expected picture is left
    // as it is.
    if (height >= 14) PaintButton(expected, kDivisor, kHotFace);
    EXPECT_TRUE(SamePicture(Frame(), expected)) << "height " << height;
  }
}

TEST_F(StripTest, TallBandWrapsItsColourAndCaptionStartsAtItsTopRow) {
  Draw(15);
  // 128 + 90 = 218, still without wrapping.
  EXPECT_EQ(Px(180, 15), 218);
  // Art row 0 on frame row 5; frame row 4, where no art row is left for,
  // is band only left of the buttons.
  for (int32_t x = 2; x <= 200; ++x) EXPECT_EQ(Px(x, 4), 152) << x;
  for (int32_t c = 0; c < kStripArtColumns; ++c) {
    if (StripArt[0][c] != ' ') {
      EXPECT_EQ(Px(21 + c, 5), CaptionColour(StripArt[0][c])) << c;
    }
  }
  // The tallest band that fits the frame. Column 180 is clear of the caption, which now lies on
  // rows 105 to 113.
  Draw(kFrameHeight - 1);
  EXPECT_EQ(Px(180, 100), 216);  // 128 + 600 modulo 256
  EXPECT_EQ(Px(180, 115), 50);   // 128 + 690 modulo 256
}

}  // namespace
}  // namespace selv
