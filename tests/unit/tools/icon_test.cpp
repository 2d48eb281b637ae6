// selv-icon: the desktop icon is the whole frame fitted into a transparent
// square, each pixel the area average of the frame pixels it covers.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "media/output/IndexedPng.h"

namespace {

using Rgba = std::array<int, 4>;

// The frame: width x height palette indexes whose colours are greys of the index's value,
// except indexes 1 (pure red) and 2 (pure blue).
void WriteFrame(const std::filesystem::path& file, int width, int height,
                const std::vector<uint8_t>& indexes) {
  std::vector<selv::PaletteEntry> palette(selv::media::kPaletteEntries);
  for (size_t i = 0; i < palette.size(); ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[i] = {v, v, v, 0};
  }
  palette[1] = {255, 0, 0, 0};
  palette[2] = {0, 0, 255, 0};
  std::string error;
  ASSERT_TRUE(selv::media::WriteIndexedPng(file, {width, height, indexes, palette}, error)) << error;
}

// The icon's pixels, row after row, or nothing when it is not size x size.
std::vector<Rgba> ReadIcon(const std::filesystem::path& file, int size) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return {};
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) != 0;
  if (!ok || static_cast<int>(png.width) != size || static_cast<int>(png.height) != size) return {};
  std::vector<Rgba> pixels;
  for (size_t i = 0; i < bytes.size(); i += 4)
    pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
  return pixels;
}

int MakeIcon(const std::filesystem::path& frame, const std::string& size, const std::filesystem::path& icon) {
  const std::string command =
      std::string(SELV_ICON_BIN) + " " + frame.string() + " " + size + " " + icon.string();
  return std::system(command.c_str());
}

constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kRed = {255, 0, 0, 255};
constexpr Rgba kBlue = {0, 0, 255, 255};

TEST(Icon, TheFrameFillsTheWidthAndSitsInTheMiddleOfAClearSquare) {
  TempDir dir;
  // Two red columns then two blue ones, two rows high.
  WriteFrame(dir.path / "frame.png", 4, 2, {1, 1, 2, 2, 1, 1, 2, 2});
  struct Case {
    const char* size;
    std::vector<Rgba> pixels;
  };
  const Case cases[] = {
      // Each icon pixel averages a 2 x 2 block; one row of picture, on top as the odd row left over
      // goes below it.
      {"2", {kRed, kBlue, kClear, kClear}},
      // Each frame pixel becomes a 2 x 2 block: 4 rows of picture between 2 clear rows above and below.
      {"8",
       [] {
         std::vector<Rgba> p(64, kClear);
         for (int y = 2; y < 6; ++y)
           for (int x = 0; x < 8; ++x) p[static_cast<size_t>(y * 8 + x)] = x < 4 ? kRed : kBlue;
         return p;
       }()},
  };
  for (const Case& c : cases) {
    const auto icon = dir.path / (std::string(c.size) + ".png");
    ASSERT_EQ(MakeIcon(dir.path / "frame.png", c.size, icon), 0);
    EXPECT_EQ(ReadIcon(icon, std::atoi(c.size)), c.pixels) << "size " << c.size;
  }
}

TEST(Icon, AnIconPixelWeighsTheFramePixelsByTheShareItCovers) {
  TempDir dir;
  // Greys 0, 90 and 180 in a row; at size 2 each icon pixel covers 1.5 frame pixels:
  // (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150. The 1 row of picture
  // (1 / 1.5 rounded) lies on top.
  WriteFrame(dir.path / "frame.png", 3, 1, {0, 90, 180});
  ASSERT_EQ(MakeIcon(dir.path / "frame.png", "2", dir.path / "icon.png"), 0);
  const std::vector<Rgba> expected = {{30, 30, 30, 255}, {150, 150, 150, 255}, kClear, kClear};
  EXPECT_EQ(ReadIcon(dir.path / "icon.png", 2), expected);
}

// Little-endian fields of a Windows file.
unsigned Field(const std::string& bytes, size_t at, int size) {
  unsigned v = 0;
  for (int k = size - 1; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
  return v;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Windows icon holds a 32-bit picture a size, each the picture the PNG
// icon of that size has (bottom row first, BGRA), with a mask set where it
// is clear; the installer's pictures are the frame centred on black.
TEST(Icon, TheWindowsIconAndPicturesAreTheSameFitting) {
  TempDir dir;
  WriteFrame(dir.path / "frame.png", 4, 2, {1, 1, 2, 2, 1, 1, 2, 2});
  ASSERT_EQ(MakeIcon(dir.path / "frame.png", "2,8", dir.path / "icon.ico"), 0);
  const std::string ico = ReadAll(dir.path / "icon.ico");
  ASSERT_GE(ico.size(), 6u + 2 * 16);
  EXPECT_EQ(Field(ico, 0, 2), 0u);
  EXPECT_EQ(Field(ico, 2, 2), 1u);
  ASSERT_EQ(Field(ico, 4, 2), 2u);
  for (int k = 0; k < 2; ++k) {
    const int size = k == 0 ? 2 : 8;
    SCOPED_TRACE(size);
    const size_t entry = 6 + 16 * static_cast<size_t>(k);
    EXPECT_EQ(Field(ico, entry, 1), static_cast<unsigned>(size));
    EXPECT_EQ(Field(ico, entry + 6, 2), 32u);
    const size_t image = Field(ico, entry + 12, 4);
    ASSERT_LE(image + 40 + static_cast<size_t>(size * size * 4), ico.size());
    EXPECT_EQ(Field(ico, image + 4, 4), static_cast<unsigned>(size));
    EXPECT_EQ(Field(ico, image + 8, 4), static_cast<unsigned>(2 * size));
    ASSERT_EQ(MakeIcon(dir.path / "frame.png", std::to_string(size), dir.path / "same.png"), 0);
    const std::vector<Rgba> png = ReadIcon(dir.path / "same.png", size);
    ASSERT_EQ(png.size(), static_cast<size_t>(size * size));
    const size_t pixels = image + 40;
    const size_t mask = pixels + static_cast<size_t>(size * size * 4);
    const size_t maskPitch = static_cast<size_t>((size + 31) / 32 * 4);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const size_t at = pixels + (static_cast<size_t>(size - 1 - y) * size + x) * 4;
        const Rgba bgra = {static_cast<unsigned char>(ico[at + 2]), static_cast<unsigned char>(ico[at + 1]),
                           static_cast<unsigned char>(ico[at]), static_cast<unsigned char>(ico[at + 3])};
        EXPECT_EQ(bgra, png[static_cast<size_t>(y * size + x)]) << x << "," << y;
        const bool masked =
            (static_cast<unsigned char>(ico[mask + static_cast<size_t>(size - 1 - y) * maskPitch + x / 8]) &
             (0x80 >> (x % 8))) != 0;
        EXPECT_EQ(masked, png[static_cast<size_t>(y * size + x)][3] == 0) << x << "," << y;
      }
    }
  }

  // 8 x 6: the 4 x 2 frame doubled, one black row above and below.
  ASSERT_EQ(MakeIcon(dir.path / "frame.png", "8x6", dir.path / "side.bmp"), 0);
  const std::string bmp = ReadAll(dir.path / "side.bmp");
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Field(bmp, 18, 4), 8u);
  EXPECT_EQ(Field(bmp, 22, 4), 6u);
  EXPECT_EQ(Field(bmp, 28, 2), 24u);
  const size_t rows = Field(bmp, 10, 4);
  const auto pixel = [&](int x, int y) {  // RGB of the picture's row y from the top
    const size_t at = rows + static_cast<size_t>(5 - y) * 24 + static_cast<size_t>(x) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(bmp[at + 2]),
                              static_cast<unsigned char>(bmp[at + 1]), static_cast<unsigned char>(bmp[at])};
  };
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(7, 5), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(0, 1), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(7, 4), (std::array<int, 3>{0, 0, 255}));
}

TEST(Icon, BadArgumentsAndUnreadableFramesFail) {
  TempDir dir;
  WriteFrame(dir.path / "frame.png", 4, 2, {1, 1, 2, 2, 1, 1, 2, 2});
  EXPECT_NE(MakeIcon(dir.path / "frame.png", "0", dir.path / "a.png"), 0);
  EXPECT_NE(MakeIcon(dir.path / "frame.png", "big", dir.path / "a.png"), 0);
  EXPECT_NE(MakeIcon(dir.path / "missing.png", "48", dir.path / "a.png"), 0);
  // A frame taller than wide would not fit the square's width.
  WriteFrame(dir.path / "tall.png", 1, 3, {1, 1, 2});
  EXPECT_NE(MakeIcon(dir.path / "tall.png", "2", dir.path / "a.png"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "a.png"));
}

}  // namespace
