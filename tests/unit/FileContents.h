// What the programs under test wrote, read back: a file's bytes whole, and an
// 8-bit palette PNG (the renderer's frames) as its indexes and colours.
#pragma once

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace selv::testing {

// The file's bytes; empty for a file that cannot be read.
inline std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> indexes;
  std::vector<png_color> palette;
};

// An 8-bit palette PNG as its indexes and colours; nothing (width 0) for any other file.
inline Png ReadPng(const std::filesystem::path& file) {
  Png result;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
      result.width = static_cast<int>(png_get_image_width(png, info));
      result.height = static_cast<int>(png_get_image_height(png, info));
      png_colorp colours = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &colours, &count);
      result.palette.assign(colours, colours + count);
      result.indexes.resize(static_cast<size_t>(result.width * result.height));
      std::vector<png_bytep> rows(static_cast<size_t>(result.height));
      for (int y = 0; y < result.height; ++y)
        rows[static_cast<size_t>(y)] = &result.indexes[static_cast<size_t>(y * result.width)];
      png_read_image(png, rows.data());
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return result;
}

}  // namespace selv::testing
