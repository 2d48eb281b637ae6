// Raw spectrum frames: a file of frames, each 1152 unsigned bytes, the 576
// bins of channel 0 followed by the 576 bins of channel 1, exactly what a host
// puts into the module record's spectrum data before a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selv::media {

constexpr size_t kSpectrumChannels = 2;
constexpr size_t kSpectrumBins = 576;
constexpr size_t kSpectrumFrameBytes = kSpectrumChannels * kSpectrumBins;

// One frame, laid out as the module record's spectrum data: bins[channel][bin].
struct SpectrumFrame {
  uint8_t bins[kSpectrumChannels][kSpectrumBins] = {};
  friend bool operator==(const SpectrumFrame&, const SpectrumFrame&) = default;
};
static_assert(sizeof(SpectrumFrame) == kSpectrumFrameBytes);

// Every frame of the file; nothing, with a message, when the file cannot be read or its size
// is not a whole number of frames.
std::optional<std::vector<SpectrumFrame>> ReadSpectrumFrames(const std::filesystem::path& file,
                                                             std::string& error);

// Writes the frames in order (through a temporary file). False, with a message, on failure.
[[nodiscard]] bool WriteSpectrumFrames(const std::filesystem::path& file,
                                       std::span<const SpectrumFrame> frames, std::string& error);

}  // namespace selv::media
