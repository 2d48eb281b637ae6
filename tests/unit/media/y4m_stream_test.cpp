/*
 * Checks the path from palette pictures to an uncompressed YUV4MPEG2 stream: the colour
 * conversion, the header, the byte layout of the frames and the behaviour when a write fails. The
 * tests give the writer a FILE* that they own, then read back the bytes or the error text. Opening
 * a writer already emits the header, so a stream can fail before its first frame. After a failed
 * frame the writer refuses further ones, because readers find each frame by its fixed size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestImage.h"
#include "media/output/Y4mStream.h"

namespace selv::media {
namespace {

using fixture::OwnedImage;
using fixture::PatternImage;

// Collects what a writer puts into a FILE*.
class MemoryStream {
 public:
  // The stream keeps the addresses of data_ and size_ and updates both through them on a flush or
  // close.
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  // The order matters: fclose flushes into the buffer and may still move it, and only then does
  // the buffer belong to the caller, to be released with free.
  ~MemoryStream() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  // A copy would close the stream and free the buffer twice.
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  std::FILE* File() const { return file_; }
  // The flush is what brings data_ and size_ up to date. The stream stays open, so this can be
  // called between writes, and the explicit size keeps zero bytes in the picture data.
  std::string Contents() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  // Both must be declared before file_: members are initialised in declaration order, so these
  // defaults would otherwise overwrite what open_memstream had stored.
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

// Greys have no colour difference, so U and V stay at 128. Blue mirrors the red case: Y = 0.114 *
// 255 = 29.1 and U = 128 + 127.5 clamps to 255.
TEST(RgbToYuvTest, FullRangeBt601) {
  struct Case {
    PaletteEntry rgb;
    YuvSample yuv;
  };
  // Worked by hand: red gives Y = 0.299 * 255 = 76.2, U = 128 - 0.168736 * 255 = 85.0 and
  // V = 128 + 127.5, which clamps to 255.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 128, 128}},         {{255, 255, 255, 0}, {255, 128, 128}},
      {{128, 128, 128, 0}, {128, 128, 128}}, {{255, 0, 0, 0}, {76, 85, 255}},
      {{0, 255, 0, 0}, {150, 44, 21}},       {{0, 0, 255, 0}, {29, 255, 107}},
      {{10, 200, 90, 0}, {131, 105, 42}},
  };
  for (const Case& c : cases) {
    const YuvSample yuv = RgbToYuv(c.rgb);
    EXPECT_EQ(yuv, c.yuv) << int(c.rgb.red) << "," << int(c.rgb.green) << "," << int(c.rgb.blue) << " gives "
                          << int(yuv.y) << "," << int(yuv.u) << "," << int(yuv.v);
  }
}

// The rate is 1000 divided by the delay, reduced: 1000/30 becomes 100:3 and 1000/20 becomes 50:1.
// Width and height are multiplied by the scale, so 275 x 116 at scale 2 is 550 x 232.
TEST(Y4mStreamTest, HeaderCarriesScaledSizeRateAndColourSpace) {
  struct Case {
    AnimationFormat format;
    const char* header;
  };
  const Case cases[] = {
      {{275, 116, 1, FrameRateForDelay(30)}, "YUV4MPEG2 W275 H116 F100:3 Ip A1:1 C444 XCOLORRANGE=FULL\n"},
      {{275, 116, 2, FrameRateForDelay(20)}, "YUV4MPEG2 W550 H232 F50:1 Ip A1:1 C444 XCOLORRANGE=FULL\n"},
      {{3, 2, 4, FrameRateForDelay(50)}, "YUV4MPEG2 W12 H8 F20:1 Ip A1:1 C444 XCOLORRANGE=FULL\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Y4mHeader(c.format), c.header);
    MemoryStream stream;
    std::string error;
    // The returned writer is destroyed at the end of this statement, yet the stream is read and
    // closed later: the writer does not own the FILE*.
    ASSERT_TRUE(Y4mWriter::Open(stream.File(), c.format, error)) << error;
    EXPECT_EQ(stream.Contents(), c.header);
  }
}

TEST(Y4mStreamTest, FramesHoldThreeFullPlanesOfTheScaledPicture) {
  constexpr int32_t kWidth = 3, kHeight = 2, kScale = 2;
  // 6 x 4 = 24 bytes. With C444 the U and V planes are as large as the Y plane.
  constexpr size_t kPlane = kWidth * kScale * kHeight * kScale;
  OwnedImage first = PatternImage(kWidth, kHeight);
  first.palette[7] = PaletteEntry{255, 0, 0, 0};
  first.At(0, 0) = 7;
  first.palette[9] = PaletteEntry{255, 255, 255, 0};
  first.At(2, 1) = 9;
  // The second frame brings another palette: index 7 is now blue.
  OwnedImage second = first;
  second.palette[7] = PaletteEntry{0, 0, 255, 0};

  MemoryStream stream;
  std::string error;
  auto writer =
      Y4mWriter::Open(stream.File(), AnimationFormat{kWidth, kHeight, kScale, FrameRateForDelay(30)}, error);
  ASSERT_TRUE(writer) << error;
  ASSERT_TRUE(writer->WriteFrame(first.View(), error)) << error;
  ASSERT_TRUE(writer->WriteFrame(second.View(), error)) << error;
  EXPECT_EQ(writer->FramesWritten(), 2);

  const std::string data = stream.Contents();
  const std::string header = "YUV4MPEG2 W6 H4 F100:3 Ip A1:1 C444 XCOLORRANGE=FULL\n";
  // The 6 bytes are the marker "FRAME\n"; with three planes of 24 a frame takes 78 bytes.
  const size_t frameBytes = 6 + 3 * kPlane;
  // This has to stop the test on failure, since the offsets below index into the data without a
  // further check.
  ASSERT_EQ(data.size(), header.size() + 2 * frameBytes);
  EXPECT_EQ(data.substr(0, header.size()), header);

  struct Point {
    int32_t x, y;  // in the scaled picture
    size_t frame;
    YuvSample yuv;
  };
  const Point points[] = {
      {0, 0, 0, {76, 85, 255}},   {1, 1, 0, {76, 85, 255}},    // red index 7, enlarged to 2 x 2
      {4, 2, 0, {255, 128, 128}}, {5, 3, 0, {255, 128, 128}},  // white index 9 at (2, 1)
      {0, 0, 1, {29, 255, 107}},  {1, 0, 1, {29, 255, 107}},   // the second palette's blue
      {5, 3, 1, {255, 128, 128}},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + " of frame " + std::to_string(p.frame));
    const size_t start = header.size() + p.frame * frameBytes;
    ASSERT_EQ(data.substr(start, 6), "FRAME\n");
    // Rows follow each other without padding. Point (4, 2) lies 2 * 6 + 4 = 16 bytes into the Y
    // plane, and its U and V lie 24 and 48 bytes further on.
    const size_t offset = start + 6 + static_cast<size_t>(p.y) * kWidth * kScale + p.x;
    // Where char is signed, a stored 255 would read as -1 without the cast.
    EXPECT_EQ(static_cast<uint8_t>(data[offset]), p.yuv.y);
    EXPECT_EQ(static_cast<uint8_t>(data[offset + kPlane]), p.yuv.u);
    EXPECT_EQ(static_cast<uint8_t>(data[offset + 2 * kPlane]), p.yuv.v);
  }
  // A pixel of the pattern: its colour is palette entry (x * 7 + y * 13) of the first frame.
  const size_t pixel = header.size() + 6 + 2 * kWidth * kScale + 2;  // scaled (2, 2) = source (1, 1)
  EXPECT_EQ(static_cast<uint8_t>(data[pixel]), RgbToYuv(first.palette[20]).y);
}

TEST(Y4mStreamTest, MismatchAndFailedWritesGiveAMessage) {
  MemoryStream stream;
  std::string error;
  EXPECT_FALSE(Y4mWriter::Open(nullptr, AnimationFormat{2, 2, 1, FrameRateForDelay(30)}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Y4mWriter::Open(stream.File(), AnimationFormat{2, 2, 0, FrameRateForDelay(30)}, error));
  EXPECT_NE(error.find("scale 0"), std::string::npos) << error;

  auto writer = Y4mWriter::Open(stream.File(), AnimationFormat{2, 2, 1, FrameRateForDelay(30)}, error);
  ASSERT_TRUE(writer) << error;
  // A picture of another size is refused without being counted.
  EXPECT_FALSE(writer->WriteFrame(PatternImage(3, 2).View(), error));
  EXPECT_NE(error.find("frame is 3 x 2"), std::string::npos) << error;
  EXPECT_EQ(writer->FramesWritten(), 0);

  // A device that is always full, unbuffered so the first write fails.
  std::FILE* full = std::fopen("/dev/full", "w");
  // The skip leaves the test here; the checks above have already run.
  if (!full) GTEST_SKIP() << "no /dev/full here";
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_FALSE(Y4mWriter::Open(full, AnimationFormat{2, 2, 1, FrameRateForDelay(30)}, error));
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  std::fclose(full);
}

// A stream that takes `room` bytes and then fails every write.
struct LimitedSink {
  size_t room;
  // The cookie is the address handed to fopencookie, so the sink must outlive the stream. A
  // request larger than the room is taken in part, and the next one fails.
  static ssize_t Write(void* cookie, const char*, size_t size) {
    auto* sink = static_cast<LimitedSink*>(cookie);
    if (sink->room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const size_t taken = std::min(size, sink->room);
    sink->room -= taken;
    return static_cast<ssize_t>(taken);
  }
};

TEST(Y4mStreamTest, FrameCutShortStopsTheStream) {
  // The header takes 53 bytes, which leaves 47 of the 198 that an 8 x 8 frame needs: opening
  // succeeds and the first frame breaks off midway.
  LimitedSink sink{100};
  cookie_io_functions_t functions{};
  functions.write = &LimitedSink::Write;
  std::FILE* out = fopencookie(&sink, "w", functions);
  ASSERT_NE(out, nullptr);
  // With buffering the failure could surface only at a later flush, after WriteFrame had returned.
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::string error;
  auto writer = Y4mWriter::Open(out, AnimationFormat{8, 8, 1, FrameRateForDelay(30)}, error);
  ASSERT_TRUE(writer) << error;
  const OwnedImage image = PatternImage(8, 8);
  EXPECT_FALSE(writer->WriteFrame(image.View(), error));
  EXPECT_NE(error.find("frame 0"), std::string::npos) << error;
  sink.room = 1 << 20;  // even with room again, the stream is out of step
  EXPECT_FALSE(writer->WriteFrame(image.View(), error));
  EXPECT_NE(error.find("an earlier write failed"), std::string::npos) << error;
  EXPECT_EQ(writer->FramesWritten(), 0);
  std::fclose(out);
}

}  // namespace
}  // namespace selv::media
