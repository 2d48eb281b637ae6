// A view of one 8-bit picture: a palette index per pixel and the 256 colours
// the indexes refer to. The writers of pictures and video take this view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"

namespace selv::media {

constexpr size_t kPaletteEntries = 256;

struct IndexedImage {
  int32_t width = 0;
  int32_t height = 0;
  // width x height indexes, row after row from the top.
  std::span<const uint8_t> indexes;
  // kPaletteEntries colours; the flags byte of an entry is ignored.
  std::span<const PaletteEntry> palette;
};

// False, with a message, when the view's sizes do not agree.
[[nodiscard]] bool CheckIndexedImage(const IndexedImage& image, std::string& error);

}  // namespace selv::media
