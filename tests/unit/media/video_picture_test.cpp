#include <gtest/gtest.h>

#include "media/output/VideoPicture.h"
#include "tests/unit/media/TestImage.h"

namespace selv::media {
namespace {

using fixture::OwnedImage;

constexpr PaletteEntry kRed{255, 0, 0, 0};
constexpr PaletteEntry kGreen{0, 255, 0, 0};
constexpr PaletteEntry kBlue{0, 0, 255, 0};
constexpr PaletteEntry kWhite{255, 255, 255, 0};
constexpr PaletteEntry kBlack{0, 0, 0, 0};
constexpr PaletteEntry kGrey{128, 128, 128, 0};

// Y = 16 + 219 Ey, U = 128 + 224 (B - Ey) / 1.8556, V = 128 + 224 (R - Ey) / 1.5748, worked out by hand:
// red: Ey = 0.2126, so Y = 62.56, U = 102.34, V = 240; green: Ey = 0.7152, Y = 172.63, U = 41.66,
// V = 26.27; blue: Ey = 0.0722, Y = 31.81, U = 240, V = 117.73.
TEST(VideoPicture, PaletteColoursInLimitedRangeBt709) {
  const struct {
    PaletteEntry colour;
    VideoYuv yuv;
  } cases[] = {
      {kBlack, {16, 128, 128}}, {kWhite, {235, 128, 128}}, {kRed, {63, 102, 240}},
      {kGreen, {173, 42, 26}},  {kBlue, {32, 240, 118}},   {kGrey, {126, 128, 128}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bt709Limited(c.colour), c.yuv)
        << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
  }
}

TEST(VideoPicture, LayoutsPadToEvenSidesAndCentreOnTheCanvasOnEvenPixels) {
  const struct {
    int32_t scale;
    bool scaleGiven;
    std::optional<Canvas> canvas;
    PictureKind kind;
    VideoLayout expected;  // width, height, scale, left, top
  } cases[] = {
      {1, false, std::nullopt, PictureKind::kYuv420, {275, 116, 276, 116, 1, 0, 0}},
      {3, true, std::nullopt, PictureKind::kYuv420, {275, 116, 826, 348, 3, 0, 0}},
      {1, false, std::nullopt, PictureKind::kBgr24, {275, 116, 275, 116, 1, 0, 0}},
      {3, true, std::nullopt, PictureKind::kBgr24, {275, 116, 825, 348, 3, 0, 0}},
      // 1920 / 275 = 6, 1080 / 116 = 9: scale 6, 1650 x 696, left (1920 - 1650) / 2 = 135 kept even.
      {1, false, Canvas{1920, 1080}, PictureKind::kYuv420, {275, 116, 1920, 1080, 6, 134, 192}},
      {4, true, Canvas{1920, 1080}, PictureKind::kYuv420, {275, 116, 1920, 1080, 4, 410, 308}},
      // An odd canvas is padded on the right and at the bottom.
      {1, false, Canvas{1921, 1081}, PictureKind::kYuv420, {275, 116, 1922, 1082, 6, 134, 192}},
      {1, false, Canvas{1280, 720}, PictureKind::kBgr24, {275, 116, 1280, 720, 4, 90, 128}},
      {1, false, Canvas{1281, 721}, PictureKind::kBgr24, {275, 116, 1281, 721, 4, 90, 128}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto layout =
        LayoutVideo(AnimationFormat{275, 116, c.scale, {100, 3}}, c.canvas, c.scaleGiven, c.kind, error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->width, c.expected.width);
    EXPECT_EQ(layout->height, c.expected.height);
    EXPECT_EQ(layout->scale, c.expected.scale);
    EXPECT_EQ(layout->left, c.expected.left);
    EXPECT_EQ(layout->top, c.expected.top);
    EXPECT_EQ(layout->kind, c.kind);
  }
}

TEST(VideoPicture, AFrameThatDoesNotFitItsCanvasIsRefused) {
  const struct {
    int32_t scale;
    bool scaleGiven;
    Canvas canvas;
    const char* message;
  } cases[] = {
      {1, false, {200, 100}, "the 275x116 frame does not fit the 200x100 canvas"},
      {7, true, {1920, 1080}, "the 1925x812 frame does not fit the 1920x1080 canvas"},
      {1, false, {0, 1080}, "a canvas of 0x1080 is not between 1x1 and 8192x8192"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(LayoutVideo(AnimationFormat{275, 116, c.scale, {50, 1}}, c.canvas, c.scaleGiven,
                             PictureKind::kYuv420, error));
    EXPECT_EQ(error, c.message);
  }
}

// A 3 x 2 frame of indexes 1 2 3 / 4 5 6, in colours whose YUV is known.
OwnedImage SixColours() {
  OwnedImage image{3, 2, {1, 2, 3, 4, 5, 6}, {}};
  image.palette[1] = kRed;
  image.palette[2] = kGreen;
  image.palette[3] = kBlue;
  image.palette[4] = kWhite;
  image.palette[5] = kBlack;
  image.palette[6] = kGrey;
  return image;
}

std::vector<uint8_t> Convert(const OwnedImage& image, const VideoLayout& layout) {
  VideoPictureConverter converter(layout);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(converter.Convert(image.View(), out, error)) << error;
  EXPECT_EQ(out.size(), layout.PictureBytes());
  return out;
}

VideoLayout Layout(int32_t scale, std::optional<Canvas> canvas, PictureKind kind) {
  std::string error;
  const auto layout =
      LayoutVideo(AnimationFormat{3, 2, scale, {50, 1}}, canvas, canvas && scale > 1, kind, error);
  EXPECT_TRUE(layout) << error;
  return layout.value_or(VideoLayout{});
}

// At scale 2 each source pixel is one whole chroma block: the picture's
// chroma planes are the frame's own colours, one sample a pixel.
TEST(VideoPicture, AtAnEvenScaleEachPixelIsWholeChromaBlocks) {
  const OwnedImage image = SixColours();
  const VideoLayout layout = Layout(2, std::nullopt, PictureKind::kYuv420);
  ASSERT_EQ(layout.width, 6);
  ASSERT_EQ(layout.height, 4);
  const std::vector<uint8_t> p = Convert(image, layout);
  const std::vector<uint8_t> y(p.begin(), p.begin() + 24);
  const std::vector<uint8_t> u(p.begin() + 24, p.begin() + 30);
  const std::vector<uint8_t> v(p.begin() + 30, p.end());
  EXPECT_EQ(y, (std::vector<uint8_t>{63,  63,  173, 173, 32,  32,  //
                                     63,  63,  173, 173, 32,  32,  //
                                     235, 235, 16,  16,  126, 126, 235, 235, 16, 16, 126, 126}));
  EXPECT_EQ(u, (std::vector<uint8_t>{102, 42, 240, 128, 128, 128}));
  EXPECT_EQ(v, (std::vector<uint8_t>{240, 26, 118, 128, 128, 128}));
}

// At scale 1 the 3 x 2 frame is padded to 4 x 2 with its top-left pixel's
// colour (red); a block across colours takes the mean of its four.
TEST(VideoPicture, AtAnOddScaleABlockAcrossAnEdgeTakesTheMean) {
  const std::vector<uint8_t> p = Convert(SixColours(), Layout(1, std::nullopt, PictureKind::kYuv420));
  ASSERT_EQ(p.size(), 8u + 2u + 2u);
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 8),
            (std::vector<uint8_t>{63, 173, 32, 63, 235, 16, 126, 63}));
  // U: (102 + 42 + 128 + 128 + 2) / 4 = 100, (240 + 102 + 128 + 102 + 2) / 4 = 143;
  // V: (240 + 26 + 128 + 128 + 2) / 4 = 131, (118 + 240 + 128 + 240 + 2) / 4 = 182.
  EXPECT_EQ(p[8], 100);
  EXPECT_EQ(p[9], 143);
  EXPECT_EQ(p[10], 131);
  EXPECT_EQ(p[11], 182);
}

// On a 10 x 6 canvas the 3 x 2 frame at scale 2 (6 x 4) lies at (2, 1), kept
// on even pixels at (2, 0); around it, the canvas has the border's colour.
TEST(VideoPicture, TheCanvasAroundTheFrameHasTheBordersColour) {
  const VideoLayout layout = Layout(2, Canvas{10, 6}, PictureKind::kYuv420);
  ASSERT_EQ(layout.left, 2);
  ASSERT_EQ(layout.top, 0);
  const std::vector<uint8_t> p = Convert(SixColours(), layout);
  const auto luma = [&](int x, int y) { return p[static_cast<size_t>(y * 10 + x)]; };
  EXPECT_EQ(luma(0, 0), 63);  // border: red, the frame's top-left colour
  EXPECT_EQ(luma(9, 5), 63);
  EXPECT_EQ(luma(2, 0), 63);  // the frame's red pixel
  EXPECT_EQ(luma(4, 1), 173);
  EXPECT_EQ(luma(7, 3), 126);
  EXPECT_EQ(luma(8, 3), 63);  // right of the frame
  EXPECT_EQ(luma(3, 4), 63);  // below it
  const size_t u = 60;
  EXPECT_EQ(p[u + 0], 102);       // border block
  EXPECT_EQ(p[u + 2], 42);        // green pixel's block
  EXPECT_EQ(p[u + 5 + 3], 128);   // grey
  EXPECT_EQ(p[u + 10 + 1], 102);  // border row below the frame
}

TEST(VideoPicture, TheLosslessPictureHoldsThePalettesColoursExactly) {
  const VideoLayout layout = Layout(2, std::nullopt, PictureKind::kBgr24);
  ASSERT_EQ(layout.width, 6);
  const std::vector<uint8_t> p = Convert(SixColours(), layout);
  const auto pixel = [&](int x, int y) {
    const size_t at = 3 * static_cast<size_t>(y * 6 + x);
    return std::vector<uint8_t>{p[at], p[at + 1], p[at + 2]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(pixel(3, 1), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(pixel(5, 0), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(pixel(1, 3), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(pixel(4, 2), (std::vector<uint8_t>{128, 128, 128}));
}

TEST(VideoPicture, ANewPaletteIsTakenUpAndAFrameOfAnotherSizeRefused) {
  const VideoLayout layout = Layout(1, std::nullopt, PictureKind::kBgr24);
  VideoPictureConverter converter(layout);
  OwnedImage image = SixColours();
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(converter.Convert(image.View(), out, error)) << error;
  EXPECT_EQ(out[2], 255);
  image.palette[1] = kBlue;
  ASSERT_TRUE(converter.Convert(image.View(), out, error)) << error;
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[2], 0);
  const OwnedImage wide{4, 2, std::vector<uint8_t>(8, 1), {}};
  EXPECT_FALSE(converter.Convert(wide.View(), out, error));
  EXPECT_EQ(error, "a 4x2 frame in a video of 3x2 frames");
}

}  // namespace
}  // namespace selv::media
