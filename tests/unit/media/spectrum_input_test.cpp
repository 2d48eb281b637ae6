// The spectra a run reads as it goes: the input's frames in order, then the
// input again or silence, and the audio's spectra written out whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FileContents.h"
#include "TempDir.h"
#include "WavFixture.h"
#include "media/input/SpectrumInput.h"

namespace selv::media {
namespace {

using selv::testing::Slurp;

// The leading 1 keeps the bytes above zero, so a numbered frame can't be mistaken for silence.
// With k up to 149 the largest value is 1 + 149 + 1 + 6 = 157, so nothing wraps and frames with
// different k differ in every bin.
SpectrumFrame Numbered(int k) {
  SpectrumFrame frame;
  for (size_t c = 0; c < kSpectrumChannels; ++c) {
    for (size_t i = 0; i < kSpectrumBins; ++i) frame.bins[c][i] = static_cast<uint8_t>(1 + k + c + i % 7);
  }
  return frame;
}

// Dumps the frames' memory directly instead of calling the library's writer, so these tests depend
// only on the reading side. A count of 0 leaves an empty file.
void WriteFrames(const std::filesystem::path& file, int count) {
  std::ofstream out(file, std::ios::binary);
  for (int k = 0; k < count; ++k) {
    const SpectrumFrame frame = Numbered(k);
    out.write(reinterpret_cast<const char*>(&frame), sizeof frame);
  }
}

TEST(SpectrumInput, RawFramesInOrderThenSilence) {
  TempDir dir;
  // More frames than are read ahead, so that the reader waits for the run.
  WriteFrames(dir.path / "in.spectrum", 150);
  std::string error;
  auto input = SpectrumInput::OpenSpectrumFile(dir.path / "in.spectrum", false, error);
  ASSERT_TRUE(input) << error;
  EXPECT_EQ(input->FrameCount(), 150);
  // Raw spectra carry no audio information, so callers must expect null here; the audio test below
  // gets a real pointer.
  EXPECT_EQ(input->Info(), nullptr);
  SpectrumFrame frame;
  for (int k = 0; k < 150; ++k) {
    ASSERT_TRUE(input->Next(frame, error)) << error;
    ASSERT_EQ(frame, Numbered(k)) << k;
  }
  // Running past the end is not a failure: Next keeps returning true and must overwrite the
  // caller's frame, which still holds number 149, with zeros.
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(input->Next(frame, error)) << error;
    EXPECT_EQ(frame, SpectrumFrame{});
  }
  EXPECT_TRUE(input->Finish(error)) << error;
}

TEST(SpectrumInput, LoopStartsTheRawInputOver) {
  TempDir dir;
  WriteFrames(dir.path / "in.spectrum", 5);
  std::string error;
  auto input = SpectrumInput::OpenSpectrumFile(dir.path / "in.spectrum", true, error);
  ASSERT_TRUE(input) << error;
  SpectrumFrame frame;
  // 23 calls make four full passes of 5 and three frames of a fifth, so k = 22 expects frame 22 %
  // 5 = 2.
  for (int k = 0; k < 23; ++k) {
    ASSERT_TRUE(input->Next(frame, error)) << error;
    ASSERT_EQ(frame, Numbered(k % 5)) << k;
  }
  // The run may stop in the middle of a pass.
  EXPECT_TRUE(input->Finish(error)) << error;
}

// With no frames there is nothing to start over, so looping must fall back to silence instead of
// searching for a first frame forever.
TEST(SpectrumInput, AnEmptyLoopedInputIsSilence) {
  TempDir dir;
  WriteFrames(dir.path / "in.spectrum", 0);
  std::string error;
  auto input = SpectrumInput::OpenSpectrumFile(dir.path / "in.spectrum", true, error);
  ASSERT_TRUE(input) << error;
  SpectrumFrame frame;
  ASSERT_TRUE(input->Next(frame, error)) << error;
  EXPECT_EQ(frame, SpectrumFrame{});
}

TEST(SpectrumInput, ABrokenRawFileIsRefusedBeforeAnyFrame) {
  TempDir dir;
  // One 1152-byte frame and a single stray byte. The size is checked on opening, so the run fails
  // before it has used the good frame.
  std::ofstream(dir.path / "odd.spectrum", std::ios::binary) << std::string(1153, 'x');
  std::string error;
  EXPECT_FALSE(SpectrumInput::OpenSpectrumFile(dir.path / "odd.spectrum", false, error));
  EXPECT_NE(error.find("1 bytes left over"), std::string::npos) << error;
  EXPECT_FALSE(SpectrumInput::OpenSpectrumFile(dir.path / "missing.spectrum", false, error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

// The audio's frames as the whole-file analysis makes them; the spectrum
// output holds every one of them even when the run took only a few, and
// exists only once the run has finished; read in one pass or in segments on
// several threads alike.
TEST(SpectrumInput, AudioFramesMatchTheWholeAnalysisAndAreAllWrittenOut) {
  TempDir dir;
  std::vector<int16_t> samples;
  // Three seconds of interleaved stereo. The right channel's tone moves up one step every 20000
  // samples, from 90 to 96, so frames from different times differ and a segment put in the wrong
  // place would show.
  for (int64_t n = 0; n < 44100 * 3; ++n) {
    samples.push_back(fixture::BinSine(40, 44100, n, 9000));
    samples.push_back(fixture::BinSine(90 + static_cast<int32_t>(n / 20000), 44100, n, 6000));
  }
  ASSERT_TRUE(fixture::WriteWav(dir.path / "song.wav", 44100, 2, samples, "Artist", "Title"));
  std::string error;
  // The reference result. The streaming reader gets the same file and the same second argument, so
  // its frames must be equal byte for byte.
  const auto whole = AnalyseAudioFile(dir.path / "song.wav", 30, nullptr, error);
  ASSERT_TRUE(whole) << error;
  ASSERT_GT(whole->size(), 64u);

  // The default plan and a segmented one must give identical frames; splitting the work may not
  // change the analysis at the seams.
  for (const ReadPlan& plan : {ReadPlan{}, ReadPlan{4, 5}}) {
    SCOPED_TRACE(plan.threads);
    // Removes the previous pass's output; otherwise the check that no file exists before Finish
    // would fail on the second plan.
    std::filesystem::remove(dir.path / "out.spectrum");
    auto input = SpectrumInput::OpenAudioFile(dir.path / "song.wav", 30, false, dir.path / "out.spectrum",
                                              error, plan);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(input->FrameCount(), static_cast<int64_t>(whole->size()));
    ASSERT_NE(input->Info(), nullptr);
    EXPECT_EQ(input->Info()->tags.title, "Title");
    SpectrumFrame frame;
    // Takes only ten of more than 64 frames, so Finish still has to get the rest into the output.
    for (size_t k = 0; k < 10; ++k) {
      ASSERT_TRUE(input->Next(frame, error)) << error;
      ASSERT_EQ(frame, (*whole)[k]) << k;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.spectrum"));
    // Finish is what makes the output appear under its final name, and its result has to be
    // checked because writing can fail here.
    ASSERT_TRUE(input->Finish(error)) << error;
    const std::string written = Slurp(dir.path / "out.spectrum");
    ASSERT_EQ(written.size(), whole->size() * kSpectrumFrameBytes);
    // The file is compared with the frames' memory as one block, which covers their order as well
    // as their contents.
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(whole->data()), written.size()));
  }
}

TEST(SpectrumInput, LoopStartsTheAudioOver) {
  TempDir dir;
  std::vector<int16_t> samples;
  for (int64_t n = 0; n < 22050; ++n) samples.push_back(fixture::BinSine(60, 22050, n, 8000));
  ASSERT_TRUE(fixture::WriteWav(dir.path / "short.wav", 22050, 1, samples));
  std::string error;
  const auto whole = AnalyseAudioFile(dir.path / "short.wav", 100, nullptr, error);
  ASSERT_TRUE(whole) << error;
  for (const ReadPlan& plan : {ReadPlan{}, ReadPlan{3, 2}}) {
    SCOPED_TRACE(plan.threads);
    // The empty path asks for no spectrum output; this test is only about looping.
    auto input = SpectrumInput::OpenAudioFile(dir.path / "short.wav", 100, true, {}, error, plan);
    ASSERT_TRUE(input) << error;
    SpectrumFrame frame;
    // Three full passes and two more frames cross the seam from last frame to first three times,
    // then stop inside a pass, where Finish must still succeed.
    for (size_t k = 0; k < 3 * whole->size() + 2; ++k) {
      ASSERT_TRUE(input->Next(frame, error)) << error;
      ASSERT_EQ(frame, (*whole)[k % whole->size()]) << k;
    }
    EXPECT_TRUE(input->Finish(error)) << error;
  }
}

}  // namespace
}  // namespace selv::media
