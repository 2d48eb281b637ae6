#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "media/input/AudioSpectrum.h"
#include "media/input/DemoClip.h"

namespace selv::media {
namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::string bytes(std::filesystem::file_size(file), '\0');
  std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One band of an analyser: a range of bins of one spectrum channel and its divisor.
struct Band {
  int32_t first;
  int32_t last;
  double divisor;
};

// The two analyser layouts read the first 288 bins of a channel: 12 bands of uneven width, or
// 16 bands of 18 bins.
std::vector<Band> TwelveBands() {
  return {{0, 7, 24},     {8, 11, 24},    {12, 15, 24},   {16, 31, 24},   {32, 63, 32},   {64, 127, 64},
          {128, 167, 24}, {168, 191, 24}, {192, 215, 24}, {216, 239, 24}, {240, 263, 24}, {264, 287, 24}};
}

std::vector<Band> SixteenBands() {
  std::vector<Band> bands;
  for (int32_t k = 0; k < 16; ++k) bands.push_back({18 * k, 18 * k + 17, 18});
  return bands;
}

double BandValue(const SpectrumFrame& frame, size_t channel, const Band& band) {
  double sum = 0;
  for (int32_t bin = band.first; bin <= band.last; ++bin) sum += frame.bins[channel][bin];
  return sum / band.divisor;
}

// Level of a band value on the analysers' logarithmic scale: 40 units per doubling of the
// value, the "Normal" volume response of 90, 255 units mapped onto maxLevel levels.
int32_t Level(double value, int32_t maxLevel) {
  if (value <= 0) return 0;
  const double level = std::trunc((40.0 * std::log2(value) + 90.0) * maxLevel / 255.0);
  return static_cast<int32_t>(std::clamp(level, 0.0, static_cast<double>(maxLevel)));
}

// The clip is written once for the suite; every test reads it.
class DemoClipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    file = dir->path / "demo.wav";
    std::string error;
    written = WriteDemoClip(file, error);
    EXPECT_TRUE(written) << error;
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(written); }

  static inline TempDir* dir = nullptr;
  static inline std::filesystem::path file;
  static inline bool written = false;
};

TEST_F(DemoClipTest, IsA12SecondStereo16BitWavAt44100Hz) {
  SF_INFO info{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 12 * 44100);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // Loud but not clipped.
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) * 2);
  ASSERT_EQ(sf_readf_short(in, samples.data(), info.frames), info.frames);
  sf_close(in);
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_GT(std::max(-int{*low}, int{*high}), 20000);
  EXPECT_LT(std::max(-int{*low}, int{*high}), 32767);
}

TEST_F(DemoClipTest, SameBytesOnEveryRun) {
  const auto again = dir->path / "again.wav";
  std::string error;
  ASSERT_TRUE(WriteDemoClip(again, error)) << error;
  EXPECT_EQ(Bytes(file), Bytes(again));
}

TEST_F(DemoClipTest, CarriesItsTags) {
  std::string error;
  auto reader = AudioSpectrumReader::Open(file, 30, error);
  ASSERT_TRUE(reader) << error;
  EXPECT_EQ(HostCaptionFor(file, reader->Info().tags), "1. Selvarinth - Demo Groove - Winamp");
}

TEST_F(DemoClipTest, EveryBandOfBothLayoutsMovesInBothChannels) {
  std::string error;
  const auto frames = AnalyseAudioFile(file, 30, nullptr, error);
  ASSERT_TRUE(frames) << error;
  ASSERT_EQ(frames->size(), 400u);
  // A band moves when its level changes a good part of the layout's scale between its quieter
  // and its louder frames (the 10th and the 90th percentile over the clip).
  struct Layout {
    std::vector<Band> bands;
    int32_t maxLevel;
    int32_t minSwing;
  };
  for (const Layout& layout : {Layout{TwelveBands(), 8, 2}, Layout{SixteenBands(), 32, 5}}) {
    for (size_t channel = 0; channel < kSpectrumChannels; ++channel) {
      for (size_t b = 0; b < layout.bands.size(); ++b) {
        SCOPED_TRACE(std::to_string(layout.bands.size()) + " bands, channel " + std::to_string(channel) +
                     ", band " + std::to_string(b + 1));
        std::vector<int32_t> levels;
        for (size_t k = 1; k < frames->size(); ++k) {
          levels.push_back(Level(BandValue((*frames)[k], channel, layout.bands[b]), layout.maxLevel));
        }
        std::sort(levels.begin(), levels.end());
        const int32_t quieter = levels[levels.size() / 10];
        const int32_t louder = levels[levels.size() * 9 / 10];
        EXPECT_GE(louder - quieter, layout.minSwing) << quieter << " .. " << louder;
        EXPECT_GE(louder, layout.maxLevel / 4) << "loud enough to see";
      }
    }
  }
  // The sides differ.
  int32_t different = 0;
  for (const SpectrumFrame& frame : *frames) {
    different += !std::equal(std::begin(frame.bins[0]), std::end(frame.bins[0]), std::begin(frame.bins[1]));
  }
  EXPECT_GE(different, 300);
}

}  // namespace
}  // namespace selv::media
