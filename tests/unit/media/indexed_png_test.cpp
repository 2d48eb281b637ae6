/*
 * Writes indexed images as PNG files and reads them back with libpng's low-level reader, which
 * yields the stored indexes and palette rather than converted colours. ReadPng opens the file and
 * owns all the buffers, while ReadPngInto fills them and may be cut short by libpng's error jump,
 * so a test must look at ok before trusting the rest. Other tests check that a refused write
 * leaves no file behind and that a second write to the same name replaces the first.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestImage.h"
#include "media/output/IndexedPng.h"

namespace selv::media {
namespace {

using fixture::OwnedImage;
using fixture::PatternImage;

// What the low-level libpng reader finds in a file.
struct PngContents {
  // Becomes true after the whole image has been read as 8-bit palette data. The size and type
  // fields can be filled in while this is still false.
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Plain C style on purpose: libpng reports errors by a long jump to the setjmp here, which
// must not skip destructors, so everything that owns memory lives in the caller.
bool ReadPngInto(std::FILE* in, PngContents& out, std::vector<png_bytep>& rows) {
  // Null error handlers select libpng's own, which print the message and jump to the setjmp point
  // set below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A later libpng error resumes here with a nonzero result, so one branch frees the structures
  // for both a failed allocation and a failed read. png and info are set before setjmp and not
  // changed until they are destroyed, so their values are still valid after the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, in);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The palette returned here belongs to libpng's info structure and must be copied before that is
  // destroyed.
  if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE)
    out.palette.assign(colours, colours + count);
  // The buffer below allows one byte per pixel, which holds for 8-bit palette images; other kinds
  // are left unread with ok false. The size limits keep a damaged header from asking for a huge
  // buffer.
  if (out.bitDepth == 8 && out.colourType == PNG_COLOR_TYPE_PALETTE && out.width < 4096 &&
      out.height < 4096) {
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    rows.resize(out.height);
    // The row pointers lead into one block, so pixels must have its final size first. With a width
    // of 3, row 2 starts at byte 6.
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = &out.pixels[static_cast<size_t>(y) * out.width];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    out.ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out.ok;
}

// A file that cannot be opened gives the same ok == false as one that cannot be decoded.
PngContents ReadPng(const std::filesystem::path& file) {
  PngContents contents;
  std::vector<png_bytep> rows;
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    ReadPngInto(in, contents, rows);
    std::fclose(in);
  }
  return contents;
}

TEST(IndexedPngTest, IndexesAndPaletteReadBackUnchanged) {
  TempDir dir;
  struct Case {
    int32_t width;
    int32_t height;
  };
  // None of the widths is a multiple of 4, so rows padded to such a boundary would read back
  // shifted.
  for (const Case& c : {Case{275, 116}, Case{1, 1}, Case{3, 40}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    OwnedImage image = PatternImage(c.width, c.height, 5);
    // Forces both ends of the index range into the picture. In the 1 x 1 case the two lines hit
    // the same pixel, which ends up as 255.
    image.At(0, 0) = 0;
    image.At(c.width - 1, c.height - 1) = 255;
    const auto file = dir.path / "frame.png";
    std::string error;
    ASSERT_TRUE(WriteIndexedPng(file, image.View(), error)) << error;
    const PngContents read = ReadPng(file);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(read.height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ(read.bitDepth, 8);
    EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(read.pixels, image.indexes);
    // Asserted, not just expected, because the loop below indexes that many entries.
    ASSERT_EQ(read.palette.size(), kPaletteEntries);
    for (size_t i = 0; i < kPaletteEntries; ++i) {
      EXPECT_EQ(read.palette[i].red, image.palette[i].red) << i;
      EXPECT_EQ(read.palette[i].green, image.palette[i].green) << i;
      EXPECT_EQ(read.palette[i].blue, image.palette[i].blue) << i;
    }
  }
}

TEST(IndexedPngTest, FailureLeavesNothingUnderTheTargetName) {
  TempDir dir;
  const OwnedImage good = PatternImage(4, 3);
  OwnedImage shortPixels = good;
  // Leaves 11 indexes for a 4 x 3 image that needs 12.
  shortPixels.indexes.pop_back();
  std::filesystem::create_directories(dir.path / "taken.png");  // a folder where the file should go

  struct Case {
    const char* name;
    std::filesystem::path file;
    IndexedImage image;
  };
  // Each row has a single fault. The empty size comes with no indexes, so their count agrees with
  // 0 x 3 and the size itself must be refused; the short palette has all its pixels but 16
  // entries.
  const Case cases[] = {
      {"missing folder", dir.path / "absent" / "frame.png", good.View()},
      {"target is a folder", dir.path / "taken.png", good.View()},
      {"too few indexes", dir.path / "short.png", shortPixels.View()},
      {"empty size", dir.path / "empty.png", IndexedImage{0, 3, {}, good.palette}},
      {"short palette", dir.path / "palette.png",
       IndexedImage{4, 3, good.indexes, std::span<const PaletteEntry>(good.palette).first(16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WriteIndexedPng(c.file, c.image, error));
    EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
  }
  // Only the folder made above remains: no target file, no temporary file.
  std::vector<std::string> left;
  // Directory order is unspecified, which does not matter here because a single entry is expected.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"taken.png"});
  // The folder that held the target name must not have received a file inside it either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path / "taken.png"));
}

TEST(IndexedPngTest, RewriteReplacesTheOldFileWhole) {
  TempDir dir;
  const auto file = dir.path / "frame.png";
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(file, PatternImage(20, 10, 1).View(), error)) << error;
  // The second image differs from the first in size and seed, so a leftover of the old file would
  // show as a width of 20 or as wrong pixels.
  const OwnedImage second = PatternImage(5, 4, 9);
  ASSERT_TRUE(WriteIndexedPng(file, second.View(), error)) << error;
  const PngContents read = ReadPng(file);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.width, 5u);
  EXPECT_EQ(read.pixels, second.indexes);
}

}  // namespace
}  // namespace selv::media
