// Arbitrary bytes into the skin bitmap reader. A refusal must carry a reason;
// an accepted picture must be consistent and fit to the frame exactly as the
// cut-and-pad rule says.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "window/SkinBitmap.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto picture = selv::DecodeBmp(std::span<const uint8_t>(data, size), &why);
  if (!picture) {
    Check(!why.empty());
    return 0;
  }
  const int64_t width = picture->width, height = picture->height;
  Check(width > 0 && width <= selv::kMaxBmpSide);
  Check(height > 0 && height <= selv::kMaxBmpSide);
  Check(width * height <= selv::kMaxBmpPixels);
  Check(picture->pixels.size() == static_cast<size_t>(width * height));

  static uint8_t frame[275 * 116];
  selv::FitToFrame(*picture, frame);
  for (int64_t y = 0; y < 116; ++y) {
    for (int64_t x = 0; x < 275; ++x) {
      const uint8_t expected = x < width && y < height ? picture->pixels[y * width + x] : 128;
      Check(frame[y * 275 + x] == expected);
    }
  }
  return 0;
}
