// Reads PNG files (the renderer's 8-bit palette frames, the live window's
// RGB captures) as RGB pixels.
#pragma once

#include <filesystem>
#include <string>

#include "BmpFile.h"

namespace e2e {

// Any PNG as RGB pixels (through its palette, if it has one); false with error.
bool ReadPngAsRgb(const std::filesystem::path& path, Picture& picture, std::string& error);

}  // namespace e2e
