// The renderer's music videos, read back with FFmpeg's libraries as a player
// reads them: the codecs and the container, the pictures against the PNG
// frames of the same run, the sound against the song, the sound's timing
// against the pictures, and the files a failed run leaves.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileContents.h"
#include "TempDir.h"
#include "media/output/MusicVideo.h"
#include "media/output/VideoPicture.h"
#include "tests/unit/media/VideoFile.h"
#include "tools/render/RenderOptions.h"

namespace selv::render {
namespace {

using testing::Png;
using testing::ReadPng;
using testing::ReadVideoFile;
using testing::Slurp;
using testing::VideoFile;

// Writes 16-bit samples of one channel as FLAC (or WAV) in stretches, so a long file takes
// little memory; sample n is sample(n). Tags as given.
template <typename Sample>
bool WriteSound(const std::filesystem::path& file, int format, int32_t rate, int64_t samples, Sample sample,
                const std::string& artist = {}, const std::string& title = {}) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  if (!artist.empty()) sf_set_string(out, SF_STR_ARTIST, artist.c_str());
  if (!title.empty()) sf_set_string(out, SF_STR_TITLE, title.c_str());
  std::vector<int16_t> chunk(65536);
  bool ok = true;
  for (int64_t at = 0; at < samples && ok; at += static_cast<int64_t>(chunk.size())) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), samples - at);
    for (int64_t i = 0; i < n; ++i) chunk[static_cast<size_t>(i)] = sample(at + i);
    ok = sf_write_short(out, chunk.data(), n) == n;
  }
  return sf_close(out) == 0 && ok;
}

// Silence with a loud 1 kHz burst of 40 ms at each of the given seconds.
auto Clicks(int32_t rate, std::vector<double> seconds) {
  return [rate, seconds](int64_t n) -> int16_t {
    for (double s : seconds) {
      const int64_t start = static_cast<int64_t>(std::llround(s * rate));
      if (n >= start && n < start + rate / 25) {
        return static_cast<int16_t>(
            std::lround(20000.0 * std::sin(2.0 * M_PI * 1000.0 * (n - start) / rate)));
      }
    }
    return 0;
  };
}

// A song that sweeps through the bands, so every frame differs.
auto Sweep(int32_t rate) {
  return [rate](int64_t n) -> int16_t {
    const double t = static_cast<double>(n) / rate;
    return static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * (200.0 * t + 400.0 * t * t))));
  };
}

class RenderVideo : public ::testing::Test {
 protected:
  int Run(const std::string& args) {
    const std::string command = std::string(SELV_RENDER_BIN) + " --plugin-dir " + P("cfg").string() + " " +
                                args + " 2>" + P("stderr.txt").string() + " >/dev/null";
    const int status = std::system(command.c_str());
    stderrText = Slurp(P("stderr.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path P(const std::string& name) const { return dir.path / name; }
  // The files in the test's folder, the temporary ones included.
  std::vector<std::string> Files(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
  std::string stderrText;
};

// Frame periods of the plug-in's default update speed: 30 ms.
constexpr double kPeriod = 0.030;

TEST(RenderOptions, MusicVideoCommandLines) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--audio", "a.flac", "--video", "v.avi"},
       "--video wants a file ending in .mp4, .mov, .mkv or .webm, or - for a Y4M stream on stdout, not "
       "'v.avi'"},
      {{"--audio", "a.flac", "--video", "v"},
       "--video wants a file ending in .mp4, .mov, .mkv or .webm, or - for a Y4M stream on stdout, not 'v'"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--lossless"},
       "--lossless writes .mkv: give --video FILE.mkv"},
      {{"--audio", "a.flac", "--video", "v.mkv", "--lossless", "--quality", "3"},
       "--quality has no meaning with --lossless"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--quality", "52"},
       "--quality for .mp4 is from 0 to 51, not 52"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--quality", "x"},
       "--quality wants a whole number from 0 to 63, not 'x'"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--preset", "placebo"},
       "--preset wants one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, "
       "not 'placebo'"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--canvas", "1920"},
       "--canvas wants WIDTHxHEIGHT, each side from 1 to 8192, not '1920'"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--canvas", "0x10"},
       "--canvas wants WIDTHxHEIGHT, each side from 1 to 8192, not '0x10'"},
      {{"--audio", "a.flac", "--video", "-", "--canvas", "640x480"},
       "--sound, --canvas, --quality, --preset and --lossless go with --video FILE"},
      {{"--audio", "a.flac", "--gif", "a.gif", "--quality", "20"},
       "--sound, --canvas, --quality, --preset and --lossless go with --video FILE"},
      {{"--audio", "a.flac", "--video", "v.mp4", "--sound", "b.flac"},
       "--sound gives a --spectrum run its sound; an --audio run has the audio's own"},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(ParseRenderOptions(c.args, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  const auto o = ParseRenderOptions({"--spectrum", "s", "--sound", "b.flac", "--video", "Clip.WebM",
                                     "--quality", "63", "--preset", "veryslow", "--canvas", "1920x1080"},
                                    error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->coding.container, media::VideoContainer::kWebm);
  EXPECT_EQ(o->coding.quality, 63);
  EXPECT_EQ(o->coding.preset, "veryslow");
  EXPECT_EQ(o->canvas->width, 1920);
  EXPECT_EQ(o->canvas->height, 1080);
  EXPECT_EQ(o->sound, "b.flac");
  EXPECT_FALSE(o->video);  // not the Y4M stream
  const auto y4m = ParseRenderOptions({"--spectrum", "s", "--video", "-"}, error);
  ASSERT_TRUE(y4m) << error;
  EXPECT_TRUE(y4m->video);
  EXPECT_TRUE(y4m->videoFile.empty());
}

// Every container with the codecs a player expects of it, the plug-in's
// frame rate as an exact fraction, one picture a frame, and the sound.
TEST_F(RenderVideo, EachContainerHasTheCodecsPlayersExpect) {
  ASSERT_TRUE(WriteSound(P("song.flac"), SF_FORMAT_FLAC, 44100, 44100, Sweep(44100)));
  const struct {
    const char* file;
    const char* video;
    const char* pixels;
    const char* audio;
    int sampleRate;
  } cases[] = {
      {"v.mp4", "h264", "yuv420p", "aac", 44100},
      {"v.mov", "h264", "yuv420p", "aac", 44100},
      {"v.mkv", "h264", "yuv420p", "flac", 44100},
      {"v.webm", "vp9", "yuv420p", "opus", 48000},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run("--audio " + P("song.flac").string() + " --scale 2 --video " + P(c.file).string()), 0)
        << stderrText;
    EXPECT_EQ(stderrText, "") << c.file;
    const VideoFile v = ReadVideoFile(P(c.file));
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.videoCodec, c.video) << c.file;
    EXPECT_EQ(v.pixelFormat, c.pixels) << c.file;
    if (v.videoCodec == "h264") {
      EXPECT_EQ(v.profile, "High") << c.file;
    }
    EXPECT_EQ(v.width, 550) << c.file;
    EXPECT_EQ(v.height, 232) << c.file;
    EXPECT_EQ(v.frameRate.num, 100) << c.file;
    EXPECT_EQ(v.frameRate.den, 3) << c.file;
    EXPECT_EQ(v.range, AVCOL_RANGE_MPEG) << c.file;
    EXPECT_EQ(v.colourSpace, AVCOL_SPC_BT709) << c.file;
    // One second of sound: ceil(1000 / 30) = 34 frames, each shown at k * 30 ms.
    ASSERT_EQ(v.pictures.size(), 34u) << c.file;
    // WebM starts both streams 7 ms late, for Opus's first samples that are not played.
    EXPECT_NEAR(v.pictures[10].seconds - v.pictures[0].seconds, 0.3, 1e-6) << c.file;
    EXPECT_EQ(v.audioCodec, c.audio) << c.file;
    EXPECT_EQ(v.sampleRate, c.sampleRate) << c.file;
    EXPECT_EQ(v.channels, 1) << c.file;
    // The song's sound, lasting the pictures' time (34 x 30 ms) give or take a codec frame.
    EXPECT_NEAR(static_cast<double>(v.sound.size()) / c.sampleRate, 1.02, 0.025) << c.file;
    EXPECT_EQ(v.tags.at("title"), "song") << c.file;  // no tags: the file's name
  }
  // MP4 and MOV have their index before the pictures, so a browser plays them as they load.
  for (const char* file : {"v.mp4", "v.mov"}) {
    const std::string bytes = Slurp(P(file));
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << file;
  }
}

// The lossless picture, decoded, is the run's PNG frames pixel for pixel.
TEST_F(RenderVideo, TheLosslessMkvDecodesToThePngFramesExactly) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 22050, Sweep(22050)));
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --frames 25 --lossless --video " +
                P("v.mkv").string() + " --out " + P("frames").string()),
            0)
      << stderrText;
  const VideoFile v = ReadVideoFile(P("v.mkv"));
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.pixelFormat, "gbrp");
  ASSERT_EQ(v.width, 275);
  ASSERT_EQ(v.height, 116);
  ASSERT_EQ(v.pictures.size(), 25u);
  int differing = 0;
  for (size_t k = 0; k < v.pictures.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", k);
    const Png png = ReadPng(P("frames") / name);
    ASSERT_EQ(png.width, 275);
    for (size_t i = 0; i < png.indexes.size(); ++i) {
      const png_color c = png.palette[png.indexes[i]];
      // Planar RGB comes as G, B, R.
      differing += v.pictures[k].planes[0][i] != c.green || v.pictures[k].planes[1][i] != c.blue ||
                   v.pictures[k].planes[2][i] != c.red;
    }
  }
  EXPECT_EQ(differing, 0);
}

// H.264 at its default quality, scale 2: every pixel near its colour's
// BT.709 value, and every chroma sample (one enlarged pixel) near its own
// pixel's colour rather than a mix with the neighbours'.
TEST_F(RenderVideo, LossyPicturesStayCloseWithWholeChromaBlocks) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 22050, Sweep(22050)));
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --frames 20 --scale 2 --video " +
                P("v.mp4").string() + " --out " + P("frames").string()),
            0)
      << stderrText;
  const VideoFile v = ReadVideoFile(P("v.mp4"));
  ASSERT_TRUE(v.ok) << v.error;
  ASSERT_EQ(v.pictures.size(), 20u);
  double lumaError = 0;
  int chromaFar = 0, chromaSamples = 0, edgeSamples = 0;
  for (size_t k = 0; k < v.pictures.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", k);
    const Png png = ReadPng(P("frames") / name);
    ASSERT_EQ(png.width, 275);
    const auto yuvAt = [&](int x, int y) {
      const png_color c = png.palette[png.indexes[static_cast<size_t>(y * 275 + x)]];
      return media::Bt709Limited(PaletteEntry{c.red, c.green, c.blue, 0});
    };
    for (int y = 0; y < 116; ++y) {
      for (int x = 0; x < 275; ++x) {
        const media::VideoYuv want = yuvAt(x, y);
        lumaError += std::abs(v.pictures[k].planes[0][static_cast<size_t>(2 * y * 550 + 2 * x)] - want.y);
        const int u = v.pictures[k].planes[1][static_cast<size_t>(y * 275 + x)];
        const int w = v.pictures[k].planes[2][static_cast<size_t>(y * 275 + x)];
        ++chromaSamples;
        chromaFar += std::abs(u - want.u) > 12 || std::abs(w - want.v) > 12;
        // Where the neighbour on the right has a chroma far from this pixel's, a block mixing
        // the two would lie half-way between: such pixels are what the check is about.
        if (x + 1 < 275 && std::abs(yuvAt(x + 1, y).v - want.v) > 40) ++edgeSamples;
      }
    }
  }
  EXPECT_LT(lumaError / (20.0 * 275 * 116), 1.5);
  EXPECT_GT(edgeSamples, 1000);  // the frames have colour edges to bleed across
  EXPECT_LT(chromaFar, chromaSamples / 200) << chromaFar << " of " << chromaSamples;
}

// The sound's timing in the file, as a player takes it: the picture whose
// bars first move after a click is the one shown at the click's time, give
// or take one frame. The bars' move is found against the video of the same
// run over silence (same title, same settings), so that the banner's scroll
// does not count.
void ExpectPicturesInStepWithClicks(const VideoFile& clicked, const VideoFile& silent, double period,
                                    const std::vector<double>& clicks, double leeway = 0.001) {
  ASSERT_TRUE(clicked.ok) << clicked.error;
  ASSERT_TRUE(silent.ok) << silent.error;
  ASSERT_EQ(clicked.pictures.size(), silent.pictures.size());
  ASSERT_GT(clicked.pictures.size(), 2u);
  for (double click : clicks) {
    SCOPED_TRACE("the click at " + std::to_string(click) + " s");
    // The click as the file's sound has it: the first loud sample from a little before.
    double heard = -1;
    for (size_t i = 0; i < clicked.sound.size(); ++i) {
      const double at = clicked.soundStart + static_cast<double>(i) / clicked.sampleRate;
      if (at > click - 0.5 && std::fabs(clicked.sound[i]) > 0.1) {
        heard = at;
        break;
      }
    }
    ASSERT_GT(heard, 0) << "no click heard";
    EXPECT_NEAR(heard, click, 0.002);
    double moved = -1;
    for (size_t k = 0; k < clicked.pictures.size(); ++k) {
      if (clicked.pictures[k].seconds < click - 0.5) continue;
      const auto& a = clicked.pictures[k].planes[0];
      const auto& b = silent.pictures[k].planes[0];
      int changed = 0;
      for (size_t i = 0; i < a.size(); ++i) changed += std::abs(a[i] - b[i]) > 24;
      if (changed > 100) {
        moved = clicked.pictures[k].seconds;
        break;
      }
    }
    ASSERT_GT(moved, 0) << "no bars moved";
    // The first frame whose sound holds the click is shown at or after it, within a frame.
    EXPECT_GE(moved, heard - 0.001);
    EXPECT_LE(moved, heard + period + leeway);
  }
}

// Clicks after the plug-in's first second, in which it draws no analyser.
TEST_F(RenderVideo, TheSoundIsInStepWithThePicturesInEveryContainer) {
  const std::vector<double> clicks = {1.5, 2.3};
  std::filesystem::create_directories(P("clicks"));
  std::filesystem::create_directories(P("silence"));
  ASSERT_TRUE(WriteSound(P("clicks/song.wav"), SF_FORMAT_WAV, 44100, 3 * 44100, Clicks(44100, clicks)));
  ASSERT_TRUE(WriteSound(P("silence/song.wav"), SF_FORMAT_WAV, 44100, 3 * 44100, Clicks(44100, {})));
  for (const char* file : {"v.mp4", "v.mov", "v.mkv", "v.webm"}) {
    SCOPED_TRACE(file);
    for (const char* folder : {"clicks", "silence"}) {
      ASSERT_EQ(Run("--audio " + P(folder).string() + "/song.wav --preset ultrafast --video " +
                    P(folder).string() + "/" + file),
                0)
          << stderrText;
    }
    // WebM keeps time in milliseconds and starts the pictures 7 ms after the sound, whose first
    // 6.5 ms (Opus's lead-in) are not played.
    const double leeway = std::string(file) == "v.webm" ? 0.008 : 0.001;
    ExpectPicturesInStepWithClicks(ReadVideoFile(P("clicks") / file), ReadVideoFile(P("silence") / file),
                                   kPeriod, clicks, leeway);
  }
}

// An hour in, at the slowest update speed (50 ms), the sound has not drifted
// from the pictures.
TEST_F(RenderVideo, TheSoundIsInStepAfterAnHour) {
  std::filesystem::create_directories(P("cfg"));
  std::ofstream(P("cfg") / "plugin.ini") << "[Selvarinth]\nUpdateSpeed=50\n";
  std::filesystem::create_directories(P("clicks"));
  std::filesystem::create_directories(P("silence"));
  ASSERT_TRUE(
      WriteSound(P("clicks/hour.flac"), SF_FORMAT_FLAC, 8000, 3601 * 8000, Clicks(8000, {2.0, 3600.5})));
  ASSERT_TRUE(WriteSound(P("silence/hour.flac"), SF_FORMAT_FLAC, 8000, 3601 * 8000, Clicks(8000, {})));
  for (const char* folder : {"clicks", "silence"}) {
    ASSERT_EQ(Run("--audio " + P(folder).string() + "/hour.flac --preset ultrafast --video " +
                  P(folder).string() + "/hour.mp4"),
              0)
        << stderrText;
  }
  ExpectPicturesInStepWithClicks(ReadVideoFile(P("clicks/hour.mp4"), 3599.0, 3602.0),
                                 ReadVideoFile(P("silence/hour.mp4"), 3599.0, 3602.0), 0.050, {3600.5});
  const VideoFile start = ReadVideoFile(P("clicks/hour.mp4"), 0, 4.0);
  ExpectPicturesInStepWithClicks(start, ReadVideoFile(P("silence/hour.mp4"), 0, 4.0), 0.050, {2.0});
  EXPECT_EQ(start.videoPackets, 72020);  // 3601 s at 20 frames a second
}

TEST_F(RenderVideo, EveryJobCountGivesTheSameBytes) {
  ASSERT_TRUE(WriteSound(P("song.flac"), SF_FORMAT_FLAC, 44100, 44100, Sweep(44100)));
  std::string first;
  for (const char* jobs : {"1", "2", "5"}) {
    for (const char* file : {"v.mp4", "v.webm"}) {
      ASSERT_EQ(
          Run("--audio " + P("song.flac").string() + " --jobs " + jobs + " --video " + P(file).string()), 0)
          << stderrText;
    }
    const std::string both = Slurp(P("v.mp4")) + Slurp(P("v.webm"));
    if (first.empty()) first = both;
    EXPECT_TRUE(both == first) << "--jobs " << jobs;
  }
}

TEST_F(RenderVideo, TheSongsTagsOrTheTitleGoIntoTheContainer) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 4410, Sweep(22050), "Kavex", "Neon Rain"));
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --video " + P("tagged.mkv").string()), 0)
      << stderrText;
  const VideoFile tagged = ReadVideoFile(P("tagged.mkv"));
  ASSERT_TRUE(tagged.ok);
  EXPECT_EQ(tagged.tags.at("title"), "Neon Rain");
  EXPECT_EQ(tagged.tags.at("artist"), "Kavex");
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --title \"Live at Home\" --video " +
                P("titled.mp4").string()),
            0)
      << stderrText;
  const VideoFile titled = ReadVideoFile(P("titled.mp4"));
  EXPECT_EQ(titled.tags.at("title"), "Live at Home");
  EXPECT_EQ(titled.tags.at("artist"), "Kavex");
}

// A --spectrum run has no sound unless --sound gives one.
TEST_F(RenderVideo, ASpectrumRunHasTheSoundItIsGiven) {
  {
    std::ofstream out(P("in.spectrum"), std::ios::binary);
    for (int k = 0; k < 30; ++k)
      for (int i = 0; i < 1152; ++i) out.put(static_cast<char>((i * 7 + k * 13) % 200));
  }
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 22050, Sweep(22050)));
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --video " + P("mute.mp4").string()), 0)
      << stderrText;
  const VideoFile mute = ReadVideoFile(P("mute.mp4"));
  ASSERT_TRUE(mute.ok);
  EXPECT_EQ(mute.pictures.size(), 30u);
  EXPECT_EQ(mute.audioCodec, "");
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --sound " + P("song.wav").string() +
                " --video " + P("sound.mp4").string()),
            0)
      << stderrText;
  const VideoFile sound = ReadVideoFile(P("sound.mp4"));
  EXPECT_EQ(sound.audioCodec, "aac");
  // The sound lasts as long as the 30 pictures (0.9 s), not the song's whole second.
  EXPECT_NEAR(static_cast<double>(sound.sound.size()) / 22050, 0.9, 0.05);
}

// FLAC in Matroska keeps the samples: the sound is cut with --frames, starts
// over with the spectra under --loop, and is the song's own FLAC, copied,
// when the run plays the song once.
TEST_F(RenderVideo, FramesCutTheSoundLoopRepeatsItAndAWholeSongIsCopied) {
  const auto song = Sweep(44100);
  ASSERT_TRUE(WriteSound(P("song.flac"), SF_FORMAT_FLAC, 44100, 44100, song));
  const auto sampleOf = [&](int64_t n) { return static_cast<float>(song(n) / 32768.0); };

  ASSERT_EQ(Run("--audio " + P("song.flac").string() + " --frames 10 --video " + P("cut.mkv").string()), 0)
      << stderrText;
  const VideoFile cut = ReadVideoFile(P("cut.mkv"));
  EXPECT_EQ(cut.audioCodec, "flac");
  EXPECT_EQ(cut.sound.size(), 13230u);  // 10 x 30 ms at 44.1 kHz
  EXPECT_EQ(cut.sound[13229], sampleOf(13229));

  // The song gives 34 frames; looped, frame 34 starts it over at sample 34 x 1323 = 44982.
  ASSERT_EQ(
      Run("--audio " + P("song.flac").string() + " --frames 80 --loop --video " + P("loop.mkv").string()), 0)
      << stderrText;
  const VideoFile loop = ReadVideoFile(P("loop.mkv"));
  ASSERT_EQ(loop.sound.size(), 80u * 1323u);
  EXPECT_EQ(loop.sound[1000], sampleOf(1000));
  EXPECT_EQ(loop.sound[44099], sampleOf(44099));
  EXPECT_EQ(loop.sound[44100], 0.0f);  // past the song's end, to the frame's end: silence
  EXPECT_EQ(loop.sound[44982 + 1000], sampleOf(1000));
  EXPECT_EQ(loop.sound[2 * 44982 + 7], sampleOf(7));

  ASSERT_EQ(Run("--audio " + P("song.flac").string() + " --video " + P("whole.mkv").string()), 0)
      << stderrText;
  const VideoFile whole = ReadVideoFile(P("whole.mkv"));
  const VideoFile original = ReadVideoFile(P("song.flac"));
  ASSERT_GT(original.soundPackets, 0);
  EXPECT_EQ(whole.soundPackets, original.soundPackets);
  EXPECT_TRUE(whole.soundBytes == original.soundBytes);
  EXPECT_EQ(whole.sound.size(), 44100u);
}

TEST_F(RenderVideo, ASymbolicLinkIsWrittenThrough) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 4410, Sweep(22050)));
  std::filesystem::create_directories(P("videos"));
  std::ofstream(P("videos/real.mp4")) << "old";
  std::filesystem::create_symlink("videos/real.mp4", P("link.mp4"));
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --video " + P("link.mp4").string()), 0) << stderrText;
  EXPECT_TRUE(std::filesystem::is_symlink(P("link.mp4")));
  EXPECT_TRUE(ReadVideoFile(P("videos/real.mp4")).ok);
  EXPECT_EQ(Files(P("videos")), std::vector<std::string>{"real.mp4"});
}

// A pipe as the video's file is written to as a stream: Matroska and WebM go
// into it; MP4 and MOV, whose index is moved to the front at the end, say
// they need a file.
TEST_F(RenderVideo, MatroskaGoesIntoAPipeAndMp4SaysItNeedsAFile) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 22050, Sweep(22050)));
  // A reader at the pipe's other end, which ends once the writer has closed it.
  const auto readPipe = [&](const std::string& pipe, const std::string& into) {
    return std::thread([command = "cat " + P(pipe).string() + " > " + into] {
      [[maybe_unused]] const int status = std::system(command.c_str());
    });
  };
  ASSERT_EQ(::mkfifo(P("pipe.mkv").c_str(), 0644), 0);
  std::thread reader = readPipe("pipe.mkv", P("read.mkv").string());
  EXPECT_EQ(Run("--audio " + P("song.wav").string() + " --video " + P("pipe.mkv").string()), 0) << stderrText;
  reader.join();
  EXPECT_TRUE(std::filesystem::is_fifo(P("pipe.mkv")));
  const VideoFile streamed = ReadVideoFile(P("read.mkv"));
  EXPECT_EQ(streamed.pictures.size(), 34u);
  EXPECT_EQ(streamed.audioCodec, "pcm_s16le");  // the WAV's own samples, copied

  ASSERT_EQ(::mkfifo(P("pipe.mp4").c_str(), 0644), 0);
  reader = readPipe("pipe.mp4", "/dev/null");
  EXPECT_EQ(Run("--audio " + P("song.wav").string() + " --video " + P("pipe.mp4").string()), 1);
  reader.join();
  EXPECT_EQ(stderrText, "selvarinth-render: cannot write '" + P("pipe.mp4").string() +
                            "': .mp4 needs a file to seek in, not a pipe (.mkv and .webm go into a pipe)\n");
}

// A run that cannot write its video says why and leaves nothing, and a file
// that was there stays as it was.
TEST_F(RenderVideo, AFailedRunSaysWhyAndLeavesNoFile) {
  ASSERT_TRUE(WriteSound(P("song.wav"), SF_FORMAT_WAV, 22050, 3 * 22050, Sweep(22050)));
  std::filesystem::create_directories(P("locked"));
  std::filesystem::create_directories(P("out"));
  std::ofstream(P("out/kept.mp4")) << "old";
  std::filesystem::permissions(P("locked"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // A folder the user may not write in; root may write in any but the
  // kernel's, where nobody may make a file.
  const std::filesystem::path locked = ::geteuid() == 0 ? std::filesystem::path("/sys") : P("locked");
  const struct {
    std::string command;
    const char* message;
    std::filesystem::path folder;
  } cases[] = {
      {"--video " + P("missing/v.mp4").string(), "No such file or directory", P("")},
      {"--video " + (locked / "v.mp4").string(), "Permission denied", locked},
      // A file size limit stands in for a full disk.
      {"--video " + P("out/kept.mp4").string() + " --scale 4", "File too large", P("out")},
  };
  for (const auto& c : cases) {
    const std::string limit = c.folder == P("out") ? "trap '' XFSZ; ulimit -f 64; " : "";
    const std::string command = "sh -c \"" + limit + SELV_RENDER_BIN + " --plugin-dir " + P("cfg").string() +
                                " --audio " + P("song.wav").string() + " " + c.command + "\" 2>" +
                                P("stderr.txt").string();
    const int status = std::system(command.c_str());
    stderrText = Slurp(P("stderr.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.command;
    EXPECT_NE(stderrText.find("selvarinth-render: cannot write '"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
  }
  EXPECT_EQ(Files(P("out")), std::vector<std::string>{"kept.mp4"});
  EXPECT_EQ(Slurp(P("out/kept.mp4")), "old");
  std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_empty(P("locked")));
}

// Ctrl+C during a run: the run stops, says so, ends with 130 and leaves no
// file, neither the video nor its temporary file.
TEST_F(RenderVideo, AnInterruptedRunLeavesNothing) {
  ASSERT_TRUE(WriteSound(P("long.flac"), SF_FORMAT_FLAC, 8000, 600 * 8000, Sweep(8000)));
  std::filesystem::create_directories(P("out"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string err = P("stderr.txt").string();
    if (std::freopen(err.c_str(), "w", stderr) == nullptr) ::_exit(126);
    ::execl(SELV_RENDER_BIN, SELV_RENDER_BIN, "--plugin-dir", P("cfg").c_str(), "--audio",
            P("long.flac").c_str(), "--scale", "4", "--video", P("out/v.mp4").c_str(), "--gif",
            P("out/v.gif").c_str(), nullptr);
    ::_exit(127);
  }
  // The run has begun writing once its temporary file is there.
  for (int i = 0; i < 3000 && Files(P("out")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(Files(P("out")).empty()) << "the run never began writing";
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(Slurp(P("stderr.txt")), "selvarinth-render: interrupted: nothing was written\n");
  EXPECT_TRUE(Files(P("out")).empty());
}

}  // namespace
}  // namespace selv::render
