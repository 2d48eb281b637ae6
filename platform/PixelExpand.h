// The palette picture turned into the 32-bit pixels a screen takes
// (0x00RRGGBB: a Windows 32-bit bitmap, a cairo RGB24 surface), once or
// twice its size. The platforms that show the picture expand it here: the
// systems' own conversion of an 8-bit picture costs several times this loop,
// and a 32-bit picture is copied row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Platform.h"

namespace selv {

// The colour table as screen pixels.
inline void ScreenColours(const PaletteEntry* table, uint32_t (&pixels)[256]) {
  for (int i = 0; i < 256; ++i) {
    pixels[i] = table == nullptr ? 0u
                                 : (uint32_t{table[i].red} << 16) | (uint32_t{table[i].green} << 8) |
                                       uint32_t{table[i].blue};
  }
}

// One row of indices into pixels, four at a time (a row of the picture is
// at most a few hundred pixels; the table stays in the first-level cache).
inline void ExpandRow(const uint8_t* indices, int32_t width, const uint32_t (&colours)[256], uint32_t* out) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t four;
    std::memcpy(&four, indices + x, 4);
    out[x] = colours[four & 0xFF];
    out[x + 1] = colours[(four >> 8) & 0xFF];
    out[x + 2] = colours[(four >> 16) & 0xFF];
    out[x + 3] = colours[four >> 24];
  }
  for (; x < width; ++x) out[x] = colours[indices[x]];
}

// The same row with every pixel twice, for a picture shown at double size.
inline void ExpandRowDoubled(const uint8_t* indices, int32_t width, const uint32_t (&colours)[256],
                             uint32_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t c = colours[indices[x]];
    out[2 * x] = c;
    out[2 * x + 1] = c;
  }
}

// The whole picture into `out` (rows `stride` pixels apart), at `scale` 1
// or 2: at 2 each row is written twice.
inline void ExpandPicture(const Picture8& picture, const uint32_t (&colours)[256], int32_t scale,
                          uint32_t* out, size_t stride) {
  const int32_t width = picture.Width();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(scale) * stride;
    if (scale == 2) {
      ExpandRowDoubled(picture.Row(y), width, colours, row);
      std::memcpy(row + stride, row, static_cast<size_t>(2 * width) * sizeof(uint32_t));
    } else {
      ExpandRow(picture.Row(y), width, colours, row);
    }
  }
}

}  // namespace selv
