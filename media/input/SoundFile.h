// Opening an audio file with the audio library (libsndfile): the checks a
// file passes first, the library's own notes kept off the terminal, and a
// header whose facts can be used. The spectrum reader and the sound of a
// music video open files this one way, so they say the same of a bad file.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "media/input/HostCaption.h"

namespace selv::media {

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Longer claims are taken for a damaged header; this is years of audio at any real rate and
// keeps the frame arithmetic within 64 bits.
constexpr int64_t kMaxSamples = int64_t{1} << 40;

// The file open for reading, its facts in info. Nothing, with one message
// naming the file, when it is missing, not a regular file, damaged, not
// sound the library reads, or of an unusable header.
SndFilePtr OpenSoundFile(const std::filesystem::path& file, SF_INFO& info, std::string& error);

// The file's artist and title tags (empty where it has none).
AudioTags TagsOf(SNDFILE* file);

}  // namespace selv::media
