// 8-bit palette PNG files whose pixel bytes are exactly the picture's palette
// indexes and whose palette is the picture's 256 colours, so a test can check
// indexes and a person can look at colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/output/IndexedImage.h"

namespace selv::media {

// The bytes of image's PNG file into out (resized to fit). False, with a
// message, for an image that is not valid.
[[nodiscard]] bool EncodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error);

// Writes image to file through a temporary file that is renamed onto file only when complete.
// False, with a message, on failure; file is then left as it was.
[[nodiscard]] bool WriteIndexedPng(const std::filesystem::path& file, const IndexedImage& image,
                                   std::string& error);

}  // namespace selv::media
