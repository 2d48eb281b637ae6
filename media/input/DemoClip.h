// The bundled demo clip: twelve seconds of music synthesised here, so it is
// ours to ship. A four-on-the-floor kick, eighth-note hi-hats that alternate
// between the sides, a bass line and a square-wave melody on the left, so that
// the two channels differ and every band of a 12- or 16-band analyser moves.
// The same bytes come out on every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/input/HostCaption.h"

namespace selv::media {

constexpr int32_t kDemoSampleRate = 44100;
constexpr int32_t kDemoChannels = 2;
constexpr int32_t kDemoSeconds = 12;
constexpr int64_t kDemoSamples = int64_t{kDemoSampleRate} * kDemoSeconds;

// The tags written into the clip.
AudioTags DemoClipTags();

// The clip as interleaved 16-bit samples, left then right.
std::vector<int16_t> SynthesiseDemoClip();

// Writes the clip as a 16-bit stereo WAV at 44100 Hz with DemoClipTags (through a temporary
// file). False, with a message, on failure.
[[nodiscard]] bool WriteDemoClip(const std::filesystem::path& file, std::string& error);

}  // namespace selv::media
