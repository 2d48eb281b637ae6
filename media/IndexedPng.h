// 8-bit palette PNG files whose pixel bytes are exactly the picture's palette
// indexes and whose palette is the picture's 256 colours, so a test can check
// indexes and a person can look at colours.
#pragma once

#include <filesystem>
#include <string>

#include "media/IndexedImage.h"

namespace selv::media {

// Writes image to file through a temporary file that is renamed onto file only when complete.
// False, with a message, on failure; file is then left as it was.
[[nodiscard]] bool WriteIndexedPng(const std::filesystem::path& file, const IndexedImage& image,
                                   std::string& error);

}  // namespace selv::media
