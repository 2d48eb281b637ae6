// Reads the 24-bit BMP files that vishost writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // top row first
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False with `error` set unless the file is an uncompressed 24-bit BMP.
bool ReadBmp24(const std::filesystem::path& path, Picture& picture, std::string& error);

std::string ToString(const Rgb& colour);

// A 275 x 116 8-bit bitmap file (a skin picture) of a pattern of palette
// indexes that the seed shifts.
void WriteSkinBmp(const std::filesystem::path& file, int seed);

// One skin, "Stripes", in the plug-in folder: the one the Skin style
// chooses first.
void InstallSkin(const std::filesystem::path& pluginFolder);

}  // namespace e2e
