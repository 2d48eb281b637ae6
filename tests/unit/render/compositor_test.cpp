/*
 * Drives the display through whole composed frames and checks the pixels and flags that each one
 * leaves. The fixture starts a run and composes once; a test then sets options, flags or frame
 * pixels and composes again, so expectations count frames from that settled state. Changes to the
 * background options are followed by a refresh request, which Rebuild issues together with a
 * frame, while the strip height, its border and the trail move on with the frames themselves.
 */
#include <cstring>
#include <vector>

#include "RunFixture.h"
#include "render/Compositor.h"

namespace selv {
namespace {

class CompositorTest : public RunFixture {
 protected:
  void SetUp() override {
    Start();
    Compose();  // consume the start's palette and refresh requests
  }
  void Compose() { Display().Compose(); }
  uint8_t Bg(int x, int y) { return state->buffers.Background(x, y); }
  uint8_t Fr(int x, int y) { return state->buffers.Frame(x, y); }
  RunFlags& Flags() { return state->flags; }
  Settings& Options() { return state->settings; }
  // A rebuild costs a full frame, so the strip height and any trail also advance by one step.
  void Rebuild() {
    Flags().RefreshRequested = true;
    Compose();
  }
};

// From the shut height 2 each frame adds 2 up to 14, and on the way back each takes 1 down to 2.
// The last value of each list repeats to show that the height stops there.
TEST_F(CompositorTest, StripSlidesInByTwoAndOutByOne) {
  Flags().StripRequested = true;
  std::vector<int> heights;
  for (int i = 0; i < 7; ++i) {
    Compose();
    heights.push_back(Flags().StripHeight);
  }
  EXPECT_EQ(heights, (std::vector<int>{4, 6, 8, 10, 12, 14, 14}));
  Flags().StripRequested = false;
  heights.clear();
  for (int i = 0; i < 13; ++i) {
    Compose();
    heights.push_back(Flags().StripHeight);
  }
  EXPECT_EQ(heights, (std::vector<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 2}));
}

// Twelve frames take the strip from 14 to 2. The eleventh leaves it at 3 and must not close yet;
// the twelfth reaches 2 and closes within that same frame.
TEST_F(CompositorTest, ExitRunsWhenTheStripHasSlidAway) {
  Flags().StripHeight = 14;
  Flags().ExitRequested = true;
  for (int i = 1; i <= 11; ++i) {
    Compose();
    ASSERT_FALSE(Flags().Closing) << "frame " << i;
  }
  Compose();
  EXPECT_EQ(Flags().StripHeight, 2);
  EXPECT_TRUE(Flags().Closing);
  EXPECT_EQ(platform.TerminateCount(), 1);
}

TEST_F(CompositorTest, ExitWithTheStripShutRunsAtOnce) {
  Flags().ExitRequested = true;
  Compose();
  EXPECT_TRUE(Flags().Closing);
  // The background goes flat for the exit.
  EXPECT_EQ(Bg(100, 50), 128);
}

// The expected border is 8 times the strip height on the outer edge and 10 times on the inner one:
// height 2 gives 16 and 20, height 14 gives 112 and 140.
TEST_F(CompositorTest, BorderFollowsTheStrip) {
  Rebuild();
  EXPECT_EQ(Fr(0, 0), 16);
  EXPECT_EQ(Fr(1, 1), 20);
  EXPECT_EQ(Fr(1, 0), 16);
  EXPECT_EQ(Fr(274, 115), 16);
  EXPECT_EQ(Fr(273, 114), 20);
  EXPECT_EQ(Fr(2, 2), 128);
  Flags().StripHeight = 14;
  // Without this request the frame would slide the strip to 13.
  Flags().StripRequested = true;
  Compose();
  EXPECT_EQ(Fr(0, 0), 112);
  EXPECT_EQ(Fr(1, 1), 140);
  EXPECT_EQ(Fr(1, 0), 112);
}

// For bar value 2 the dots at rows 4, 16, 46 and 55 fit 64 + 0.9 (y - 1), with ties rounded to
// even: row 4 gives 2.7 and so 67, row 55 gives 48.6 and so 113.
TEST_F(CompositorTest, DottedBackgroundPixels) {
  struct Case {
    uint8_t bar;
    int x, y;
    uint8_t value;
  };
  const Case cases[] = {
      {0, 3, 3, 124},  {0, 271, 3, 124}, {0, 3, 111, 126}, {0, 137, 48, 128}, {0, 3, 2, 128},
      {0, 4, 4, 124},  {0, 136, 55, 46}, {0, 139, 58, 46}, {0, 137, 56, 128}, {1, 3, 3, 124},
      {2, 4, 4, 67},   {2, 271, 55, 113}, {2, 4, 112, 64}, {2, 5, 4, 128},    {2, 4, 16, 78},  {2, 4, 46, 104},  // 13.5 and 40.5 round to even
  };
  for (const Case& c : cases) {
    Options().AnalyserBackground = kBackgroundDotted;
    Options().AnalyserBar = static_cast<BarStyle>(c.bar);
    Rebuild();
    EXPECT_EQ(Bg(c.x, c.y), c.value) << "style " << int(c.bar) << " at " << c.x << "," << c.y;
  }
}

// A pixel above 136 loses 7 per frame; at 136 or below it returns to the background's 128 at once.
// So 137 still fades to 130, and 130 then becomes 128, not 123.
TEST_F(CompositorTest, TrailFadesBrightPixelsAndRestoresTheRest) {
  Options().Blur = true;
  state->buffers.Frame(100, 20) = 200;
  state->buffers.Frame(101, 20) = 136;
  std::vector<int> fade;
  for (int i = 0; i < 11; ++i) {
    Compose();
    fade.push_back(Fr(100, 20));
    if (i == 0) {
      EXPECT_EQ(Fr(101, 20), 128);
    }
  }
  EXPECT_EQ(fade, (std::vector<int>{193, 186, 179, 172, 165, 158, 151, 144, 137, 130, 128}));
}

TEST_F(CompositorTest, TrailLeavesTheBannerBox) {
  Options().Blur = true;
  state->buffers.Frame(218, 50) = 200;
  state->buffers.Frame(217, 50) = 200;
  state->buffers.Frame(57, 42) = 200;
  state->buffers.Frame(56, 42) = 200;
  Compose();
  EXPECT_EQ(Fr(218, 50), 193);
  EXPECT_EQ(Fr(217, 50), 200);
  EXPECT_EQ(Fr(57, 42), 200);
  EXPECT_EQ(Fr(56, 42), 193);
}

// While the strip is open every frame starts from the background under the
// trail rule, whatever the frame held; that start follows each change of
// the background: the strip's height, a new background, the exit.
TEST_F(CompositorTest, FramesThatRestartFromTheBackgroundFollowItsChanges) {
  Options().Blur = true;
  Options().AnalyserBar = kStyleWireframe;  // Wireframe: the dotted background differs from the flat one
  // Derives the wanted frame from the current background: values above 136 appear 7 lower, except
  // inside the box. Only the first three wrong pixels are reported.
  auto expectFadedStart = [&](const char* when) {
    int wrong = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const uint8_t bg = Bg(x, y);
        const bool box = x >= 57 && x <= 217 && y >= 42 && y <= 73;
        const uint8_t want = box || bg <= 136 ? bg : static_cast<uint8_t>(bg - 7);
        if (Fr(x, y) != want && wrong++ < 3) ADD_FAILURE() << when << ": pixel " << x << "," << y;
      }
    }
  };
  // A pixel carried over from this fill would show as 243, or as 250 in the box.
  auto compose = [&] {
    // What the last frame drew is not where the next one starts.
    std::memset(state->buffers.frame, 250, kFrameBytes);
    Compose();
  };
  Flags().StripRequested = true;
  // Six frames open the strip and two more hold it at 14, where the inner border of 140 fades to
  // 133.
  for (int i = 0; i < 8; ++i) {
    compose();
    expectFadedStart("sliding in");
  }
  ASSERT_EQ(Flags().StripHeight, 14);
  EXPECT_EQ(Bg(1, 50), 140) << "the inner border is bright enough to fade";
  compose();
  expectFadedStart("open");
  Options().AnalyserBackground = kBackgroundDotted;
  // Rebuild would compose without first filling the frame with 250.
  Flags().RefreshRequested = true;
  compose();
  expectFadedStart("a new background");
  compose();
  expectFadedStart("the new background standing");
  Flags().StripRequested = false;
  compose();
  expectFadedStart("sliding out");
  Flags().StripRequested = true;
  Flags().ExitRequested = true;
  compose();
  expectFadedStart("the exit");
}

TEST_F(CompositorTest, TrailOnlyInThe3DLayout) {
  Options().Blur = true;
  Options().Analyser = kLayoutOriginal;
  state->buffers.Frame(100, 20) = 200;
  Compose();
  EXPECT_EQ(Fr(100, 20), 128);
}

TEST_F(CompositorTest, SkinStyleTakesTheBackSkinPictureAndNoDots) {
  Options().AnalyserBar = kStyleSkin;
  Options().AnalyserBackground = kBackgroundDotted;
  for (int y = 0; y < 116; ++y) {
    std::memset(state->backSkinBitmap->Row(y), 77, 275);
    std::memset(state->skinBitmap->Row(y), 99, 275);
  }
  Rebuild();
  EXPECT_EQ(Bg(3, 3), 77);
  EXPECT_EQ(Bg(137, 48), 77);
  EXPECT_EQ(state->buffers.skin[FrameBuffers::Offset(50, 50)], 99);
  EXPECT_EQ(Bg(0, 0), 16);  // the border still frames it
}

TEST_F(CompositorTest, ShadedBackgroundHoldsTheDimmedAnalyser) {
  Options().AnalyserBackground = kBackgroundShaded;
  Options().AnalyserBar = kStyleLed;  // LED: step colours 16 T - 2 in the background
  Rebuild();
  EXPECT_EQ(Bg(121, 38), 14);   // slot 1, step 1
  EXPECT_EQ(Bg(114, 3), 126);   // slot 1, step 8
  EXPECT_EQ(Bg(137, 48), 128);  // the centre stays empty
  // The steps were painted into the background, yet the levels of all 32 bands must read 0
  // afterwards.
  for (int b = 1; b <= 32; ++b) EXPECT_EQ(state->bands.BandLevels[b], 0) << b;
}

// Entry 127 is entry 255 divided by 2.5 and rounded: 148 gives 59, 198 gives 79 and 229 gives 92.
// The frame that serves the request also clears its flag.
TEST_F(CompositorTest, PaletteRequestLoadsThePresetAndApplies) {
  Options().PalettePreset = 0;
  Options().Divisor = 2;
  Flags().PaletteRequested = true;
  Compose();
  EXPECT_FALSE(Flags().PaletteRequested);
  const PaletteEntry* colours = state->displayBitmap->ColourTable();
  EXPECT_EQ(colours[128], (PaletteEntry{8, 8, 8, 0}));
  EXPECT_EQ(colours[255], (PaletteEntry{148, 198, 229, 0}));
  EXPECT_EQ(colours[127], (PaletteEntry{59, 79, 92, 0}));
  EXPECT_EQ(state->shades.RowShade[3], 255);
}

}  // namespace
}  // namespace selv
