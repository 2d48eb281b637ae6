/*
 * Turns 24-bit BMP files into top-row-first RGB pictures, and builds 8-bit skin bitmaps for the
 * plug-in to load. Both directions handle the little-endian header byte by byte, so struct packing
 * plays no part. The reader checks the size before it touches a header field, because the integer
 * helpers do not check bounds. The skins have 8 bits per pixel, so the reader here would refuse
 * them.
 */
#include "BmpFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {
namespace {

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  // The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by
  // 24 would reach the sign bit of an int.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>(d[at] | d[at + 1] << 8);
}

}  // namespace

bool ReadBmp24(const std::filesystem::path& path, Picture& picture, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path.string(), false;
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes are the 14-byte file header plus the 40-byte info header, which covers every fixed
  // offset read below.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return error = "not a BMP file", false;
  uint32_t offset = U32(d, 10);
  int32_t width = static_cast<int32_t>(U32(d, 18));
  int32_t height = static_cast<int32_t>(U32(d, 22));
  if (U32(d, 14) != 40 || U16(d, 26) != 1 || U16(d, 28) != 24 || U32(d, 30) != 0)
    return error = "not an uncompressed 24-bit BMP", false;
  // A negative height marks a file stored top row first; the sign must be read before abs drops
  // it.
  bool bottomUp = height > 0;
  height = std::abs(height);
  if (width <= 0 || height == 0) return error = "empty picture", false;
  // File rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
  // row of 16.
  size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (offset + row * height > d.size()) return error = "truncated pixel data", false;
  if (U32(d, 2) != d.size()) return error = "file size field does not match", false;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    size_t fileRow = bottomUp ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
    const uint8_t* p = d.data() + offset + fileRow * row;
    for (int x = 0; x < width; ++x)
      picture.pixels[static_cast<size_t>(y) * width + x] = {p[x * 3 + 2], p[x * 3 + 1], p[x * 3]};
  }
  return true;
}

std::string ToString(const Rgb& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

void WriteSkinBmp(const std::filesystem::path& file, int seed) {
  std::vector<uint8_t> b = {'B', 'M'};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // 276 is the width of 275 rounded up to a multiple of four; the pixels start at 1078, after both
  // headers and 256 four-byte palette entries.
  const uint32_t stride = 276, offset = 14 + 40 + 1024;
  put(offset + stride * 116, 4), put(0, 4), put(offset, 4);
  put(40, 4), put(275, 4), put(116, 4), put(1, 2), put(8, 2), put(0, 4), put(stride * 116, 4);
  put(0, 4), put(0, 4), put(256, 4), put(0, 4);
  b.resize(offset, 0);
  for (int row = 115; row >= 0; --row) {  // bottom-up
    // Running to 276 rather than 275 also writes the padding byte of each row.
    for (int x = 0; x < 276; ++x) b.push_back(static_cast<uint8_t>((x * 3 + row * 5 + seed) % 256));
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void InstallSkin(const std::filesystem::path& pluginFolder) {
  const std::filesystem::path skin = pluginFolder / "selvskin" / "Stripes";
  std::filesystem::create_directories(skin);
  WriteSkinBmp(skin / "skin.bmp", 140);
  WriteSkinBmp(skin / "backskin.bmp", 7);
}

}  // namespace e2e
