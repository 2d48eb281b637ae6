// The samples of an audio file in order, as the sound of a music video: read
// a stretch at a time, so the memory taken does not grow with the song.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "media/input/AudioSpectrum.h"

namespace selv::media {

class SoundReader {
 public:
  // Nothing, with a message, for a file the spectrum reader would refuse too.
  static std::unique_ptr<SoundReader> Open(const std::filesystem::path& file, std::string& error);
  ~SoundReader();
  SoundReader(const SoundReader&) = delete;
  SoundReader& operator=(const SoundReader&) = delete;

  const AudioInfo& Info() const;
  // 24 for files of more than 16 bits a sample (24- and 32-bit, float), else 16.
  int32_t BitsPerSample() const;

  // The next samples.size() / channels sample frames, interleaved, in -1..1;
  // silence past the end of the file. False, with a message, when the file
  // cannot be read.
  [[nodiscard]] bool Read(std::span<float> samples, std::string& error);

  // Back to the first sample.
  [[nodiscard]] bool Rewind(std::string& error);

 private:
  struct State;
  explicit SoundReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace selv::media
