/*
 * Checks how frame delays round to a GIF's hundredths of a second, then drives the animation
 * writer through open, add frame and finish. The finished files are decoded with giflib, and their
 * size, pixels, palettes, delays and loop block are compared with the frames that went in. Each
 * animation test has a temporary folder of its own, so it can also check when the target file
 * appears and that an abandoned run leaves nothing behind. Refusals show as a false result
 * together with a message in the error string.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestImage.h"
#include "media/output/GifAnimation.h"

namespace selv::media {
namespace {

using fixture::OwnedImage;
using fixture::PatternImage;

// Lets a unique_ptr own giflib's handle, so an assertion that leaves a test early still closes it.
// A unique_ptr skips its deleter for null, so DGifCloseFile gets a real handle; its error code is
// dropped because the decoding is over by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Returns null when the file cannot be opened and also when decoding fails, so one ASSERT_TRUE
// covers both. DGifSlurp loads every frame into SavedImages, which lets the tests index frames
// freely; the images belong to the handle and go with it.
GifPtr ReadGif(const std::filesystem::path& file) {
  int error = 0;
  GifPtr gif(DGifOpenFileName(file.c_str(), &error));
  if (gif && DGifSlurp(gif.get()) != GIF_OK) gif.reset();
  return gif;
}

TEST(GifFrameDelayTest, CarriesTheRoundingRemainder) {
  struct Case {
    int32_t delayMs;
    std::vector<int32_t> delays;
  };
  // A delay is the gap between two rounded end times, not a rounded length. For 25 ms the ends
  // 2.5, 5, 7.5 and 10 round to 3, 5, 8 and 10, which gives 3, 2, 3, 2.
  const Case cases[] = {
      {30, {3, 3, 3, 3}},       {20, {2, 2, 2, 2}}, {25, {3, 2, 3, 2}},  // 2.5 cs each
      {33, {3, 4, 3, 3, 4, 3}},  // 3.3 cs each: ends at 3, 7, 10, 13, 17 (16.5 rounds up), 20
      {5, {1, 0, 1, 0}},         // half a centisecond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    for (size_t k = 0; k < c.delays.size(); ++k) {
      // The call takes the frame number and the rate and no running total, so the remainder has to
      // follow from k alone.
      EXPECT_EQ(GifFrameDelay(static_cast<int64_t>(k), FrameRateForDelay(c.delayMs)), c.delays[k])
          << "frame " << k;
    }
  }
}

// Rounding each frame alone would drift: 33 ms cut to 3 cs gives 3000 cs over 1000 frames instead
// of 3300. The tolerance of 1 leaves room for the final rounding but not for an error that grows.
TEST(GifFrameDelayTest, AverageRateIsExactOverALongRun) {
  for (int32_t delayMs : {20, 25, 30, 33, 47, 50}) {
    SCOPED_TRACE(delayMs);
    const FrameRate rate = FrameRateForDelay(delayMs);
    int64_t total = 0;
    for (int64_t k = 0; k < 1000; ++k) total += GifFrameDelay(k, rate);
    // 1000 frames of delayMs milliseconds are delayMs * 100 centiseconds, give or take the last
    // rounding.
    EXPECT_NEAR(total, delayMs * 100, 1);
  }
}

TEST(GifAnimationTest, FramesReadBackScaledWithTheirOwnPalettes) {
  TempDir dir;
  const auto file = dir.path / "clip.gif";
  constexpr int32_t kWidth = 11, kHeight = 7, kScale = 3;
  std::vector<OwnedImage> frames;
  for (uint8_t seed : {0, 40, 200}) frames.push_back(PatternImage(kWidth, kHeight, seed));
  // (10, 6) is the last pixel of the 11 x 7 frame. Index 255 gets a colour with three different
  // channels in this frame, so a swapped channel or a palette taken from a neighbouring frame
  // shows up in the corner check at the end.
  frames[1].At(10, 6) = 255;
  frames[1].palette[255] = PaletteEntry{1, 2, 3, 0};

  std::string error;
  auto writer =
      GifAnimationWriter::Open(file, AnimationFormat{kWidth, kHeight, kScale, FrameRateForDelay(25)}, error);
  ASSERT_TRUE(writer) << error;
  for (const OwnedImage& frame : frames) ASSERT_TRUE(writer->AddFrame(frame.View(), error)) << error;
  EXPECT_EQ(writer->FramesWritten(), 3);
  EXPECT_FALSE(std::filesystem::exists(file)) << "the file appears only when finished";
  ASSERT_TRUE(writer->Finish(error)) << error;

  GifPtr gif = ReadGif(file);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->SWidth, kWidth * kScale);
  EXPECT_EQ(gif->SHeight, kHeight * kScale);
  // There is no global colour table to fall back on, so each frame must bring its own 256 entries,
  // as checked in the loop.
  EXPECT_EQ(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->ImageCount, 3);
  const int32_t delays[] = {3, 2, 3};
  for (int32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const SavedImage& image = gif->SavedImages[f];
    EXPECT_EQ(image.ImageDesc.Width, kWidth * kScale);
    EXPECT_EQ(image.ImageDesc.Height, kHeight * kScale);
    ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
    ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, 256);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), f, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, delays[f]);
    // The pattern's indexes all stand for real colours; one marked transparent would let the
    // previous frame show through.
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    const OwnedImage& source = frames[static_cast<size_t>(f)];
    // Every output pixel is the source pixel it enlarges.
    for (int32_t y = 0; y < kHeight * kScale; ++y) {
      for (int32_t x = 0; x < kWidth * kScale; ++x) {
        // Integer division maps an output pixel to its source: at scale 3 the last one, (32, 20),
        // reads column 10 of row 6, index 6 * 11 + 10 = 76.
        const uint8_t expected = source.indexes[static_cast<size_t>(y / kScale) * kWidth + x / kScale];
        ASSERT_EQ(image.RasterBits[y * kWidth * kScale + x], expected) << x << ", " << y;
      }
    }
    // Colours at points: the local table is the frame's palette.
    for (int32_t i : {0, 1, 128, 255}) {
      const GifColorType colour = image.ImageDesc.ColorMap->Colors[i];
      EXPECT_EQ(colour.Red, source.palette[i].red) << i;
      EXPECT_EQ(colour.Green, source.palette[i].green) << i;
      EXPECT_EQ(colour.Blue, source.palette[i].blue) << i;
    }
  }
  const GifColorType corner = gif->SavedImages[1].ImageDesc.ColorMap->Colors[255];
  // The bottom right output pixel, 20 * 33 + 32 = 692 of 693, must still hold index 255 after
  // scaling.
  EXPECT_EQ(gif->SavedImages[1].RasterBits[(kHeight * kScale - 1) * kWidth * kScale + kWidth * kScale - 1],
            255);
  EXPECT_EQ((std::vector<int>{corner.Red, corner.Green, corner.Blue}), (std::vector<int>{1, 2, 3}));
}

TEST(GifAnimationTest, AnimationLoopsForEver) {
  TempDir dir;
  const auto file = dir.path / "loop.gif";
  std::string error;
  auto writer = GifAnimationWriter::Open(file, AnimationFormat{2, 2, 1, FrameRateForDelay(30)}, error);
  ASSERT_TRUE(writer) << error;
  ASSERT_TRUE(writer->AddFrame(PatternImage(2, 2).View(), error)) << error;
  ASSERT_TRUE(writer->Finish(error)) << error;

  GifPtr gif = ReadGif(file);
  ASSERT_TRUE(gif);
  ASSERT_GE(gif->ImageCount, 1);
  const SavedImage& first = gif->SavedImages[0];
  bool loops = false;
  // The loop request spans two neighbouring entries in giflib's list, the application name and
  // then its data, so the scan stops one short of the end to keep next in range.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
    // The length is compared first, so memcmp reads no further than the block's 11 bytes.
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
      // The data is a 1 followed by a 16-bit repeat count, low byte first; a count of zero means
      // repeat without end.
      loops = next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  EXPECT_TRUE(loops);
  // Extensions need the 89a version of the format.
  char signature[6] = {};
  std::FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(std::fread(signature, 1, 6, in), 6u);
  std::fclose(in);
  EXPECT_EQ(std::string(signature, 6), "GIF89a");
}

TEST(GifAnimationTest, BadFormatOrFrameIsRefused) {
  TempDir dir;
  std::string error;
  struct FormatCase {
    const char* name;
    AnimationFormat format;
  };
  // Each row breaks one thing. In "too large" it is the width: 275 * 300 = 82500 does not fit
  // GIF's 16-bit size field, while 116 * 300 = 34800 would.
  const FormatCase formats[] = {
      {"empty", {0, 10, 1, FrameRateForDelay(30)}},
      {"scale 0", {10, 10, 0, FrameRateForDelay(30)}},
      {"too large", {275, 116, 300, FrameRateForDelay(30)}},
      {"no rate", {10, 10, 1, FrameRate{0, 1}}},
  };
  for (const FormatCase& c : formats) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(GifAnimationWriter::Open(dir.path / "bad.gif", c.format, error));
    EXPECT_NE(error.find("bad.gif"), std::string::npos) << error;
  }
  EXPECT_FALSE(GifAnimationWriter::Open(dir.path / "absent" / "x.gif",
                                        AnimationFormat{2, 2, 1, FrameRateForDelay(30)}, error));
  EXPECT_FALSE(error.empty());

  const auto file = dir.path / "sized.gif";
  auto writer = GifAnimationWriter::Open(file, AnimationFormat{4, 4, 2, FrameRateForDelay(30)}, error);
  ASSERT_TRUE(writer) << error;
  // The writer stays in use after this refusal. The frame added next must be turned down for its
  // own width, 5 against 4, which the new message proves.
  EXPECT_FALSE(writer->Finish(error)) << "an animation needs a frame";
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;
  EXPECT_FALSE(writer->AddFrame(PatternImage(5, 4).View(), error));
  EXPECT_NE(error.find("frame is 5 x 4"), std::string::npos) << error;
  // Destroying the writer is what removes its unfinished output, so it has to happen before the
  // folder is inspected. The same check covers the refused opens above, which used this folder
  // too.
  writer.reset();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "an unfinished animation leaves no file";
}

}  // namespace
}  // namespace selv::media
