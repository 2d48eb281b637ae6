// selv-icon: the desktop icon, drawn from one of the plug-in's own frames.
//
//   selv-icon FRAME.png SIZE OUT.png
//   selv-icon FRAME.png SIZE,SIZE,... OUT.ico      the Windows icon, a picture a size
//   selv-icon FRAME.png WIDTHxHEIGHT OUT.bmp       a 24-bit picture of that size, the
//                                                  frame centred on black (the
//                                                  installer's header and side pictures)
//
// The whole frame (the box with its lit steps on all four sides), resampled to
// SIZE pixels wide with its own proportions and centred on a transparent
// SIZE x SIZE square. Each icon pixel is the average of the frame area it
// covers, weighted by the covered fraction of each frame pixel, so the small
// sizes stay smooth. The output is an RGBA PNG with no time or text chunk:
// the same frame gives the same bytes.
#include <png.h>

#include <algorithm>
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

// The frame resampled to `width` pixels with its own proportions, centred
// in a width x height RGBA picture on `background` (alpha 0 for none).
std::vector<unsigned char> Fitted(const Rgb& frame, int width, int height,
                                  const unsigned char background[4]) {
  const double step =
      std::max(static_cast<double>(frame.width) / width, static_cast<double>(frame.height) / height);
  const int columns = std::min(width, static_cast<int>(frame.width / step + 0.5));
  const int rows = std::min(height, static_cast<int>(frame.height / step + 0.5));
  const int left = (width - columns) / 2, top = (height - rows) / 2;
  std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < picture.size(); i += 4)
    for (int c = 0; c < 4; ++c) picture[i + c] = background[c];
  for (int y = 0; y < rows; ++y) {
    const double y0 = y * step, y1 = (y + 1) * step;
    for (int x = 0; x < columns; ++x) {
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
      unsigned char* q = &picture[(static_cast<size_t>(top + y) * width + left + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>(sum[c] / area + 0.5);
      q[3] = 255;
    }
  }
  return picture;
}

void Put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteFile(const char* file, const std::string& bytes) {
  FILE* out = std::fopen(file, "wb");
  const bool ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out != nullptr && std::fclose(out) != 0) return false;
  if (!ok) std::fprintf(stderr, "selv-icon: cannot write '%s'\n", file);
  return ok;
}

// A 40-byte BITMAPINFOHEADER.
void PutInfoHeader(std::string& out, int width, int height, int bits, unsigned imageBytes) {
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(width));
  Put32(out, static_cast<unsigned>(height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);  // no compression
  Put32(out, imageBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
}

// A Windows icon with one 32-bit picture a size (the frame on transparency),
// each a device-independent bitmap with its mask, as every Windows reads.
bool WriteIco(const Rgb& frame, const std::vector<int>& sizes, const char* file) {
  const unsigned char clear[4] = {0, 0, 0, 0};
  std::vector<std::string> images;
  for (const int size : sizes) {
    const std::vector<unsigned char> rgba = Fitted(frame, size, size, clear);
    const int maskPitch = ((size + 31) / 32) * 4;
    std::string image;
    PutInfoHeader(image, size, 2 * size, 32, static_cast<unsigned>(size * size * 4 + maskPitch * size));
    for (int y = size - 1; y >= 0; --y) {  // bottom row first, in BGRA
      for (int x = 0; x < size; ++x) {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        image.push_back(static_cast<char>(p[2]));
        image.push_back(static_cast<char>(p[1]));
        image.push_back(static_cast<char>(p[0]));
        image.push_back(static_cast<char>(p[3]));
      }
    }
    for (int y = size - 1; y >= 0; --y) {  // the mask: set where transparent
      std::string row(static_cast<size_t>(maskPitch), '\0');
      for (int x = 0; x < size; ++x)
        if (rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0)
          row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      image += row;
    }
    images.push_back(std::move(image));
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, static_cast<unsigned>(sizes.size()));
  unsigned offset = static_cast<unsigned>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
    out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
    out.push_back(0);  // no colour table
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<unsigned>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return WriteFile(file, out);
}

// A 24-bit bitmap file of the frame centred on black.
bool WriteBmp(const Rgb& frame, int width, int height, const char* file) {
  const unsigned char black[4] = {0, 0, 0, 255};
  const std::vector<unsigned char> rgba = Fitted(frame, width, height, black);
  const int pitch = (width * 3 + 3) / 4 * 4;
  const unsigned imageBytes = static_cast<unsigned>(pitch * height);
  std::string out = "BM";
  Put32(out, 14 + 40 + imageBytes);
  Put32(out, 0);
  Put32(out, 14 + 40);
  PutInfoHeader(out, width, height, 24, imageBytes);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(pitch), '\0');
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      row[static_cast<size_t>(3 * x)] = static_cast<char>(p[2]);
      row[static_cast<size_t>(3 * x + 1)] = static_cast<char>(p[1]);
      row[static_cast<size_t>(3 * x + 2)] = static_cast<char>(p[0]);
    }
    out += row;
  }
  return WriteFile(file, out);
}

bool EndsWith(const std::string& text, const char* end) {
  const std::string e(end);
  return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: selv-icon FRAME.png SIZE OUT.png | SIZE,SIZE,... OUT.ico | WIDTHxHEIGHT OUT.bmp\n",
               stderr);
    return 2;
  }
  const std::string out = argv[3];
  if (EndsWith(out, ".ico") || EndsWith(out, ".bmp")) {
    Rgb frame;
    if (!ReadRgb(argv[1], frame)) return 1;
    std::vector<int> numbers;
    for (const char* p = argv[2]; *p != '\0';) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p || n < 1 || n > 1024) {
        std::fprintf(stderr, "selv-icon: cannot read the sizes '%s'\n", argv[2]);
        return 2;
      }
      numbers.push_back(static_cast<int>(n));
      p = *end == '\0' ? end : end + 1;
    }
    if (EndsWith(out, ".ico")) return WriteIco(frame, numbers, argv[3]) ? 0 : 1;
    if (numbers.size() != 2) {
      std::fprintf(stderr, "selv-icon: a bitmap wants WIDTHxHEIGHT, not '%s'\n", argv[2]);
      return 2;
    }
    return WriteBmp(frame, numbers[0], numbers[1], argv[3]) ? 0 : 1;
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
