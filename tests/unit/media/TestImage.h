// A picture of palette indexes that owns its pixels and palette, for the
// writer tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/output/IndexedImage.h"
#include "platform/Platform.h"

namespace selv::media::fixture {

struct OwnedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indexes;
  std::array<PaletteEntry, kPaletteEntries> palette{};

  uint8_t& At(int32_t x, int32_t y) { return indexes[static_cast<size_t>(y) * width + x]; }
  IndexedImage View() const { return IndexedImage{width, height, indexes, palette}; }
};

// Index (x * 7 + y * 13 + seed) mod 256 at (x, y), so that neighbours differ; palette entry i
// is (i, 255 - i, i * 3 + seed) modulo 256.
inline OwnedImage PatternImage(int32_t width, int32_t height, uint8_t seed = 0) {
  OwnedImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height), {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image.At(x, y) = static_cast<uint8_t>(x * 7 + y * 13 + seed);
  }
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    image.palette[i] = PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                    static_cast<uint8_t>(i * 3 + seed), 0};
  }
  return image;
}

}  // namespace selv::media::fixture
