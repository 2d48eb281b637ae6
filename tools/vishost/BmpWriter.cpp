/*
 * Builds the whole BMP in memory, 54 bytes of headers and then the rows from the bottom up, and
 * writes it to disk in one call. Failures come back as false with a message in error.
 */
#include "BmpWriter.h"

#include <cstdio>
#include <vector>

namespace vishost {
namespace {

// Low byte first, as BMP fields are little-endian whatever the host's byte order; Put32 builds on
// this with the low half first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const uint8_t* pixels, std::string& error) {
  // The upper limit also keeps the 32-bit sizes below from overflowing: 32768 x 32768 takes
  // 3221225472 bytes of pixels.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) {
    error = "cannot write a " + std::to_string(width) + " x " + std::to_string(height) + " picture";
    return false;
  }
  // Rounds up to a multiple of 4: a width of 5 gives 15 bytes of colour and a row of 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  constexpr uint32_t kHeaderBytes = 14 + 40;

  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kHeaderBytes + imageBytes);
  Put32(out, 0);
  // Offset of the pixel data: it follows the two headers directly, as 24-bit pictures need no
  // palette.
  Put32(out, kHeaderBytes);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // uncompressed
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      out.push_back(row[x * 4 + 0]);
      out.push_back(row[x * 4 + 1]);
      out.push_back(row[x * 4 + 2]);
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create the capture file '" + path + "'";
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Closing flushes buffered bytes, so its failure counts as a write failure. It stands first so
  // that the file is closed even after a short write.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) error = "cannot write the capture file '" + path + "'";
  return ok;
}

}  // namespace vishost
