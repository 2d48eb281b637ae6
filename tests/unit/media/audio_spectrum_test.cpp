#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavFixture.h"
#include "media/input/AudioSpectrum.h"

namespace selv::media {
namespace {

using fixture::BinSine;
using fixture::WriteWav;

size_t PeakBin(const uint8_t (&bins)[kSpectrumBins]) {
  return static_cast<size_t>(std::max_element(std::begin(bins), std::end(bins)) - std::begin(bins));
}

bool AllZero(const SpectrumFrame& frame) { return frame == SpectrumFrame{}; }

TEST(SpectrumFrameCountTest, OneFramePerPeriodStartingAtTimeZero) {
  struct Case {
    int64_t samples;
    int32_t rate;
    int32_t delayMs;
    int64_t frames;
  };
  const Case cases[] = {
      {44100, 44100, 30, 34},                     // frames at 0, 30, ..., 990 ms
      {44100, 44100, 20, 50},                     // 980 ms is the last before the end at 1000 ms
      {44101, 44100, 20, 51},                     // one sample more reaches past 1000 ms
      {0, 44100, 30, 0},                          //
      {1, 8000, 50, 1},                           //
      {48000 * 60, 48000, 30, 2000},              //
      {int64_t{1} << 40, 1, 60000, 18325193797},  // a huge claim does not overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpectrumFrameCount(c.samples, c.rate, c.delayMs), c.frames)
        << c.samples << " samples at " << c.rate << " Hz, " << c.delayMs << " ms";
  }
}

TEST(SpectrumFrameCountTest, FrameEndsAtItsTime) {
  struct Case {
    int64_t frame;
    int32_t rate;
    int32_t delayMs;
    int64_t end;
  };
  const Case cases[] = {{0, 44100, 30, 0},
                        {1, 44100, 30, 1323},
                        {3, 48000, 25, 3600},
                        {7, 22050, 20, 3087},
                        {1, 44100, 25, 1102}};  // 1102.5 truncated
  for (const Case& c : cases) {
    EXPECT_EQ(SampleEndOfFrame(c.frame, c.rate, c.delayMs), c.end) << "frame " << c.frame;
  }
}

// A sine exactly on one analysis value at several rates and sample encodings: the peak lies in
// bin 2 * value + 1 with the height the 8-bit analysis gives an amplitude of 20 (5120 / 256).
TEST(AudioSpectrumTest, SinePeaksInItsBin) {
  struct Case {
    int32_t rate;
    int32_t value;
    int encoding;
  };
  const Case cases[] = {{44100, 20, SF_FORMAT_PCM_16},
                        {48000, 5, SF_FORMAT_PCM_16},
                        {22050, 100, SF_FORMAT_PCM_24},
                        {8000, 200, SF_FORMAT_FLOAT},
                        {44100, 60, SF_FORMAT_PCM_U8}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, value " + std::to_string(c.value));
    std::vector<int16_t> samples(static_cast<size_t>(c.rate));
    for (size_t n = 0; n < samples.size(); ++n) samples[n] = BinSine(c.value, c.rate, n, 5120.0);
    const auto file = dir.path / "sine.wav";
    ASSERT_TRUE(WriteWav(file, c.rate, 1, samples, {}, {}, c.encoding));
    std::string error;
    AudioInfo info;
    const auto frames = AnalyseAudioFile(file, 30, &info, error);
    ASSERT_TRUE(frames) << error;
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.channels, 1);
    ASSERT_GT(frames->size(), 10u);
    const SpectrumFrame& frame = (*frames)[10];
    const size_t peak = 2 * static_cast<size_t>(c.value) + 1;
    EXPECT_EQ(PeakBin(frame.bins[0]), peak);
    EXPECT_NEAR(frame.bins[0][peak], 160, 8);
    // Mono feeds both channels.
    EXPECT_TRUE(std::equal(std::begin(frame.bins[0]), std::end(frame.bins[0]), std::begin(frame.bins[1])));
  }
}

TEST(AudioSpectrumTest, FirstTwoChannelsFeedTheTwoSpectra) {
  // Channel c carries a sine on value kValues[c]; a third channel must not show anywhere. Its
  // value is odd, so no distortion product of the 8-bit analysis of the even ones lands on it.
  constexpr int32_t kValues[] = {20, 60, 77};
  constexpr int32_t kRate = 44100;
  TempDir dir;
  for (int32_t channels : {2, 3}) {
    SCOPED_TRACE(channels);
    std::vector<int16_t> samples(static_cast<size_t>(kRate) * channels);
    for (int64_t n = 0; n < kRate; ++n) {
      for (int32_t c = 0; c < channels; ++c)
        samples[n * channels + c] = BinSine(kValues[c], kRate, n, 5120.0);
    }
    const auto file = dir.path / "channels.wav";
    ASSERT_TRUE(WriteWav(file, kRate, channels, samples));
    std::string error;
    const auto frames = AnalyseAudioFile(file, 30, nullptr, error);
    ASSERT_TRUE(frames) << error;
    const SpectrumFrame& frame = (*frames)[20];
    EXPECT_EQ(PeakBin(frame.bins[0]), 41u);
    EXPECT_EQ(PeakBin(frame.bins[1]), 121u);
    EXPECT_EQ(frame.bins[0][155], 0);
    EXPECT_EQ(frame.bins[1][155], 0);
  }
}

TEST(AudioSpectrumTest, FrameUsesTheAudioUpToItsTime) {
  // One second of silence, then a sine. With 20 ms frames, frame 50 ends exactly at 1 s and
  // is silent; frame 51 ends 882 samples into the sine.
  constexpr int32_t kRate = 44100;
  TempDir dir;
  std::vector<int16_t> samples(2 * kRate, 0);
  for (size_t n = kRate; n < samples.size(); ++n) samples[n] = BinSine(30, kRate, n, 5120.0);
  const auto file = dir.path / "late.wav";
  ASSERT_TRUE(WriteWav(file, kRate, 1, samples));
  std::string error;
  const auto frames = AnalyseAudioFile(file, 20, nullptr, error);
  ASSERT_TRUE(frames) << error;
  ASSERT_EQ(frames->size(), 100u);
  for (size_t k = 0; k <= 50; ++k) EXPECT_TRUE(AllZero((*frames)[k])) << "frame " << k;
  EXPECT_EQ(PeakBin((*frames)[51].bins[0]), 61u);
}

TEST(AudioSpectrumTest, ReaderGivesFrameCountFramesThenStops) {
  constexpr int32_t kRate = 44100;
  TempDir dir;
  const auto file = dir.path / "short.wav";
  ASSERT_TRUE(WriteWav(file, kRate, 2, std::vector<int16_t>(2 * kRate, 0)));
  std::string error;
  auto reader = AudioSpectrumReader::Open(file, 30, error);
  ASSERT_TRUE(reader) << error;
  EXPECT_EQ(reader->Info().samples, kRate);
  ASSERT_EQ(reader->FrameCount(), 34);
  SpectrumFrame frame;
  for (int64_t k = 0; k < 34; ++k) ASSERT_TRUE(reader->Next(frame, error)) << "frame " << k << ": " << error;
  EXPECT_EQ(reader->FramesRead(), 34);
  EXPECT_FALSE(reader->Next(frame, error));
  EXPECT_NE(error.find("no spectrum frame after frame 34"), std::string::npos) << error;
}

TEST(AudioSpectrumTest, TagsComeFromTheFile) {
  TempDir dir;
  const std::vector<int16_t> samples(4410, 0);
  struct Case {
    std::string artist;
    std::string title;
  };
  const Case cases[] = {{"Some Artist", "Some Title"}, {"", "Only A Title"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const auto file = dir.path / "tagged.wav";
    ASSERT_TRUE(WriteWav(file, 44100, 1, samples, c.artist, c.title));
    std::string error;
    auto reader = AudioSpectrumReader::Open(file, 30, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Info().tags.artist, c.artist);
    EXPECT_EQ(reader->Info().tags.title, c.title);
  }
}

TEST(AudioSpectrumTest, UnreadableInputGivesAMessage) {
  TempDir dir;
  const auto text = dir.path / "notes.wav";
  std::ofstream(text) << "this is not audio, only text that claims a .wav name\n";
  const auto empty = dir.path / "empty.wav";
  std::ofstream{empty};
  const auto good = dir.path / "good.wav";
  ASSERT_TRUE(WriteWav(good, 44100, 1, std::vector<int16_t>(441, 0)));
  // A LIST chunk whose piece has a negative size: the audio library's walk
  // of it never ends, so the file is refused before the library opens it.
  const auto endlessList = dir.path / "endless-list.wav";
  std::ofstream(endlessList, std::ios::binary)
      .write("RIFF\xb0\x02\x00\x00WAVELIST\x2c\x00\x00\x00IN\x00\x01\xf7\xff\xff\xff", 28);
  struct Case {
    std::filesystem::path file;
    int32_t delayMs;
    const char* expected;
  };
  const Case cases[] = {
      {dir.path / "absent.wav", 30, "does not exist"},
      {dir.path, 30, "not a regular file"},
      {text, 30, "cannot read audio file"},
      {empty, 30, "cannot read audio file"},
      {endlessList, 30, "a LIST chunk runs past its end"},
      {good, 0, "frame period 0 ms"},
      {good, 60001, "frame period 60001 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string() + " " + std::to_string(c.delayMs));
    std::string error;
    EXPECT_FALSE(AudioSpectrumReader::Open(c.file, c.delayMs, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(AnalyseAudioFile(c.file, c.delayMs, nullptr, error));
    EXPECT_FALSE(error.empty());
  }
}

// A header that claims far more audio than the file holds: the analysis
// ends with the audio, having held no more frames than it read. (Sized by
// the claim, the frames of this file would take some 50 GB.)
TEST(AudioSpectrumTest, AClaimOfWeeksInAFewBytesFailsWhereTheAudioEnds) {
  TempDir dir;
  const auto file = dir.path / "claims.mp3";
  SF_INFO format{};
  format.samplerate = 8000;
  format.channels = 1;
  format.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &format);
  if (out == nullptr) GTEST_SKIP() << "the audio library writes no MPEG here";
  const std::vector<int16_t> samples(1152, 1000);
  ASSERT_EQ(sf_writef_short(out, samples.data(), 1152), 1152);
  ASSERT_EQ(sf_close(out), 0);

  // The encoder's "Xing" (or "Info") frame counts the MPEG frames after its flags.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  size_t tag = bytes.find("Xing");
  if (tag == std::string::npos) tag = bytes.find("Info");
  ASSERT_NE(tag, std::string::npos);
  ASSERT_LE(tag + 12, bytes.size());
  bytes.replace(tag + 8, 4, std::string("\x00\xff\xff\xff", 4));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  std::string error;
  const auto reader = AudioSpectrumReader::Open(file, 30, error);
  ASSERT_TRUE(reader) << error;
  EXPECT_GT(reader->Info().samples, int64_t{9'000'000'000});
  error.clear();
  EXPECT_FALSE(AnalyseAudioFile(file, 30, nullptr, error));
  EXPECT_NE(error.find("cannot read audio file"), std::string::npos) << error;
}

// A stereo mix of two sines, a click every 0.1 s and noise, so every frame's
// spectrum and the filter state at every sample are busy.
std::vector<int16_t> BusyStereo(int64_t frames, int32_t rate) {
  std::vector<int16_t> samples(static_cast<size_t>(2 * frames));
  uint32_t noise = 12345;
  for (int64_t n = 0; n < frames; ++n) {
    noise = noise * 1664525u + 1013904223u;
    const int32_t jitter = static_cast<int32_t>(noise >> 20) - 2048;
    const bool click = n % (rate / 10) < 40;
    samples[2 * n] = static_cast<int16_t>(BinSine(20, rate, n, 9000.0) + jitter + (click ? 12000 : 0));
    samples[2 * n + 1] = static_cast<int16_t>(BinSine(61, rate, n, 7000.0) - 2 * jitter);
  }
  return samples;
}

bool WriteAudio(const std::filesystem::path& file, int format, int32_t rate,
                const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / 2;
  const bool written = sf_writef_short(out, samples.data(), frames) == frames;
  return sf_close(out) == 0 && written;
}

// Analysed in segments on several threads, each segment from its own seek
// point, a file gives exactly the frames of one pass: at segment lengths of
// one frame, of odd counts, and longer than the file; with frames shorter
// than the analysis window (their segments' lead-ins overlap), of a
// fractional number of samples, and at a length that is no whole number of
// frames.
TEST(AudioSpectrumTest, SegmentedAnalysisGivesTheFramesOfOnePass) {
  struct Case {
    int format;
    int32_t rate;
    int64_t samples;
    int32_t delayMs;
    int64_t segmentFrames;
    int32_t threads;
  };
  constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  const Case cases[] = {
      {kWav, 44100, 3 * 44100 + 17, 20, 7, 4},   // 151 frames, the last one short of a period
      {kFlac, 44100, 3 * 44100 + 17, 20, 7, 4},  //
      {kFlac, 44100, 3 * 44100, 30, 13, 3},      // segment starts inside FLAC blocks
      {kFlac, 44100, 2 * 44100 + 5, 25, 1, 5},   // 1102.5 samples a frame, one frame a segment
      {kWav, 48000, 48000 + 1, 1, 50, 6},        // 48 samples a frame: lead-ins overlap
      {kFlac, 22050, 22050, 3, 29, 2},           //
      {kWav, 44100, 20000, 30, 1000, 4},         // shorter than one segment
      {kFlac, 44100, 20000, 30, 1000, 4},        //
      {kFlac, 44100, 1600, 20, 1, 3},            // the window of frame 1 reaches before the start
      {kFlac, 48000, 4800, 1, 5, 3},             // the first segments all start at sample 0
      {kFlac, 44100, 4 * 44100, 20, 0, 8},       // the default segment length
  };
  TempDir dir;
  for (const Case& c : cases) {
    const bool flac = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    SCOPED_TRACE(std::string(flac ? "FLAC " : "WAV ") + std::to_string(c.samples) + " samples at " +
                 std::to_string(c.rate) + " Hz, " + std::to_string(c.delayMs) + " ms, segments of " +
                 std::to_string(c.segmentFrames));
    const auto file = dir.path / (flac ? "busy.flac" : "busy.wav");
    ASSERT_TRUE(WriteAudio(file, c.format, c.rate, BusyStereo(c.samples, c.rate)));
    std::string error;
    const auto onePass = AnalyseAudioFile(file, c.delayMs, nullptr, error);
    ASSERT_TRUE(onePass) << error;
    ASSERT_EQ(static_cast<int64_t>(onePass->size()), SpectrumFrameCount(c.samples, c.rate, c.delayMs));
    const auto segmented =
        AnalyseAudioFile(file, c.delayMs, nullptr, error, ReadPlan{c.threads, c.segmentFrames});
    ASSERT_TRUE(segmented) << error;
    ASSERT_EQ(segmented->size(), onePass->size());
    size_t differing = 0;
    for (size_t k = 0; k < onePass->size(); ++k) {
      if ((*segmented)[k] != (*onePass)[k]) ++differing;
    }
    EXPECT_EQ(differing, 0u);
    // The mix is busy: frames differ from silence and from each other.
    EXPECT_FALSE(AllZero(onePass->back()));
    if (onePass->size() > 2) {
      EXPECT_NE((*onePass)[1], (*onePass)[2]);
    }
  }
}

// A FLAC file cut short of what its header says: the segmented read ends as
// one pass does, with the frames before the cut and the same message.
TEST(AudioSpectrumTest, SegmentedAnalysisOfACutFileFailsAsOnePassDoes) {
  TempDir dir;
  const auto file = dir.path / "cut.flac";
  ASSERT_TRUE(WriteAudio(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, BusyStereo(5 * 44100, 44100)));
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  auto frames = [&](const ReadPlan& plan, std::string& error) {
    std::vector<SpectrumFrame> got;
    auto reader = AudioSpectrumReader::Open(file, 20, error, plan);
    if (!reader) return got;
    SpectrumFrame frame;
    while (reader->Next(frame, error)) got.push_back(frame);
    return got;
  };
  std::string onePassError;
  const std::vector<SpectrumFrame> onePass = frames({}, onePassError);
  ASSERT_GT(onePass.size(), 20u) << onePassError;
  ASSERT_LT(onePass.size(), 250u);
  EXPECT_NE(onePassError.find("cannot read audio file"), std::string::npos) << onePassError;
  std::string segmentedError;
  const std::vector<SpectrumFrame> segmented = frames(ReadPlan{4, 9}, segmentedError);
  EXPECT_EQ(segmentedError, onePassError);
  EXPECT_TRUE(segmented == onePass) << segmented.size() << " frames against " << onePass.size();
}

}  // namespace
}  // namespace selv::media
