// selv-icon: the desktop icon, drawn from one of the plug-in's own frames.
//
//   selv-icon FRAME.png SIZE OUT.png
//
// The whole frame (the box with its lit steps on all four sides), resampled to
// SIZE pixels wide with its own proportions and centred on a transparent
// SIZE x SIZE square. Each icon pixel is the average of the frame area it
// covers, weighted by the covered fraction of each frame pixel, so the small
// sizes stay smooth. The output is an RGBA PNG with no time or text chunk:
// the same frame gives the same bytes.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // 3 bytes a pixel, row after row
};

bool ReadRgb(const char* file, Rgb& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file)) {
    std::fprintf(stderr, "selv-icon: cannot read '%s': %s\n", file, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "selv-icon: cannot read '%s': %s\n", file, png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

// The length of [a0, a1) that lies in [b0, b1).
double Overlap(double a0, double a1, double b0, double b1) {
  const double lo = a0 > b0 ? a0 : b0;
  const double hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: selv-icon FRAME.png SIZE OUT.png\n", stderr);
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "selv-icon: SIZE wants 1..1024, not '%s'\n", argv[2]);
    return 2;
  }
  Rgb frame;
  if (!ReadRgb(argv[1], frame)) return 1;
  if (frame.height > frame.width) {
    std::fprintf(stderr, "selv-icon: '%s' is taller than wide; the icon fits a wide frame\n", argv[1]);
    return 1;
  }
  // Frame pixels per icon pixel, the same both ways; the picture's rows are
  // centred, the rest of the square is left transparent.
  const double step = static_cast<double>(frame.width) / size;
  const int rows = static_cast<int>(frame.height / step + 0.5);
  const int top = (size - rows) / 2;

  std::vector<unsigned char> icon(static_cast<size_t>(size) * size * 4, 0);
  for (int y = 0; y < rows; ++y) {
    const double y0 = y * step, y1 = (y + 1) * step;
    for (int x = 0; x < size; ++x) {
      const double x0 = x * step, x1 = (x + 1) * step;
      double sum[3] = {0, 0, 0};
      double area = 0;
      for (int sy = static_cast<int>(y0); sy < frame.height && sy < y1; ++sy) {
        const double wy = Overlap(y0, y1, sy, sy + 1);
        for (int sx = static_cast<int>(x0); sx < frame.width && sx < x1; ++sx) {
          const double w = wy * Overlap(x0, x1, sx, sx + 1);
          const unsigned char* p = &frame.pixels[(static_cast<size_t>(sy) * frame.width + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          area += w;
        }
      }
      unsigned char* q = &icon[(static_cast<size_t>(top + y) * size + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>(sum[c] / area + 0.5);
      q[3] = 255;
    }
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, argv[3], 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "selv-icon: cannot write '%s': %s\n", argv[3], png.message);
    return 1;
  }
  return 0;
}
