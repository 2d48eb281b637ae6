#include <cstring>
#include <string>
#include <vector>

#include "RunFixture.h"

namespace selv {
namespace {

using RunTest = RunFixture;

TEST_F(RunTest, FreshStartOpensTheDefaultWindow) {
  Start();
  const WindowModel& w = Window();
  EXPECT_TRUE(w.visible);
  EXPECT_TRUE(w.toolWindow);
  EXPECT_FALSE(w.topMost);
  EXPECT_EQ(w.bounds, (Rect{100, 100, 375, 216}));
  EXPECT_TRUE(w.timerEnabled);
  EXPECT_EQ(w.timerInterval, 500u);

  PluginWindow& d = Display();
  EXPECT_TRUE(d.Layout3DItem->Checked());
  EXPECT_TRUE(d.SmoothStyleItem->Checked());
  EXPECT_TRUE(d.StarWarsPeaksItem->Checked());
  EXPECT_TRUE(d.FlatBackgroundItem->Checked());
  EXPECT_TRUE(d.InterleavedItem->Checked());
  EXPECT_TRUE(d.ShowTextItem->Checked());
  EXPECT_TRUE(d.HighVolumeItem->Checked());
  EXPECT_TRUE(d.NiceSpeedItem->Checked());
  EXPECT_FALSE(d.ShowFpsItem->Checked());
  EXPECT_EQ(module.delayMs, 30);
  // Interleaved order for the 3D layout.
  EXPECT_EQ(state->bands.BandOrder[5], 4);
  EXPECT_TRUE(state->flags.PaletteRequested);
  EXPECT_TRUE(state->flags.RefreshRequested);
}

TEST_F(RunTest, DockedRightOpensAtTheHostsRightEdge) {
  SetOption("Snapper", "3");
  Start();
  // Neither x_pos nor y_pos is set, so the place comes from the host's window and not from a saved
  // corner.
  EXPECT_EQ(Window().bounds.left, 575);
  EXPECT_EQ(Window().bounds.top, 200);
  EXPECT_EQ(Display().DockOffset, (Point{275, 0}));
}

TEST_F(RunTest, DoubleSizeFreeWindowOpensAtTheSavedPlace) {
  SetOption("DoubleSize", "1");
  SetOption("x_pos", "40");
  SetOption("y_pos", "300");
  Start();
  EXPECT_EQ(Window().bounds, (Rect{40, 300, 590, 532}));
  EXPECT_TRUE(Display().DoubleSizeItem->Checked());
}

TEST_F(RunTest, OnTopPlacesTheWindowInTheTopMostBand) {
  SetOption("OnTop", "1");
  Start();
  EXPECT_TRUE(Window().topMost);
  EXPECT_TRUE(Display().AlwaysOnTopItem->Checked());
}

TEST_F(RunTest, LoadedOptionsReachTheMenuThroughTheirHandlers) {
  SetOption("Analyser", "1");
  SetOption("AnalyserBar", "2");
  SetOption("AnalyserBackground", "2");
  SetOption("PeakBar", "1");
  SetOption("Loudness", "90");
  SetOption("UpdateSpeed", "20");
  SetOption("BasePos", "2");
  SetOption("Slinky", "1");
  SetOption("CapsOnly", "1");
  SetOption("TopToBottom", "1");
  SetOption("Blur", "1");
  SetOption("TrueText", "1");
  SetOption("Matrix", "0");
  Start();
  PluginWindow& d = Display();
  EXPECT_TRUE(d.LayoutOriginalItem->Checked());
  EXPECT_FALSE(d.Layout3DItem->Checked());
  EXPECT_FALSE(d.TextDisplayMenu->Enabled);
  EXPECT_EQ(d.FallenPeaksItem->Caption, "Faded");
  EXPECT_EQ(d.StarWarsPeaksItem->Caption, "Fallen");
  EXPECT_TRUE(d.WireframeStyleItem->Checked());
  EXPECT_TRUE(d.DottedBackgroundItem->Checked());
  EXPECT_TRUE(d.FallenPeaksItem->Checked());
  EXPECT_TRUE(d.NormalVolumeItem->Checked());
  EXPECT_TRUE(d.CrazySpeedItem->Checked());
  EXPECT_TRUE(d.LowMidHighItem->Checked());
  EXPECT_TRUE(d.SlinkyDisplayItem->Checked());
  EXPECT_TRUE(d.OnlyCapsItem->Checked());
  EXPECT_TRUE(d.FlipDrawingItem->Checked());
  EXPECT_TRUE(d.WeirdBlurItem->Checked());
  EXPECT_TRUE(d.TrueTextItem->Checked());
  EXPECT_FALSE(d.ShowTextItem->Checked());
  EXPECT_EQ(module.delayMs, 20);
  // Low - Med - Hi in the Original layout.
  EXPECT_EQ(state->bands.BandOrder[17], 32);
}

TEST_F(RunTest, QuitWritesTheSectionAsAFreshRunLeavesIt) {
  Start();
  for (int i = 0; i < 3; ++i) Frame();
  EndRun(*plugin);
  const std::pair<const char*, const char*> expected[] = {
      {"yTextOffset", "0"}, {"TextColorIndex", "64"},     {"Font", "0"},         {"Divisor", "0"},
      {"Skin", "0"},        {"Analyser", "0"},            {"TrueText", "0"},     {"AnalyserBar", "0"},
      {"PeakBar", "2"},     {"AnalyserBackground", "0"},  {"Selvarinth", "9"},   {"OnTop", "0"},
      {"DoubleSize", "0"},  {"UpdateSpeed", "30"},        {"TopToBottom", "0"},  {"CapsOnly", "0"},
      {"Slinky", "0"},      {"Blur", "0"},                {"Matrix", "1"},       {"Loudness", "120"},
      {"BasePos", "1"},     {"Snapper", "0"},             {"x_pos", "100"},      {"y_pos", "100"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Saved(key), value) << key;
  EXPECT_EQ(posix::ReadIniValue(Ini(), "SelvarinthFonts", "FontCount"), "0");
  EXPECT_FALSE(Window().exists);
}

TEST_F(RunTest, NothingIsDrawnAfterQuit) {
  Start();
  Frame();
  const int presents = Window().presents;
  EndRun(*plugin);
  Frame();
  EXPECT_EQ(Window().presents, presents);
}

TEST_F(RunTest, ASecondStartBeginsFromTheStartState) {
  Start();
  state->flags.ExitRequested = true;
  state->bands.BandLevels[3] = 0;
  Display().ToggleFpsStamp(*Display().ShowFpsItem);
  EndRun(*plugin);
  Start();
  EXPECT_FALSE(state->flags.ExitRequested);
  EXPECT_FALSE(state->flags.Closing);
  EXPECT_EQ(state->bands.BandLevels[3], 32);
  EXPECT_FALSE(Display().ShowFpsItem->Checked());
  EXPECT_TRUE(Window().exists);
}

TEST_F(RunTest, FirstFramePresentsTheBitmapUnscaled) {
  Start();
  Frame();
  EXPECT_EQ(Window().presents, 1);
  EXPECT_FALSE(Window().lastStretch);
  EXPECT_EQ(Window().presentedWidth, 275);
  EXPECT_EQ(Window().presentedHeight, 116);
}

TEST_F(RunTest, DoubleSizeStretchesThePicture) {
  SetOption("DoubleSize", "1");
  Start();
  Frame();
  // The picture itself is not drawn larger: the doubling happens when it is presented to the
  // window of 550 by 232.
  EXPECT_TRUE(Window().lastStretch);
  EXPECT_EQ(Window().bounds.Width(), 550);
  EXPECT_EQ(Window().bounds.Height(), 232);
}

TEST_F(RunTest, FrameRateCounterShowsFramesOfTheLastSecond) {
  Start();
  Display().ToggleFpsStamp(*Display().ShowFpsItem);
  FpsCounter& fps = state->fps;
  Frame();
  EXPECT_EQ(fps.shown, 1);
  for (int i = 0; i < 25; ++i) {
    platform.AdvanceClock(40);
    Frame();
  }
  EXPECT_EQ(fps.shown, 25);  // 24 frames before the refresh and the one that made it
}

// A run of its own beside the test's.
struct TwinRun : RunFixture {
  // A gtest fixture is abstract until it has a TestBody, so an empty one lets a test create this
  // object itself. The using lines make the fixture's members reachable from outside. gtest calls
  // neither SetUp nor TearDown on such an object.
  void TestBody() override {}
  using RunFixture::Frame;
  using RunFixture::platform;
  using RunFixture::SetOption;
  using RunFixture::Start;
  using RunFixture::state;
  using RunFixture::Window;
};

// The frame is drawn in the display bitmap itself. The stamp lies over it
// only while the window is shown the picture: with Blur each frame fades
// the one before, so a stamp left in the frame would show in the next.
TEST_F(RunTest, TheFrameRateStampIsShownOverTheFrameButNeverFadedIntoIt) {
  TwinRun plain;
  SetOption("Blur", "1");
  plain.SetOption("Blur", "1");
  Start();
  plain.Start();
  Display().ToggleFpsStamp(*Display().ShowFpsItem);
  ASSERT_TRUE(state->buffers.FrameDrawnIn(state->displayBitmap->Row(0)));
  for (int f = 0; f < 8; ++f) {
    for (PluginState* s : {state, plain.state}) {
      s->input.nCh = 2;
      for (auto& channel : s->input.spectrum) {
        for (size_t i = 0; i < std::size(channel); ++i)
          channel[i] = static_cast<uint8_t>((i * 29 + f * 71) % 256);
      }
    }
    Frame();
    plain.Frame();
    SCOPED_TRACE("frame " + std::to_string(f));
    ASSERT_EQ(std::memcmp(state->buffers.frame, plain.state->buffers.frame, kFrameBytes), 0);

    // What the window shows differs from the plain run's only in the stamp's box, and there it does.
    const Rect box = state->displayBitmap->TextBox(57, 43, "FPS: " + std::to_string(state->fps.shown));
    const std::vector<uint8_t> shown = Window().presentedPixels;
    ASSERT_EQ(shown.size(), plain.Window().presentedPixels.size());
    int inside = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
      for (int32_t x = 0; x < kFrameWidth; ++x) {
        const size_t at = static_cast<size_t>(y * kFrameWidth + x);
        if (shown[at] == plain.Window().presentedPixels[at]) continue;
        ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << ", " << y;
        ++inside;
      }
    }
    EXPECT_GT(inside, box.Width() * box.Height() / 4);

    // A repaint shows the stamp again, and leaves the frame as it was.
    RepaintDisplay(*state, Display());
    EXPECT_EQ(Window().presentedPixels, shown);
    ASSERT_EQ(std::memcmp(state->buffers.frame, plain.state->buffers.frame, kFrameBytes), 0);
    platform.AdvanceClock(30);
    plain.platform.AdvanceClock(30);
  }
}

TEST_F(RunTest, SkinStyleWithoutSkinsFallsBackToSmooth) {
  SetOption("AnalyserBar", "3");
  SetOption("Skin", "4");
  Start();
  EXPECT_EQ(state->settings.AnalyserBar, 0);
  EXPECT_TRUE(Display().SmoothStyleItem->Checked());
}

}  // namespace
}  // namespace selv

namespace selv {
namespace {

// The host's caption is UTF-8; a frame reads it whole though its 255
// characters take more than 255 bytes, and the banner is fed the title cut
// by characters.
TEST_F(RunTest, ACaptionInHebrewGivesItsTitleWhole) {
  std::string song;
  for (int i = 0; i < 240; ++i) song += "\xd7\x90";
  Host().caption = "1. " + song + " - Winamp";
  Start();
  Frame();
  EXPECT_EQ(state->banner.LastTitle, song);
  // 240 characters without a glyph: six blank columns each.
  EXPECT_EQ(state->banner.BannerRows[0], std::string(240 * 6, ' '));

  Host().caption = "7. Bj\xc3\xb6rk - J\xc3\xb3ga - Winamp";
  Frame();
  EXPECT_EQ(state->banner.LastTitle, "Bj\xc3\xb6rk - J\xc3\xb3ga");
}

}  // namespace
}  // namespace selv

namespace selv {
namespace {

// A whole frame with the title "\u00c9\u00d8" (E acute, O with stroke): the
// dot banner shows the glyphs of E and O, typed in after 24 frames. In the
// Smooth style with the text colour 64 a lit dot's top-left pixel is
// 64 + 138 = 202, a dark one's the grid's 30; text column j, row r lies at
// x = 57 + 3j, y = 51 + 3r.
TEST_F(RunTest, ADotBannerOfLettersWithDiacriticsShowsTheirBaseLetters) {
  Host().caption = "1. \xc3\x89\xc3\x98 - Winamp";
  Start();
  for (int i = 0; i < 30; ++i) Frame();
  const char* const rows[6] = {
      // E      O
      "#####..###..",
      "#.....#...#.",
      "####..#...#.",
      "#.....#...#.",
      "#####..###..",
      "............",
  };
  for (int32_t r = 0; r < 6; ++r) {
    for (int32_t j = 1; j <= 12; ++j) {
      const int expected = rows[r][j - 1] == '#' ? 202 : 30;
      EXPECT_EQ(state->buffers.Frame(57 + 3 * j, 51 + 3 * r), expected) << "row " << r << " column " << j;
    }
  }
}

// True-Text inks the box with the title's characters in any script: the
// ink is 64 + 128 = 192 in the Smooth style.
TEST_F(RunTest, TrueTextInksTheBoxForTitlesInAnyScript) {
  const char* const titles[] = {
      "\xd0\x9c\xd0\xb8\xd1\x80",  // Cyrillic
      "\xce\xa9\xce\xb4\xce\xae",  // Greek
      "\xe4\xb8\x8a\xe6\xb5\xb7",  // CJK
  };
  SetOption("TrueText", "1");
  Start();
  for (const char* title : titles) {
    Host().caption = std::string("1. ") + title + " - Winamp";
    for (int i = 0; i < 3; ++i) Frame();
    int ink = 0;
    for (int32_t y = 42; y <= 73; ++y)
      for (int32_t x = 57; x <= 217; ++x) ink += state->buffers.Frame(x, y) == 192;
    EXPECT_GT(ink, 60) << title;
  }
}

}  // namespace
}  // namespace selv
