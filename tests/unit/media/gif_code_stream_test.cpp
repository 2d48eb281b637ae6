/*
 * Pins the exact bytes of the GIF compression in two ways: tiny inputs whose codes are worked out
 * by hand, and whole frames compared with what giflib's encoder makes of the same picture. The
 * hand-made cases drive the code stream directly through start, add and finish. The frame
 * comparison goes through the frame encoder, so it also covers the control block, the image
 * descriptor and the local palette that precede the pixel data.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "TestImage.h"
#include "media/output/GifAnimation.h"
#include "media/output/GifCodeStream.h"

namespace selv::media {
namespace {

using fixture::OwnedImage;
using fixture::PatternImage;

// The stream writes into the vector given to Start, so out must outlive codes' work and is
// complete after Finish, which has to flush the last partial byte and close the data.
std::vector<uint8_t> Codes(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  GifCodeStream codes;
  codes.Start(out);
  codes.Add(pixels);
  codes.Finish();
  return out;
}

// The expected bytes frame the codes with the minimum code size, 8, the block's length and a
// closing empty block. Five codes of 9 bits are 45 bits, which need 6 bytes.
TEST(GifCodeStreamTest, FourEqualPixelsByHand) {
  // Codes, 9 bits each: clear 256; 1 (the string "1 1" becomes 258); 258
  // ("1 1 1" becomes 259); the last 1; end 257. Lowest bit first, they fill
  // bits 8, 9, 19, 26, 27, 36 and 44: bytes 00 03 08 0C 10 10.
  const std::vector<uint8_t> expected = {8, 6, 0x00, 0x03, 0x08, 0x0C, 0x10, 0x10, 0};
  EXPECT_EQ(Codes({1, 1, 1, 1}), expected);
}

// With no repeated string to find, this covers the shortest stream with a pixel. Its 27 bits round
// up to the 4 bytes announced by the length.
TEST(GifCodeStreamTest, OnePixelByHand) {
  // Clear 256, the pixel 7, end 257: 27 bits, bytes 00 0F 04 04.
  const std::vector<uint8_t> expected = {8, 4, 0x00, 0x0F, 0x04, 0x04, 0};
  EXPECT_EQ(Codes({7}), expected);
}

// giflib's encoder on the same frame, as the animation's frames were made
// before: the same bytes, the codes growing and the table cleared alike.
std::vector<uint8_t> GiflibFrame(const OwnedImage& image, int32_t scale, int32_t delay) {
  std::vector<uint8_t> bytes;
  int code = 0;
  // giflib hands its output to the callback, which finds the vector through UserData. Returning
  // the full length reports that everything was taken.
  GifFileType* gif = EGifOpen(
      &bytes,
      [](GifFileType* g, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(g->UserData);
        out->insert(out->end(), data, data + length);
        return length;
      },
      &code);
  EXPECT_NE(gif, nullptr);
  // This must come before the screen descriptor, since that call also writes the file's signature.
  EGifSetGifVersion(gif, true);
  const int width = image.width * scale;
  const int height = image.height * scale;
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), GIF_OK);
  // Drops the file header and screen descriptor, so that what follows is the frame alone, as the
  // encoder under test returns it.
  bytes.clear();
  ColorMapObject* colours = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    colours->Colors[i] = GifColorType{image.palette[i].red, image.palette[i].green, image.palette[i].blue};
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType controlBytes[4];
  const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
  EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength), controlBytes),
            GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, colours), GIF_OK);
  std::vector<GifByteType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      line[static_cast<size_t>(x)] = image.indexes[static_cast<size_t>(y / scale * image.width + x / scale)];
    EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
  }
  // The copy is taken before closing because closing appends the file's trailer. The pixel data is
  // already complete: giflib flushes its codes with the last expected pixel.
  const std::vector<uint8_t> frame = bytes;
  int ignored = 0;
  EGifCloseFile(gif, &ignored);
  // giflib made its own copy of the colour map for the image, so this one is still ours to free.
  GifFreeMapObject(colours);
  return frame;
}

TEST(GifCodeStreamTest, FramesAreGiflibsBytes) {
  struct Case {
    const char* name;
    OwnedImage image;
    int32_t scale;
  };
  // The fixed seed makes the noise the same on every run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  OwnedImage noise = PatternImage(275, 116);
  // Every pixel new: the table fills and is cleared many times, at 12 bits.
  for (uint8_t& index : noise.indexes) index = static_cast<uint8_t>(random());
  OwnedImage few = PatternImage(275, 116);
  // Four colours in short runs: long strings, the codes growing slowly.
  for (uint8_t& index : few.indexes) index = static_cast<uint8_t>(random() % 4 * 60);
  OwnedImage flat = PatternImage(275, 116);
  for (uint8_t& index : flat.indexes) index = 9;
  const Case cases[] = {
      {"pattern", PatternImage(275, 116, 3), 1},
      {"noise", noise, 1},
      {"four colours", few, 1},
      {"one colour", flat, 1},
      {"pattern enlarged", PatternImage(40, 30, 5), 3},
      {"one pixel", PatternImage(1, 1, 200), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frame 1 at 25 ms lasts 2 cs where frame 0 lasts 3, so an encoder that ignored the frame
    // number would differ in the delay bytes.
    const int64_t frame = 1;
    const FrameRate rate = FrameRateForDelay(25);
    std::string error;
    auto encoder =
        GifFrameEncoder::Open(AnimationFormat{c.image.width, c.image.height, c.scale, rate}, error);
    ASSERT_TRUE(encoder) << error;
    std::vector<uint8_t> ours;
    ASSERT_TRUE(encoder->Encode(c.image.View(), frame, ours, error)) << error;
    const std::vector<uint8_t> theirs = GiflibFrame(c.image, c.scale, GifFrameDelay(frame, rate));
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
    // The encoder starts each frame afresh.
    std::vector<uint8_t> again;
    // The second call uses the same encoder, so string table entries or bits left from the first
    // would change the bytes.
    ASSERT_TRUE(encoder->Encode(c.image.View(), frame, again, error)) << error;
    EXPECT_TRUE(again == ours);
  }
}

}  // namespace
}  // namespace selv::media
