/*
 * Checks that spectrum frames survive being written and read back, and that the file is bare
 * frames with no header, 1152 bytes apiece. Some tests go through the writer and the reader
 * together; the layout and size tests build the bytes by hand, so an error shared by both sides
 * would still show. Failures are expected as an empty result plus a message in the error string.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "media/input/SpectrumFrames.h"

namespace selv::media {
namespace {

// Values wrap modulo 256. The offsets 31 and 7 shift the pattern by frame and channel, so swapped
// frames or channels compare unequal: bin 0 is 0 in frame 0, channel 0, but 38 in frame 1, channel
// 1.
std::vector<SpectrumFrame> NumberedFrames(size_t count) {
  std::vector<SpectrumFrame> frames(count);
  for (size_t f = 0; f < count; ++f) {
    for (size_t c = 0; c < kSpectrumChannels; ++c) {
      for (size_t bin = 0; bin < kSpectrumBins; ++bin) {
        frames[f].bins[c][bin] = static_cast<uint8_t>(f * 31 + c * 7 + bin);
      }
    }
  }
  return frames;
}

void WriteBytes(const std::filesystem::path& file, size_t count) {
  std::ofstream out(file, std::ios::binary);
  out << std::string(count, '\x05');
}

TEST(SpectrumFramesTest, RoundTripKeepsFramesInOrder) {
  TempDir dir;
  // Zero frames must give an empty file that reads back as a valid, empty list, not as an error.
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE(count);
    const auto file = dir.path / "frames.bin";
    const auto frames = NumberedFrames(count);
    std::string error;
    ASSERT_TRUE(WriteSpectrumFrames(file, frames, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(file), count * kSpectrumFrameBytes);
    const auto read = ReadSpectrumFrames(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, frames);
  }
}

TEST(SpectrumFramesTest, FileLayoutIsChannelZeroThenChannelOne) {
  TempDir dir;
  const auto file = dir.path / "frames.bin";
  std::string bytes(2 * kSpectrumFrameBytes, '\0');
  bytes[0] = 11;                                          // frame 0, channel 0, bin 0
  bytes[kSpectrumBins] = 22;                              // frame 0, channel 1, bin 0
  // The offset is 1152 + 576 + 575 = 2303, the last byte of the file.
  bytes[kSpectrumFrameBytes + kSpectrumBins + 575] = 33;  // frame 1, channel 1, bin 575
  // The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
  // read.
  std::ofstream(file, std::ios::binary) << bytes;
  std::string error;
  const auto frames = ReadSpectrumFrames(file, error);
  ASSERT_TRUE(frames) << error;
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_EQ((*frames)[0].bins[0][0], 11);
  EXPECT_EQ((*frames)[0].bins[1][0], 22);
  EXPECT_EQ((*frames)[1].bins[1][575], 33);
}

TEST(SpectrumFramesTest, SizeNotAWholeNumberOfFramesIsAnError) {
  TempDir dir;
  // The remainders are 1, 1151, 1 and 576; the last is a whole channel, which is still only half a
  // frame.
  for (size_t size :
       {size_t{1}, kSpectrumFrameBytes - 1, kSpectrumFrameBytes + 1, 3 * kSpectrumFrameBytes + 576}) {
    SCOPED_TRACE(size);
    const auto file = dir.path / "odd.bin";
    WriteBytes(file, size);
    std::string error;
    EXPECT_FALSE(ReadSpectrumFrames(file, error));
    EXPECT_NE(error.find("not a whole number of 1152-byte frames"), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(size % kSpectrumFrameBytes) + " bytes left over"), std::string::npos)
        << error;
  }
}

TEST(SpectrumFramesTest, MissingFileOrFolderIsAnError) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReadSpectrumFrames(dir.path / "absent.bin", error));
  EXPECT_NE(error.find("absent.bin"), std::string::npos) << error;
  // Cleared so that the check below sees only what the folder case reports.
  error.clear();
  EXPECT_FALSE(ReadSpectrumFrames(dir.path, error));
  EXPECT_FALSE(error.empty());
}

TEST(SpectrumFramesTest, UnwritableTargetLeavesNoFile) {
  TempDir dir;
  const auto frames = NumberedFrames(2);
  std::string error;
  EXPECT_FALSE(WriteSpectrumFrames(dir.path / "missing" / "frames.bin", frames, error));
  EXPECT_FALSE(error.empty());
  // The writer must not create the missing parent folder either.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

}  // namespace
}  // namespace selv::media
