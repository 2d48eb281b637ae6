#include "media/output/IndexedPng.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"

namespace selv::media {

bool EncodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckIndexedImage(image, error)) return false;
  // The simplified libpng interface reports errors by return value, so no long jump crosses
  // this code. With a colour-mapped format of 256 entries it writes an 8-bit palette PNG whose
  // pixel bytes are the given indexes.
  png_byte colourMap[kPaletteEntries * 3];
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    colourMap[3 * i] = image.palette[i].red;
    colourMap[3 * i + 1] = image.palette[i].green;
    colourMap[3 * i + 2] = image.palette[i].blue;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = kPaletteEntries;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  out.resize(size);
  const int written =
      png_image_write_to_memory(&png, out.data(), &size, 0, image.indexes.data(), image.width, colourMap);
  if (!written) error = png.message;
  png_image_free(&png);
  out.resize(written ? size : 0);
  return written != 0;
}

bool WriteIndexedPng(const std::filesystem::path& file, const IndexedImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodeIndexedPng(image, bytes, error)) {
    error = Concat("cannot write '", file.string(), "': ", error);
    return false;
  }
  TempFile temp(file);
  std::FILE* out = std::fopen(temp.Path().c_str(), "wb");
  if (!out) {
    error = Concat("cannot create '", file.string(), "': ", std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool flushed = written && std::fflush(out) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!flushed || !closed) {
    error = Concat("cannot write '", file.string(), "': ", std::strerror(flushed ? errno : writeErrno));
    return false;
  }
  return temp.Commit(error);
}

}  // namespace selv::media
