// Writes the audio fuzzer's seeds into FOLDER: short clips of a made-up
// tone in the formats the audio library reads, a few hundred samples each,
// so that the fuzzer starts from every decoder.
//   audio_seed_writer FOLDER
// (build/fuzz/fuzzers/audio_seed_writer tests/fuzz/seeds/audio makes them
// again; the seed whose header claims two weeks is a finding of the fuzzer.)
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Seed {
  const char* name;
  int format;
  int sampleRate;
  int channels;
  int frames;
  bool tags;
};

constexpr Seed kSeeds[] = {
    {"pcm16_mono_8000.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 400, false},
    {"u8_stereo_11025.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 2, 300, true},
    {"float_3ch_22050.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 3, 200, false},
    {"ima_adpcm_mono_8000.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1, 505, false},
    {"pcm24_stereo_44100.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, 300, true},
    {"ulaw_mono_8000.au", SF_FORMAT_AU | SF_FORMAT_ULAW, 8000, 1, 400, false},
    {"alaw_stereo_8000.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW, 8000, 2, 300, false},
    {"pcm16_mono_16000.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 16000, 1, 300, false},
    {"pcm16_stereo_48000.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 600, true},
    {"vorbis_mono_8000.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 400, false},
    {"mp3_mono_8000.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 8000, 1, 1152, false},
};

// A tone that rises through the clip, loud enough for every bit depth.
std::vector<short> Tone(const Seed& seed) {
  std::vector<short> samples(static_cast<size_t>(seed.frames) * static_cast<size_t>(seed.channels));
  for (int n = 0; n < seed.frames; ++n) {
    const double t = static_cast<double>(n) / seed.sampleRate;
    const double f = 300.0 + 4000.0 * n / seed.frames;
    for (int c = 0; c < seed.channels; ++c) {
      const double v = 12000.0 * std::sin(2.0 * std::numbers::pi * f * t + c);
      samples[static_cast<size_t>(n) * static_cast<size_t>(seed.channels) + static_cast<size_t>(c)] =
          static_cast<short>(std::lround(v));
    }
  }
  return samples;
}

bool Write(const std::filesystem::path& file, const Seed& seed) {
  SF_INFO info{};
  info.samplerate = seed.sampleRate;
  info.channels = seed.channels;
  info.format = seed.format;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  if (seed.tags) {
    sf_set_string(out, SF_STR_ARTIST, "Selvarinth");
    sf_set_string(out, SF_STR_TITLE, "Rising tone");
  }
  const std::vector<short> samples = Tone(seed);
  const bool written = sf_writef_short(out, samples.data(), seed.frames) == seed.frames;
  return sf_close(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_seed_writer FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int failed = 0;
  for (const Seed& seed : kSeeds) {
    if (!Write(folder / seed.name, seed)) {
      std::fprintf(stderr, "audio_seed_writer: the audio library cannot write %s\n", seed.name);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
