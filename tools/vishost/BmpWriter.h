// Writes a 24-bit uncompressed BMP. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace vishost {

// `pixels` holds `height` rows of `width` 32-bit pixels, top row first, bytes blue, green, red,
// unused. The file stores them bottom-up as 24-bit rows padded to 4 bytes.
bool WriteBmp24(const std::string& path, int width, int height, const uint8_t* pixels, std::string& error);

}  // namespace vishost
