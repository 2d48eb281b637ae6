/*
 * Checks the shape of an animation and of its frames, turns a frame delay into an exact rate and
 * enlarges pixel rows. A format should pass CheckAnimationFormat before its scaled sides are used,
 * since the limits there keep width * scale and height * scale within int32_t. Frames are then
 * checked one by one against that format.
 */
#include "media/output/AnimationFormat.h"

#include <numeric>

#include "media/files/Concat.h"

namespace selv::media {

// 40 ms gives 25/1 and 33 ms gives 1000/33. A delay of 0 or less gives 0/1, which
// CheckAnimationFormat refuses.
FrameRate FrameRateForDelay(int32_t delayMs) {
  if (delayMs <= 0) return FrameRate{0, 1};
  const int32_t common = std::gcd(1000, delayMs);
  return FrameRate{1000 / common, delayMs / common};
}

bool CheckAnimationFrame(const AnimationFormat& format, const IndexedImage& image, const char* what,
                         std::string& error) {
  if (!CheckIndexedImage(image, error)) return false;
  if (image.width != format.width || image.height != format.height) {
    error = Concat("frame is ", image.width, " x ", image.height, ", the ", what, " ", format.width, " x ",
                   format.height);
    return false;
  }
  return true;
}

bool CheckAnimationFormat(const AnimationFormat& format, std::string& error) {
  if (format.width <= 0 || format.height <= 0) {
    error = Concat("frame size ", format.width, " x ", format.height, " is empty");
    return false;
  }
  if (format.scale < 1) {
    error = Concat("scale ", format.scale, " is below 1");
    return false;
  }
  // Divides instead of multiplying, so the test itself cannot overflow. At scale 3 the longest
  // side is 21845, which becomes 65535.
  if (format.width > kMaxScaledSide / format.scale || format.height > kMaxScaledSide / format.scale) {
    error = Concat("scale ", format.scale, " makes a side longer than ", kMaxScaledSide, " pixels");
    return false;
  }
  if (format.rate.numerator <= 0 || format.rate.denominator <= 0) {
    error = Concat("frame rate ", format.rate.numerator, "/", format.rate.denominator, " is not positive");
    return false;
  }
  return true;
}

void ScaleRow(std::span<const uint8_t> source, int32_t scale, std::span<uint8_t> scaled) {
  // A short destination gets only the pixels that fit.
  size_t out = 0;
  for (uint8_t value : source) {
    for (int32_t copy = 0; copy < scale && out < scaled.size(); ++copy) scaled[out++] = value;
  }
}

}  // namespace selv::media
