// Small audio files for the media tests, written with the audio library.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace selv::media::fixture {

// Writes interleaved 16-bit samples as a WAV; false when the library refuses. The
// encoding is the library's sample format (16-bit by default); the library converts.
inline bool WriteWav(const std::filesystem::path& file, int32_t sampleRate, int32_t channels,
                     const std::vector<int16_t>& samples, const std::string& artist = {},
                     const std::string& title = {}, int encoding = SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | encoding;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) return false;
  if (!artist.empty()) sf_set_string(out, SF_STR_ARTIST, artist.c_str());
  if (!title.empty()) sf_set_string(out, SF_STR_TITLE, title.c_str());
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  const bool written = sf_writef_short(out, samples.data(), frames) == frames;
  return sf_close(out) == 0 && written;
}

// The sine whose frequency is exactly analysis value `value` (value * rate / 512 Hz), with an
// amplitude of `amplitude` in 16-bit units.
inline int16_t BinSine(int32_t value, int32_t sampleRate, int64_t n, double amplitude) {
  const double f = value * static_cast<double>(sampleRate) / 512.0;
  return static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * f * n / sampleRate)));
}

}  // namespace selv::media::fixture
