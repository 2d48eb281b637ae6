/*
 * Decodes a PNG in two steps with libpng's simplified API, header first and pixels second, then
 * repacks the bytes into a Picture.
 */
#include "PngFile.h"

#include <png.h>

#include <vector>

namespace e2e {

bool ReadPngAsRgb(const std::filesystem::path& path, Picture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path.string() + ": " + image.message;
    return false;
  }
  // Set before the buffer is sized: PNG_IMAGE_SIZE works from the format, here three bytes a
  // pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = std::string("cannot decode: ") + image.message;
    return false;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Pixel 2, for example, takes bytes 6, 7 and 8.
    picture.pixels[i] = Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  return true;
}

}  // namespace e2e
