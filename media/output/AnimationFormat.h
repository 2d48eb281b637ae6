// The shape of an animated output: the size of the source frames, the whole
// number by which every pixel is enlarged, and the frame rate.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "media/output/IndexedImage.h"

namespace selv::media {

// Frames per second as the fraction numerator / denominator.
struct FrameRate {
  int32_t numerator = 0;
  int32_t denominator = 1;
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// The rate of one frame every delayMs milliseconds, 1000 / delayMs in lowest terms.
FrameRate FrameRateForDelay(int32_t delayMs);

// Largest enlarged side; both GIF and the video players take sides up to this.
constexpr int32_t kMaxScaledSide = 65535;

struct AnimationFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t scale = 1;
  FrameRate rate;

  int32_t ScaledWidth() const { return width * scale; }
  int32_t ScaledHeight() const { return height * scale; }
};

// False, with a message, for an empty size, a scale below 1, an enlarged side above
// kMaxScaledSide or a rate that is not positive.
[[nodiscard]] bool CheckAnimationFormat(const AnimationFormat& format, std::string& error);

// A frame for an animation of this format: a valid indexed image of its
// size. what names the output in the message ("animation", "video").
[[nodiscard]] bool CheckAnimationFrame(const AnimationFormat& format, const IndexedImage& image,
                                       const char* what, std::string& error);

// Nearest-neighbour enlargement of one row: every source byte repeated scale times.
// scaled holds source.size() * scale bytes.
void ScaleRow(std::span<const uint8_t> source, int32_t scale, std::span<uint8_t> scaled);

}  // namespace selv::media
