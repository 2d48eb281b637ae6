// The song-title banner: the rebuild rule, the dot grid per
// style, the pause and scroll machine, the box restore under "Blur", the
// dot-matrix and True-Text drawing, the exit noise and the fallback when the
// platform has no font service.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/BannerFixture.h"
#include "render/RenderTestState.h"

namespace selv {
namespace {

using test::At;
using test::BannerRig;
using test::FakeTextPicture;
using test::Picture;
using test::SamePicture;

// ---------------------------------------------------------------------------
// Expected pictures, built from the banner's geometry.

// Calls f(x, y) for the top-left pixel of every dot cell (i, d) in range,
// d outer and i inner.
template <typename F>
void ForCells(int32_t i0, int32_t i1, int32_t d0, int32_t d1, F f) {
  for (int32_t d = d0; d <= d1; ++d) {
    for (int32_t i = i0; i <= i1; ++i) f(3 * i + 3, 3 * d + 3);
  }
}

// The banner's cell rows of a style: 13..23 for Smooth, 15..21 otherwise.
std::pair<int32_t, int32_t> GridRows(uint8_t style) {
  return style == kStyleSmooth ? std::pair{13, 23} : std::pair{15, 21};
}

void AddGrid(Picture& p, uint8_t style) {
  const auto [d0, d1] = GridRows(style);
  ForCells(18, 71, d0, d1, [&](int32_t x, int32_t y) {
    switch (style) {
      case kStyleWireframe:
        At(p, x + 1, y + 1) = 50;
        break;
      case kStyleSkin:
        At(p, x, y) = static_cast<uint8_t>(At(p, x, y) + 10);
        At(p, x + 1, y) = static_cast<uint8_t>(At(p, x + 1, y) + 15);
        At(p, x, y + 1) = static_cast<uint8_t>(At(p, x, y + 1) + 5);
        break;
      default:
        At(p, x, y) = 30;
        At(p, x + 1, y) = 35;
        At(p, x, y + 1) = 25;
        At(p, x + 1, y + 1) = 20;
    }
  });
}

// Lights the visible columns ScrollStart + 1 .. ScrollPos of the rows.
void AddDots(Picture& p, const std::string (&rows)[kGlyphRows], int32_t start, int32_t pos, uint8_t style,
             uint8_t t) {
  for (int32_t r = 0; r < kGlyphRows; ++r) {
    for (int32_t j = 1; j <= pos - start; ++j) {
      if (rows[r][static_cast<size_t>(start + j - 1)] != '1') continue;
      const int32_t x = 57 + 3 * j, y = 51 + 3 * r;
      const auto clamp = [&](int32_t px, int32_t py) {
        At(p, px, py) = static_cast<uint8_t>(std::min(At(p, px, py) + 128 + t, 255));
      };
      switch (style) {
        case kStyleWireframe:
          At(p, x, y + 1) = static_cast<uint8_t>(t + 128);
          At(p, x + 1, y + 1) = static_cast<uint8_t>(t + 128);
          break;
        case kStyleSkin:
          clamp(x, y);
          clamp(x + 1, y);
          clamp(x, y + 1);
          clamp(x + 1, y + 1);
          break;
        default:
          At(p, x, y) = static_cast<uint8_t>(t + 138);
          At(p, x + 1, y) = static_cast<uint8_t>(t + 128);
          At(p, x, y + 1) = static_cast<uint8_t>(t + 138);
          At(p, x + 1, y + 1) = static_cast<uint8_t>(t + 153);
      }
    }
  }
}

// A run of equal values: (value, number of frames).
using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs RunsOf(const std::vector<int32_t>& values) {
  Runs runs;
  for (const int32_t v : values) {
    if (!runs.empty() && runs.back().first == v) {
      ++runs.back().second;
    } else {
      runs.emplace_back(v, 1);
    }
  }
  return runs;
}

// from, from + step, ..., to, each for `frames` frames.
void AppendRamp(Runs& runs, int32_t from, int32_t to, int32_t step, int32_t frames) {
  for (int32_t v = from; step > 0 ? v <= to : v >= to; v += step) runs.emplace_back(v, frames);
}

class BannerTest : public ::testing::Test {
 protected:
  BannerRig rig;

  // ScrollPos (and ScrollStart) after each of `frames` frames of the text.
  std::vector<int32_t> Positions(std::string_view text, int32_t frames,
                                 std::vector<int32_t>* starts = nullptr) {
    std::vector<int32_t> out;
    for (int32_t f = 0; f < frames; ++f) {
      rig.Draw(text);
      out.push_back(rig.banner.ScrollPos);
      if (starts != nullptr) starts->push_back(rig.banner.ScrollStart);
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// Rebuild.

TEST_F(BannerTest, RebuildRendersTheRowsAndRemembersTheTitle) {
  rig.Draw("AB");
  EXPECT_EQ(rig.banner.LastTitle, "AB");
  EXPECT_FALSE(rig.banner.LastTrueText);
  EXPECT_EQ(rig.banner.BannerRows[0], " 111  111   ");
  EXPECT_EQ(rig.banner.BannerRows[2], "11111 1111  ");
  for (const std::string& row : rig.banner.BannerRows) EXPECT_EQ(row.size(), 12u);
}

TEST_F(BannerTest, TheSameTitleKeepsScrollingAndANewOneStartsAgain) {
  for (int f = 0; f < 30; ++f) rig.Draw("AB");
  EXPECT_EQ(rig.banner.ScrollPos, 12);
  EXPECT_TRUE(rig.banner.Pausing);
  EXPECT_EQ(rig.banner.PauseCount, 6);
  for (int f = 0; f < 40; ++f) rig.Draw("AB");  // turned and resting at the start
  ASSERT_TRUE(rig.banner.ScrollBack);
  ASSERT_FALSE(rig.banner.FirstPass);

  rig.Draw("7:");
  EXPECT_EQ(rig.banner.LastTitle, "7:");
  EXPECT_EQ(rig.banner.BannerRows[0].size(), 11u);
  // Reset, then the first frame's pause.
  EXPECT_EQ(rig.banner.ScrollPos, 0);
  EXPECT_EQ(rig.banner.ScrollStart, 0);
  EXPECT_TRUE(rig.banner.FirstPass);
  EXPECT_FALSE(rig.banner.ScrollBack);
  EXPECT_TRUE(rig.banner.Pausing);
  EXPECT_EQ(rig.banner.PauseCount, 1);
}

TEST_F(BannerTest, ChoosingAFontRebuildsAndConsumesTheRequest) {
  for (int f = 0; f < 10; ++f) rig.Draw("AB");
  ASSERT_EQ(rig.banner.ScrollPos, 5);
  rig.flags.BannerFontChanged = true;
  rig.Draw("AB");
  EXPECT_FALSE(rig.flags.BannerFontChanged);
  EXPECT_EQ(rig.banner.ScrollPos, 0);
  EXPECT_EQ(rig.banner.BannerRows[0], " 111  111   ");
}

TEST_F(BannerTest, TogglingTrueTextRebuilds) {
  rig.InstallTextPicture();
  for (int f = 0; f < 10; ++f) rig.Draw("AB");
  rig.settings.TrueText = true;
  rig.Draw("AB");
  EXPECT_TRUE(rig.banner.LastTrueText);
  EXPECT_EQ(rig.banner.ScrollPos, 0);
  for (const std::string& row : rig.banner.BannerRows) EXPECT_TRUE(row.empty());
  rig.settings.TrueText = false;
  rig.Draw("AB");
  EXPECT_FALSE(rig.banner.LastTrueText);
  EXPECT_EQ(rig.banner.BannerRows[0], " 111  111   ");
}

TEST_F(BannerTest, SteadyFramesKeepTheStatesStrings) {
  rig.Draw("Steady title");
  const char* title = rig.banner.LastTitle.data();
  const char* row = rig.banner.BannerRows[3].data();
  const std::string text = "Steady title";  // an equal text at another address
  for (int f = 0; f < 200; ++f) rig.Draw(text);
  EXPECT_EQ(rig.banner.LastTitle.data(), title);
  EXPECT_EQ(rig.banner.BannerRows[3].data(), row);
}

// ---------------------------------------------------------------------------
// The dot grid.

TEST_F(BannerTest, SmoothGridCoversRows42To73) {
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_EQ(rig.Pixel(57, 42), 30);
  EXPECT_EQ(rig.Pixel(58, 42), 35);
  EXPECT_EQ(rig.Pixel(57, 43), 25);
  EXPECT_EQ(rig.Pixel(58, 43), 20);
  // The last cell, (71, 23).
  EXPECT_EQ(rig.Pixel(216, 72), 30);
  EXPECT_EQ(rig.Pixel(217, 73), 20);
  // The gaps between cells and the pixels around the field stay.
  EXPECT_EQ(rig.Pixel(59, 42), 128);
  EXPECT_EQ(rig.Pixel(57, 44), 128);
  EXPECT_EQ(rig.Pixel(56, 42), 128);
  EXPECT_EQ(rig.Pixel(57, 41), 128);
  EXPECT_EQ(rig.Pixel(218, 73), 128);
  EXPECT_EQ(rig.Pixel(217, 74), 128);
  Picture expected = test::Filled(128);
  AddGrid(expected, kStyleSmooth);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

TEST_F(BannerTest, LedGridCoversRows48To67) {
  rig.settings.AnalyserBar = kStyleLed;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_EQ(rig.Pixel(57, 48), 30);
  EXPECT_EQ(rig.Pixel(58, 48), 35);
  EXPECT_EQ(rig.Pixel(57, 49), 25);
  EXPECT_EQ(rig.Pixel(58, 49), 20);
  EXPECT_EQ(rig.Pixel(217, 67), 20);
  EXPECT_EQ(rig.Pixel(57, 42), 128);
  EXPECT_EQ(rig.Pixel(57, 45), 128);
  EXPECT_EQ(rig.Pixel(57, 69), 128);
  Picture expected = test::Filled(128);
  AddGrid(expected, kStyleLed);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

TEST_F(BannerTest, WireframeGridSetsOnlyTheLowerRightPixel) {
  rig.settings.AnalyserBar = kStyleWireframe;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_EQ(rig.Pixel(58, 49), 50);
  EXPECT_EQ(rig.Pixel(57, 48), 128);
  EXPECT_EQ(rig.Pixel(58, 48), 128);
  EXPECT_EQ(rig.Pixel(57, 49), 128);
  EXPECT_EQ(rig.Pixel(217, 67), 50);
  EXPECT_EQ(rig.Pixel(58, 43), 128);
  Picture expected = test::Filled(128);
  AddGrid(expected, kStyleWireframe);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

TEST_F(BannerTest, SkinGridAddsToWhatLiesThereModulo256) {
  rig.settings.AnalyserBar = kStyleSkin;
  rig.FillFrame(100);
  rig.Draw("");
  EXPECT_EQ(rig.Pixel(57, 48), 110);
  EXPECT_EQ(rig.Pixel(58, 48), 115);
  EXPECT_EQ(rig.Pixel(57, 49), 105);
  EXPECT_EQ(rig.Pixel(58, 49), 100);
  Picture expected = test::Filled(100);
  AddGrid(expected, kStyleSkin);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));

  rig.FillFrame(250);
  rig.Draw("");
  EXPECT_EQ(rig.Pixel(57, 48), 4);  // 260 - 256
  EXPECT_EQ(rig.Pixel(58, 48), 9);  // 265 - 256
  EXPECT_EQ(rig.Pixel(57, 49), 255);
  EXPECT_EQ(rig.Pixel(58, 49), 250);
}

TEST_F(BannerTest, NoGridUnderBlurOrTrueText) {
  rig.settings.Blur = true;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_TRUE(SamePicture(rig.Frame(), test::Filled(128)));

  rig.settings.Blur = false;
  rig.settings.TrueText = true;
  rig.InstallTextPicture();
  rig.Draw("");
  EXPECT_TRUE(SamePicture(rig.Frame(), test::Filled(128)));
}

// ---------------------------------------------------------------------------
// Dot-matrix drawing.

// "I" has a lit first column in rows 0 and 4; the second frame shows it.
TEST_F(BannerTest, SmoothDotForT64Is202_192_202_217) {
  rig.FillFrame(128);
  rig.Draw("I");
  rig.Draw("I");
  ASSERT_EQ(rig.banner.ScrollPos, 1);
  EXPECT_EQ(rig.Pixel(60, 51), 202);
  EXPECT_EQ(rig.Pixel(61, 51), 192);
  EXPECT_EQ(rig.Pixel(60, 52), 202);
  EXPECT_EQ(rig.Pixel(61, 52), 217);
  EXPECT_EQ(rig.Pixel(60, 54), 30);  // row 1 is dark: the grid's dot
  EXPECT_EQ(rig.Pixel(60, 63), 202);
  EXPECT_EQ(rig.Pixel(63, 51), 30);  // column 2 is not shown yet
}

TEST_F(BannerTest, SmoothDotForT112WrapsItsFourthPixelTo9) {
  rig.settings.TextColorIndex = 112;
  rig.FillFrame(128);
  rig.Draw("I");
  rig.Draw("I");
  EXPECT_EQ(rig.Pixel(60, 51), 250);
  EXPECT_EQ(rig.Pixel(61, 51), 240);
  EXPECT_EQ(rig.Pixel(60, 52), 250);
  EXPECT_EQ(rig.Pixel(61, 52), 9);  // 265 - 256
}

TEST_F(BannerTest, LedDotsAreTheSmoothOnes) {
  rig.settings.AnalyserBar = kStyleLed;
  rig.FillFrame(128);
  rig.Draw("I");
  rig.Draw("I");
  EXPECT_EQ(rig.Pixel(60, 51), 202);
  EXPECT_EQ(rig.Pixel(61, 51), 192);
  EXPECT_EQ(rig.Pixel(60, 52), 202);
  EXPECT_EQ(rig.Pixel(61, 52), 217);
}

TEST_F(BannerTest, WireframeDotLightsItsLowerPixels) {
  rig.settings.AnalyserBar = kStyleWireframe;
  rig.FillFrame(128);
  rig.Draw("I");
  rig.Draw("I");
  EXPECT_EQ(rig.Pixel(60, 51), 128);
  EXPECT_EQ(rig.Pixel(61, 51), 128);
  EXPECT_EQ(rig.Pixel(60, 52), 192);
  EXPECT_EQ(rig.Pixel(61, 52), 192);
}

TEST_F(BannerTest, SkinDotBrightensTheFourPixelsUpTo255) {
  rig.settings.AnalyserBar = kStyleSkin;
  for (int f = 0; f < 2; ++f) {
    rig.FillFrame(20);
    rig.Draw("I");
  }
  // The grid made them 30, 35, 25, 20; the dot adds 128 + 64.
  EXPECT_EQ(rig.Pixel(60, 51), 222);
  EXPECT_EQ(rig.Pixel(61, 51), 227);
  EXPECT_EQ(rig.Pixel(60, 52), 217);
  EXPECT_EQ(rig.Pixel(61, 52), 212);

  rig.settings.TextColorIndex = 112;
  rig.flags.BannerFontChanged = true;
  for (int f = 0; f < 2; ++f) {
    rig.FillFrame(20);
    rig.Draw("I");
  }
  EXPECT_EQ(rig.Pixel(60, 51), 255);
  EXPECT_EQ(rig.Pixel(61, 52), 255);
}

TEST_F(BannerTest, TypedTextShowsEveryLitDotOnTheGrid) {
  for (const uint8_t style : {kStyleSmooth, kStyleLed, kStyleWireframe, kStyleSkin}) {
    BannerRig r;
    r.settings.AnalyserBar = static_cast<BarStyle>(style);
    r.settings.TextColorIndex = 90;
    for (int f = 0; f < 24; ++f) {
      r.FillFrame(40);
      r.Draw("AB");
    }
    ASSERT_EQ(r.banner.ScrollPos, 12);
    Picture expected = test::Filled(40);
    AddGrid(expected, style);
    AddDots(expected, r.banner.BannerRows, 0, 12, style, 90);
    EXPECT_TRUE(SamePicture(r.Frame(), expected)) << "style " << int{style};
  }
}

// ---------------------------------------------------------------------------
// The scroll machine.

// A 12-column text is typed in one column every second frame, rests 24 frames
// at its end, steps back one column, rests 24 frames at the start branch and
// steps forward again: its last column blinks every 25 frames.
TEST_F(BannerTest, TwelveColumnTextTypesInThenBlinksItsLastColumn) {
  Runs expected{{0, 1}};
  AppendRamp(expected, 1, 11, 1, 2);
  for (int k = 0; k < 2; ++k) {
    expected.emplace_back(12, 25);
    expected.emplace_back(11, 25);
  }
  EXPECT_EQ(RunsOf(Positions("AB", 123)), expected);
}

// A 70-column text: ScrollStart stays 0 until ScrollPos reaches 53, then both
// move together; the text rests at 70 (ScrollStart 18) and, on the way
// back, at 52 with ScrollStart 0 again.
TEST_F(BannerTest, SeventyColumnTextScrollsOnceMoreThan52ColumnsAreShown) {
  const std::string text = "12ABCDEFGHIJ";  // 2 digits of 5 and 10 letters of 6 columns
  std::vector<int32_t> starts;
  const std::vector<int32_t> positions = Positions(text, 282, &starts);
  ASSERT_EQ(rig.banner.BannerRows[0].size(), 70u);

  Runs expected{{0, 1}};
  AppendRamp(expected, 1, 69, 1, 2);
  expected.emplace_back(70, 25);
  AppendRamp(expected, 69, 53, -1, 2);
  expected.emplace_back(52, 25);
  AppendRamp(expected, 53, 69, 1, 2);
  expected.emplace_back(70, 25);
  EXPECT_EQ(RunsOf(positions), expected);

  for (size_t f = 0; f < positions.size(); ++f) {
    ASSERT_EQ(starts[f], std::max(0, positions[f] - 52)) << "frame " << f + 1;
  }
  EXPECT_EQ(starts[105], 1);   // frame 106: ScrollPos 53
  EXPECT_EQ(starts[139], 18);  // frame 140: ScrollPos 70
}

TEST_F(BannerTest, ScrolledTextShowsItsLast52ColumnsAndThenItsFirst52) {
  const std::string text = "12ABCDEFGHIJ";
  for (int f = 0; f < 150; ++f) {
    rig.FillFrame(128);
    rig.Draw(text);
  }
  ASSERT_EQ(rig.banner.ScrollPos, 70);
  ASSERT_EQ(rig.banner.ScrollStart, 18);
  Picture expected = test::Filled(128);
  AddGrid(expected, kStyleSmooth);
  AddDots(expected, rig.banner.BannerRows, 18, 70, kStyleSmooth, 64);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));

  for (int f = 150; f < 210; ++f) {
    rig.FillFrame(128);
    rig.Draw(text);
  }
  ASSERT_EQ(rig.banner.ScrollPos, 52);
  ASSERT_EQ(rig.banner.ScrollStart, 0);
  expected = test::Filled(128);
  AddGrid(expected, kStyleSmooth);
  AddDots(expected, rig.banner.BannerRows, 0, 52, kStyleSmooth, 64);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

// True-Text with a text that fits the box (L = 0): ScrollPos alternates
// between 0 and -3, changing in every 25th frame, and the text is drawn 3
// pixels further right while it is -3.
TEST_F(BannerTest, TrueTextThatFitsAlternatesBetween0AndMinus3) {
  rig.settings.TrueText = true;
  FakeTextPicture& picture = rig.InstallTextPicture();
  const std::vector<int32_t> positions = Positions("Hi", 99);
  EXPECT_EQ(RunsOf(positions), (Runs{{0, 24}, {-3, 25}, {0, 25}, {-3, 25}}));
  ASSERT_EQ(picture.drawn.size(), positions.size());
  for (size_t f = 0; f < positions.size(); ++f) {
    ASSERT_EQ(picture.drawn[f].x, -positions[f]) << "frame " << f + 1;
    ASSERT_EQ(picture.drawn[f].text, "Hi");
  }
}

// A text 63 pixels wider than the box moves 3 pixels every second frame,
// rests at both ends.
TEST_F(BannerTest, TrueTextOverhangMovesThreePixelsEverySecondFrame) {
  rig.settings.TrueText = true;
  rig.InstallTextPicture();
  const std::string text(28, 'x');  // 224 pixels: L = 63
  Runs expected{{0, 1}};
  AppendRamp(expected, 3, 60, 3, 2);
  expected.emplace_back(63, 25);
  AppendRamp(expected, 60, 3, -3, 2);
  expected.emplace_back(0, 25);
  AppendRamp(expected, 3, 60, 3, 2);
  expected.emplace_back(63, 25);
  int32_t frames = 0;
  for (const auto& run : expected) frames += run.second;
  EXPECT_EQ(RunsOf(Positions(text, frames)), expected);
}

// An overhang that is no multiple of 3: the step overshoots, and the next
// frame's "L < ScrollPos" clamp brings it back to L before the pause.
TEST_F(BannerTest, TrueTextOvershootIsClampedToTheOverhang) {
  rig.settings.TrueText = true;
  rig.InstallTextPicture();
  const std::string text(30, 'x');  // 240 pixels: L = 79
  Runs expected{{0, 1}};
  AppendRamp(expected, 3, 78, 3, 2);
  expected.emplace_back(81, 1);
  expected.emplace_back(79, 24);
  expected.emplace_back(76, 2);
  int32_t frames = 0;
  for (const auto& run : expected) frames += run.second;
  EXPECT_EQ(RunsOf(Positions(text, frames)), expected);
}

// ---------------------------------------------------------------------------
// The box restore under "Blur".

void FillBackgroundPattern(BannerRig& rig) {
  for (int32_t y = 0; y < kFrameHeight; ++y) {
    for (int32_t x = 0; x < kFrameWidth; ++x)
      rig.buffers->Background(x, y) = static_cast<uint8_t>(x * 7 + y * 13);
  }
  rig.buffers->BackgroundChanged();
}

// A frame of `fill` whose banner box (57..217, 42..73) shows the background.
Picture FilledWithTheBoxRestored(BannerRig& rig, uint8_t fill) {
  Picture expected = test::Filled(fill);
  for (int32_t y = 42; y <= 73; ++y) {
    for (int32_t x = 57; x <= 217; ++x) At(expected, x, y) = rig.buffers->Background(x, y);
  }
  return expected;
}

TEST_F(BannerTest, BlurRestoresTheBannerBoxFromTheBackground) {
  rig.settings.Blur = true;
  FillBackgroundPattern(rig);
  rig.FillFrame(200);
  rig.Draw("AB");
  Picture expected = FilledWithTheBoxRestored(rig, 200);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));

  // Once typed in, the dots lie on the restored box.
  for (int f = 1; f < 24; ++f) {
    rig.FillFrame(200);
    rig.Draw("AB");
  }
  AddDots(expected, rig.banner.BannerRows, 0, 12, kStyleSmooth, 64);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

TEST_F(BannerTest, BlurWithAnEmptyTitleLeavesTheBox) {
  rig.settings.Blur = true;
  FillBackgroundPattern(rig);
  rig.FillFrame(200);
  rig.Draw("");
  EXPECT_TRUE(SamePicture(rig.Frame(), test::Filled(200)));
}

TEST_F(BannerTest, WithoutBlurTheBoxIsNotRestored) {
  FillBackgroundPattern(rig);
  rig.FillFrame(200);
  rig.Draw("AB");
  Picture expected = test::Filled(200);
  AddGrid(expected, kStyleSmooth);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

// ---------------------------------------------------------------------------
// The exit noise.

// The frame after one exit call: every cell in range gets g + 10, g + 15,
// g + 5 and g, g = 30 R + StripHeight, R drawn per cell, d outer, i inner,
// from a generator that gives the same sequence as the rig's.
Picture ExpectedNoise(uint8_t fill, int32_t i0, int32_t i1, int32_t d0, int32_t d1, int32_t strip,
                      std::set<int32_t>* drawn = nullptr) {
  headless::HeadlessPlatform reference;
  Picture p = test::Filled(fill);
  ForCells(i0, i1, d0, d1, [&](int32_t x, int32_t y) {
    const int32_t r = reference.RandomInt(3);
    if (drawn != nullptr) drawn->insert(r);
    const int32_t g = 30 * r + strip;
    At(p, x, y) = static_cast<uint8_t>(At(p, x, y) + g + 10);
    At(p, x + 1, y) = static_cast<uint8_t>(At(p, x + 1, y) + g + 15);
    At(p, x, y + 1) = static_cast<uint8_t>(At(p, x, y + 1) + g + 5);
    At(p, x + 1, y + 1) = static_cast<uint8_t>(At(p, x + 1, y + 1) + g);
  });
  return p;
}

TEST_F(BannerTest, ExitNoiseFillsTheWholeFrameWhileTheStripIsOpen) {
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = 14;
  rig.FillFrame(200);
  rig.Draw("");
  std::set<int32_t> drawn;
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedNoise(200, 0, 89, 0, 36, 14, &drawn)));
  EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2}));

  // Each noise pixel is the fill plus g + offset for some R in 0..2, modulo
  // 256; the pixels outside the cells (x 0..2 and 273..274, y 0..2 and
  // 113..115, and the gaps) keep the fill.
  for (int32_t y = 0; y < kFrameHeight; ++y) {
    for (int32_t x = 0; x < kFrameWidth; ++x) {
      const bool inCell = x >= 3 && x <= 271 && y >= 3 && y <= 112 && x % 3 != 2 && y % 3 != 2;
      const uint8_t v = rig.Pixel(x, y);
      if (!inCell) {
        ASSERT_EQ(v, 200) << x << ", " << y;
        continue;
      }
      const int32_t offset = (y % 3 == 0 ? (x % 3 == 0 ? 10 : 15) : (x % 3 == 0 ? 5 : 0));
      std::set<uint8_t> allowed;
      for (int32_t r = 0; r < 3; ++r) allowed.insert(static_cast<uint8_t>(200 + 30 * r + 14 + offset));
      ASSERT_TRUE(allowed.count(v)) << x << ", " << y << " is " << int{v};
    }
  }
  // The frame's corner cells.
  EXPECT_NE(rig.Pixel(3, 3), 200);
  EXPECT_NE(rig.Pixel(271, 112), 200);
}

TEST_F(BannerTest, ExitNoiseKeepsToTheBannerRangeOnceTheStripIsShut) {
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = kStripShut;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedNoise(128, 18, 71, 13, 23, 2)));

  BannerRig led;
  led.settings.AnalyserBar = kStyleLed;
  led.flags.ExitRequested = true;
  led.FillFrame(128);
  led.Draw("");
  EXPECT_TRUE(SamePicture(led.Frame(), ExpectedNoise(128, 18, 71, 15, 21, 2)));
}

TEST_F(BannerTest, ExitNoiseIgnoresBlurAndTrueText) {
  rig.settings.Blur = true;
  rig.settings.TrueText = true;
  rig.settings.AnalyserBar = kStyleWireframe;
  FakeTextPicture& picture = rig.InstallTextPicture();
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = 8;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedNoise(128, 0, 89, 0, 36, 8)));
  EXPECT_TRUE(picture.drawn.empty());
}

// The exit call's empty text is a title change: the rows are emptied and
// nothing but the noise is drawn.
TEST_F(BannerTest, TheExitCallEmptiesTheRows) {
  for (int f = 0; f < 40; ++f) rig.Draw("AB");
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = kStripShut;
  rig.FillFrame(128);
  rig.Draw("");
  EXPECT_EQ(rig.banner.LastTitle, "");
  for (const std::string& row : rig.banner.BannerRows) EXPECT_TRUE(row.empty());
  EXPECT_EQ(rig.banner.ScrollPos, 0);
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedNoise(128, 18, 71, 13, 23, 2)));
}

// Should a title come with the exit in True-Text, no text is laid: the
// True-Text drawing waits for the exit's end, and the rows are empty.
TEST_F(BannerTest, TrueTextTitleDuringTheExitDrawsOnlyNoise) {
  rig.settings.TrueText = true;
  FakeTextPicture& picture = rig.InstallTextPicture();
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = kStripShut;
  rig.FillFrame(128);
  rig.Draw(std::string(40, 'x'));
  EXPECT_TRUE(picture.drawn.empty());
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedNoise(128, 18, 71, 13, 23, 2)));
}

// ---------------------------------------------------------------------------
// True-Text.

TEST_F(BannerTest, TrueTextRebuildCreatesThePictureOnceAndPreparesItEachTime) {
  rig.settings.TrueText = true;
  rig.fontName = "Tahoma";
  rig.Draw("One");
  ASSERT_EQ(rig.platform.textPictureRequests, 1);
  ASSERT_NE(rig.platform.lastPicture, nullptr);
  FakeTextPicture& picture = *rig.platform.lastPicture;
  EXPECT_EQ(rig.banner.TrueTextPicture.get(), &picture);
  ASSERT_EQ(picture.prepared.size(), 1u);
  EXPECT_EQ(picture.prepared[0].width, 161);
  EXPECT_EQ(picture.prepared[0].height, 32);
  EXPECT_EQ(picture.prepared[0].face, "Tahoma");
  EXPECT_EQ(picture.prepared[0].points, 18);

  rig.Draw("One");
  EXPECT_EQ(picture.prepared.size(), 1u);  // no rebuild

  rig.fontName = "Verdana";
  rig.flags.BannerFontChanged = true;
  rig.Draw("One");
  rig.Draw("Two");
  EXPECT_EQ(rig.platform.textPictureRequests, 1);
  ASSERT_EQ(picture.prepared.size(), 3u);
  EXPECT_EQ(picture.prepared[1].face, "Verdana");
  EXPECT_EQ(picture.prepared[2].face, "Verdana");
}

TEST_F(BannerTest, TrueTextWithoutAChosenFontAsksForTheDefaultFace) {
  rig.settings.TrueText = true;
  FakeTextPicture& picture = rig.InstallTextPicture();
  rig.Draw("One");
  EXPECT_EQ(rig.platform.textPictureRequests, 0);  // the banner's own picture is used
  ASSERT_EQ(picture.prepared.size(), 1u);
  EXPECT_EQ(picture.prepared[0].face, "");
}

// The ink of the picture, drawn at (-ScrollPos, TextOffsetY + 2), as T + 128
// in the box at (57 + k, 42 + i).
Picture ExpectedInk(const Picture& base, std::string_view text, int32_t scrollPos, int32_t TextOffsetY,
                    uint8_t t, bool skin) {
  Picture p = base;
  for (int32_t i = 0; i < 32; ++i) {
    for (int32_t k = 0; k < 161; ++k) {
      if (!FakeTextPicture::InkAt(-scrollPos, TextOffsetY + 2, text, k, i)) continue;
      uint8_t& v = At(p, 57 + k, 42 + i);
      v = skin ? static_cast<uint8_t>(std::min(v + 128 + t, 255)) : static_cast<uint8_t>(t + 128);
    }
  }
  return p;
}

TEST_F(BannerTest, TrueTextInkIsLaidAsTPlus128) {
  rig.settings.TrueText = true;
  rig.settings.TextOffsetY = 3;
  FakeTextPicture& picture = rig.InstallTextPicture();
  rig.FillFrame(128);
  rig.Draw("AB C");
  ASSERT_EQ(picture.drawn.size(), 1u);
  EXPECT_EQ(picture.drawn[0].x, 0);
  EXPECT_EQ(picture.drawn[0].y, 5);
  EXPECT_EQ(picture.clears, 1);
  // "A" inks columns 1..6 of its cell, rows 5..14: frame (58..63, 47..56).
  EXPECT_EQ(rig.Pixel(58, 47), 192);
  EXPECT_EQ(rig.Pixel(63, 56), 192);
  EXPECT_EQ(rig.Pixel(57, 47), 128);
  EXPECT_EQ(rig.Pixel(64, 47), 128);
  EXPECT_EQ(rig.Pixel(58, 46), 128);
  EXPECT_EQ(rig.Pixel(58, 57), 128);
  EXPECT_EQ(rig.Pixel(74, 50), 128);  // the space
  EXPECT_EQ(rig.Pixel(82, 50), 192);  // "C"
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedInk(test::Filled(128), "AB C", 0, 3, 64, false)));
}

TEST_F(BannerTest, TrueTextInkWrapsModulo256AndIsCutByTheBox) {
  rig.settings.TrueText = true;
  rig.settings.TextColorIndex = 200;
  rig.settings.TextOffsetY = -4;
  rig.InstallTextPicture();
  const std::string text(25, 'w');  // 200 pixels, more than the box is wide
  for (int f = 0; f < 2; ++f) {
    rig.FillFrame(128);
    rig.Draw(text);
  }
  ASSERT_EQ(rig.banner.ScrollPos, 3);
  EXPECT_EQ(rig.Pixel(57, 42), 72);  // 328 - 256; drawn at x = -3
  EXPECT_EQ(rig.Pixel(57, 49), 72);  // the ink's rows -2..7
  EXPECT_EQ(rig.Pixel(57, 50), 128);
  EXPECT_EQ(rig.Pixel(217, 42), 72);  // k = 160 lies in the 21st cell's ink
  EXPECT_EQ(rig.Pixel(218, 42), 128);
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedInk(test::Filled(128), text, 3, -4, 200, false)));
}

TEST_F(BannerTest, TrueTextInkInTheSkinStyleBrightensUpTo255) {
  rig.settings.TrueText = true;
  rig.settings.AnalyserBar = kStyleSkin;
  rig.InstallTextPicture();
  Picture base = test::Filled(10);
  for (int32_t x = 0; x < kFrameWidth; x += 2) {
    for (int32_t y = 0; y < kFrameHeight; ++y) At(base, x, y) = 100;
  }
  std::memcpy(rig.buffers->frame, base.data(), kFrameBytes);
  rig.Draw("Skin");
  EXPECT_EQ(rig.Pixel(59, 44), 202);  // 10 + 128 + 64
  EXPECT_EQ(rig.Pixel(58, 44), 255);  // 100 + 192, clamped
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedInk(base, "Skin", 0, 0, 64, true)));
}

// With Blur the text lies on the background restored in the box, in the
// solid ink and in the Skin style's brightening alike.
TEST_F(BannerTest, TrueTextUnderBlurIsInkedOverTheRestoredBox) {
  for (const bool skin : {false, true}) {
    SCOPED_TRACE(skin ? "Skin" : "Smooth");
    rig.settings.TrueText = true;
    rig.settings.Blur = true;
    rig.settings.AnalyserBar = skin ? kStyleSkin : kStyleSmooth;
    rig.flags.BannerFontChanged = true;
    rig.InstallTextPicture();
    FillBackgroundPattern(rig);
    rig.FillFrame(200);
    rig.Draw("Blur");
    const Picture expected = FilledWithTheBoxRestored(rig, 200);
    EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedInk(expected, "Blur", 0, 0, 64, skin)));
  }
}

TEST_F(BannerTest, TrueTextInkFollowsTheScroll) {
  rig.settings.TrueText = true;
  FakeTextPicture& picture = rig.InstallTextPicture();
  const std::string text(28, 'x');
  for (int f = 0; f < 9; ++f) {
    rig.FillFrame(128);
    rig.Draw(text);
  }
  ASSERT_EQ(rig.banner.ScrollPos, 12);
  EXPECT_EQ(picture.drawn.back().x, -12);
  EXPECT_EQ(picture.clears, 9);
  EXPECT_TRUE(SamePicture(rig.Frame(), ExpectedInk(test::Filled(128), text, 12, 0, 64, false)));
}

// A picture that comes back from Prepare with another size is cut to what
// it has, never read past its end.
class ShrunkTextPicture final : public TextPicture {
 public:
  void Prepare(int32_t, int32_t, std::string_view, int32_t) override {}
  int32_t Width() const override { return 20; }
  int32_t Height() const override { return 3; }
  void Clear() override { pixels_.fill(0); }
  int32_t TextWidth(std::string_view) override { return 0; }
  void DrawText(int32_t, int32_t, std::string_view) override { pixels_.fill(1); }
  const uint8_t* Row(int32_t y) const override { return pixels_.data() + 20 * y; }

 private:
  std::array<uint8_t, 60> pixels_{};
};

TEST_F(BannerTest, TrueTextReadsNoMoreOfThePictureThanItHas) {
  rig.settings.TrueText = true;
  rig.banner.TrueTextPicture = std::make_unique<ShrunkTextPicture>();
  rig.FillFrame(128);
  rig.Draw("x");
  Picture expected = test::Filled(128);
  test::PaintSolid(expected, 57, 42, 20, 3, 192);
  EXPECT_TRUE(SamePicture(rig.Frame(), expected));
}

// ---------------------------------------------------------------------------
// No font service: the dot-matrix font stands in.

TEST_F(BannerTest, WithoutATextPictureTrueTextFallsBackToTheDotMatrix) {
  rig.settings.TrueText = true;
  rig.platform.giveTextPictures = false;
  BannerRig plain;  // the same banner without TrueText
  const std::string text = "No font service here";
  for (int f = 0; f < 300; ++f) {
    rig.FillFrame(128);
    plain.FillFrame(128);
    rig.Draw(text);
    plain.Draw(text);
    ASSERT_EQ(rig.banner.ScrollPos, plain.banner.ScrollPos) << "frame " << f + 1;
    ASSERT_EQ(rig.banner.ScrollStart, plain.banner.ScrollStart) << "frame " << f + 1;
    ASSERT_TRUE(SamePicture(rig.Frame(), test::Copy(plain.Frame()))) << "frame " << f + 1;
  }
  EXPECT_EQ(rig.banner.TrueTextPicture, nullptr);
  EXPECT_TRUE(rig.banner.LastTrueText);
  EXPECT_EQ(rig.banner.BannerRows[0], plain.banner.BannerRows[0]);
  EXPECT_FALSE(BannerUsesTrueText(rig.Context()));
  // Asked once, at the rebuild; the next rebuild asks again.
  EXPECT_EQ(rig.platform.textPictureRequests, 1);
  rig.platform.giveTextPictures = true;
  rig.Draw("Another title");
  EXPECT_EQ(rig.platform.textPictureRequests, 2);
  EXPECT_NE(rig.banner.TrueTextPicture, nullptr);
  EXPECT_TRUE(BannerUsesTrueText(rig.Context()));
  EXPECT_TRUE(rig.banner.BannerRows[0].empty());
}

TEST_F(BannerTest, ARealFontInksTheBoxOnTheHeadlessPlatform) {
  headless::HeadlessPlatform platform;
  auto buffers = std::make_unique<FrameBuffers>();
  Settings settings;
  settings.TrueText = true;
  RunFlags flags;
  BannerState banner;
  const std::string font = "Liberation Sans";
  BannerContext ctx{*buffers, settings, flags, banner, platform, font};
  DrawBanner(ctx, "Selvarinth");
  ASSERT_NE(banner.TrueTextPicture, nullptr);
  int ink = 0, outside = 0, other = 0;
  for (int y = 0; y < 116; ++y) {
    for (int x = 0; x < 275; ++x) {
      const uint8_t p = buffers->Frame(x, y);
      const bool inBox = x >= 57 && x <= 217 && y >= 42 && y <= 73;
      if (p == 64 + 128) {
        ++ink;
        outside += !inBox;
      } else if (p != 0) {
        ++other;  // True-Text draws no dot grid
      }
    }
  }
  EXPECT_GT(ink, 150);  // ten letters at 18 points
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace selv
