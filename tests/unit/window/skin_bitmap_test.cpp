/*
 * Checks that DecodeBmp turns an 8-bit bitmap file into rows of palette indices with the top row
 * first, and that FitToFrame cuts or pads such a picture to 275 by 116. Build writes a file from a
 * BmpFile without checking its fields, so the same writer makes good files and broken ones.
 * Pattern gives a pixel's expected value from its position; StoredRows puts it into files and
 * ExpectPattern looks for it after decoding. A refused file must yield no picture, and a reason
 * when the caller asks for one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/SkinBitmap.h"

namespace selv {
namespace {

// A small bitmap file writer: file header, one of the known info headers
// (any bytes beyond the first 40 are filler), a colour table of junk that the
// reader must skip, then the pixel data as given.
struct BmpFile {
  // 12 selects the core header, with 16-bit sizes and three-byte colour entries. Other values get
  // the 40-byte layout, filled up to this size when it is larger.
  uint32_t headerSize = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative for top-down
  uint16_t planes = 1;
  uint16_t bitsPerPixel = 8;
  uint32_t compression = 0;
  uint32_t tableEntries = 4;
  std::optional<uint32_t> pixelOffset;  // default: just after the colour table
  std::vector<uint8_t> data;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

std::vector<uint8_t> Build(const BmpFile& f) {
  const uint32_t entrySize = f.headerSize == 12 ? 3 : 4;
  // With the default fields this is 14 + 40 + 4 * 4 = 70. A test that sets pixelOffset changes
  // only the number in the header; the data is still written right here, after the table.
  const uint32_t tableEnd = 14 + f.headerSize + f.tableEntries * entrySize;
  const uint32_t offset = f.pixelOffset.value_or(tableEnd);
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, tableEnd + static_cast<uint32_t>(f.data.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, f.headerSize);
  if (f.headerSize == 12) {
    // The casts keep the low 16 bits, so a negative height would lose its meaning here; top-down
    // pictures need a longer header.
    Put16(b, static_cast<uint32_t>(f.width));
    Put16(b, static_cast<uint32_t>(f.height));
    Put16(b, f.planes);
    Put16(b, f.bitsPerPixel);
  } else {
    Put32(b, static_cast<uint32_t>(f.width));
    Put32(b, static_cast<uint32_t>(f.height));
    Put16(b, f.planes);
    Put16(b, f.bitsPerPixel);
    Put32(b, f.compression);
    Put32(b, static_cast<uint32_t>(f.data.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, f.tableEntries);
    Put32(b, 0);
    while (b.size() < 14 + f.headerSize) b.push_back(0x5A);
  }
  for (uint32_t i = 0; i < f.tableEntries * entrySize; ++i) b.push_back(static_cast<uint8_t>(0xC0 + i));
  b.insert(b.end(), f.data.begin(), f.data.end());
  return b;
}

// Values wrap at 256: (4, 2) gives 28 + 62 + 1 = 91, and (274, 115) gives 5484, stored as 108.
// Direct neighbours differ in both directions, so a picture shifted by one pixel or row does not
// match.
uint8_t Pattern(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * 31 + 1); }

// Pattern rows as an uncompressed file stores them: padded to four bytes with
// a marker value, bottom row first unless top-down.
std::vector<uint8_t> StoredRows(int32_t width, int32_t height, bool topDown) {
  std::vector<uint8_t> data;
  // Rounds up to a multiple of four: 5 becomes 8, which leaves three marker bytes, and 275 becomes
  // 276 with one.
  const int32_t stride = (width + 3) / 4 * 4;
  for (int32_t r = 0; r < height; ++r) {
    const int32_t y = topDown ? r : height - 1 - r;
    for (int32_t x = 0; x < stride; ++x) data.push_back(x < width ? Pattern(x, y) : 0xEE);
  }
  return data;
}

BmpFile Uncompressed(int32_t width, int32_t height, bool topDown = false) {
  BmpFile f;
  f.width = width;
  f.height = topDown ? -height : height;
  f.data = StoredRows(width, height, topDown);
  return f;
}

// Decodes from a heap block of exactly the file's size, so that the
// sanitizer build catches any read past its end.
std::optional<SkinPicture> Decode(const std::vector<uint8_t>& bytes, std::string* whyNot = nullptr) {
  const size_t n = bytes.size();
  std::unique_ptr<uint8_t[]> exact(new uint8_t[n == 0 ? 1 : n]);
  // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (n > 0) std::memcpy(exact.get(), bytes.data(), n);
  return DecodeBmp(std::span<const uint8_t>(exact.get(), n), whyNot);
}

uint8_t At(const SkinPicture& p, int32_t x, int32_t y) {
  // at throws on an index outside the pixels, so a picture that is too short fails the test
  // instead of reading stray memory.
  return p.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x));
}

void ExpectPattern(const SkinPicture& p, int32_t width, int32_t height) {
  ASSERT_EQ(p.width, width);
  ASSERT_EQ(p.height, height);
  // Checked before the loop reads any pixel. A failed ASSERT leaves only this helper; the calling
  // test goes on after it.
  ASSERT_EQ(p.pixels.size(), static_cast<size_t>(width * height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      ASSERT_EQ(At(p, x, y), Pattern(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST(DecodeBmpTest, UncompressedInEveryHeaderOrientationAndPadding) {
  for (uint32_t headerSize : {12u, 40u, 52u, 56u, 108u, 124u}) {
    // These widths need 3, 2, 1, 0, 3, 1 and 1 padding bytes, so each possible amount occurs.
    for (int32_t width : {1, 2, 3, 4, 5, 7, 275}) {
      for (bool topDown : {false, true}) {
        if (topDown && headerSize == 12) continue;  // the core header has no sign
        SCOPED_TRACE("header " + std::to_string(headerSize) + ", width " + std::to_string(width) +
                     (topDown ? ", top-down" : ", bottom-up"));
        BmpFile f = Uncompressed(width, 3, topDown);
        f.headerSize = headerSize;
        std::string why;
        const auto p = Decode(Build(f), &why);
        ASSERT_TRUE(p) << why;
        ExpectPattern(*p, width, 3);
      }
    }
  }
}

TEST(DecodeBmpTest, RowZeroIsTheTopRowOfTheFullSizePicture) {
  const auto bottomUp = Decode(Build(Uncompressed(275, 116)));
  const auto topDown = Decode(Build(Uncompressed(275, 116, true)));
  ASSERT_TRUE(bottomUp && topDown);
  EXPECT_EQ(bottomUp->pixels, topDown->pixels);
  // The last stored row of a bottom-up file is the top row.
  EXPECT_EQ(At(*bottomUp, 0, 0), Pattern(0, 0));
  EXPECT_EQ(At(*bottomUp, 274, 0), Pattern(274, 0));
  EXPECT_EQ(At(*bottomUp, 0, 115), Pattern(0, 115));
  EXPECT_EQ(At(*bottomUp, 274, 115), Pattern(274, 115));
  EXPECT_EQ(At(*bottomUp, 100, 50), Pattern(100, 50));
}

TEST(DecodeBmpTest, ColourTableAndPixelOffsetGapAreSkipped) {
  BmpFile f = Uncompressed(5, 2);
  f.tableEntries = 256;
  auto p = Decode(Build(f));
  ASSERT_TRUE(p);
  ExpectPattern(*p, 5, 2);

  // Bytes between the colour table and the pixels are skipped too.
  f.tableEntries = 0;
  // The table now ends at 54 and the pixels begin at 60, after the six filler bytes put in front
  // of the data.
  f.pixelOffset = 14 + 40 + 6;
  f.data.insert(f.data.begin(), 6, 0x77);
  p = Decode(Build(f));
  ASSERT_TRUE(p);
  ExpectPattern(*p, 5, 2);
}

// A 6 x 4 picture, rows counted from the bottom in the data:
//   row 0: run of 3 x 0x81, odd literal [1 2 3] with its pad byte, end of line;
//   row 1: even literal [10 11 12 13], run of 2 x 0x90, end of line;
//   row 2: delta (1, 0), run of 2 x 0xA0, delta (2, 1) into row 3;
//   row 3: run of 1 x 0xB0 at column 5, end of bitmap.
// Pixels the data skips stay 0.
TEST(DecodeBmpTest, Rle8WithEveryEscape) {
  BmpFile f;
  f.width = 6;
  f.height = 4;
  f.compression = 1;
  // The columns stay within the width of 6: 3 + 3 in the first row, 4 + 2 in the second, and in
  // the third 1 + 2 = 3, which the delta moves on to 5. The literal of three needs its pad byte to
  // keep the codes on even positions; the literal of four has none.
  f.data = {
      3, 0x81, 0,  3,  1,  2,  3, 0,  // run, odd literal with its pad byte
      0, 0,                           // end of line
      0, 4,    10, 11, 12, 13,        // even literal
      2, 0x90, 0,  0,                 // run, end of line
      0, 2,    1,  0,                 // delta right by 1
      2, 0xA0,                        // run at columns 1..2
      0, 2,    2,  1,                 // delta to column 5 of row 3
      1, 0xB0, 0,  1,                 // run, end of bitmap
  };
  std::string why;
  const auto p = Decode(Build(f), &why);
  ASSERT_TRUE(p) << why;
  ASSERT_EQ(p->width, 6);
  ASSERT_EQ(p->height, 4);
  // Top row first: data row r is picture row 3 - r.
  const std::vector<uint8_t> expected = {
      0,    0,    0,    0,  0,    0xB0,  // row 3
      0,    0xA0, 0xA0, 0,  0,    0,     // row 2
      10,   11,   12,   13, 0x90, 0x90,  // row 1
      0x81, 0x81, 0x81, 1,  2,    3,     // row 0
  };
  EXPECT_EQ(p->pixels, expected);
}

TEST(DecodeBmpTest, Rle8EndOfLineAfterTheLastRowIsAllowedBeforeTheEnd) {
  BmpFile f;
  f.width = 2;
  f.height = 2;
  f.compression = 1;
  // The second end of line puts the position on row 2, one past the last. That is accepted because
  // only the end code follows. Data rows come bottom first, so the 8s end up on top.
  f.data = {2, 7, 0, 0, 2, 8, 0, 0, 0, 1};
  const auto p = Decode(Build(f));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pixels, (std::vector<uint8_t>{8, 8, 7, 7}));
}

TEST(DecodeBmpTest, SizeLimits) {
  BmpFile f;
  f.compression = 1;
  // The data is just the end-of-bitmap code, so a picture of the largest size needs only two bytes
  // of input.
  f.data = {0, 1};
  f.width = kMaxBmpSide;
  f.height = static_cast<int32_t>(kMaxBmpPixels / kMaxBmpSide);
  const auto largest = Decode(Build(f));
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->pixels.size(), static_cast<size_t>(kMaxBmpPixels));

  f.height += 1;
  std::string why;
  EXPECT_FALSE(Decode(Build(f), &why));
  EXPECT_FALSE(why.empty());
}

// Every prefix of a good file is refused without reading past its end.
TEST(DecodeBmpTest, EveryTruncationIsRefused) {
  BmpFile rle;
  rle.width = 4;
  rle.height = 2;
  rle.compression = 1;
  // After the literal of three, the delta moves one right to column 4, which equals the width.
  // That is allowed as long as nothing is drawn there; in the malformed cases a delta to column 5
  // is refused.
  rle.data = {4, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 1, 0, 0, 1};
  for (const BmpFile& f : {Uncompressed(5, 3), Uncompressed(3, 2, true), rle}) {
    const std::vector<uint8_t> whole = Build(f);
    ASSERT_TRUE(Decode(whole));
    // For the uncompressed files the longest prefix lacks just one padding byte and is still
    // refused, so the last row must be complete with its padding.
    for (size_t n = 0; n < whole.size(); ++n) {
      std::string why;
      EXPECT_FALSE(
          Decode(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)), &why))
          << "prefix of " << n << " bytes";
      EXPECT_FALSE(why.empty());
    }
  }
}

struct Malformed {
  const char* name;
  std::vector<uint8_t> bytes;
};

// f is a copy, so the shared good file stays unchanged. change is a plain function pointer, so the
// lambdas passed in cannot capture anything.
BmpFile With(BmpFile f, void (*change)(BmpFile&)) {
  change(f);
  return f;
}

BmpFile Rle(int32_t width, int32_t height, std::vector<uint8_t> data) {
  BmpFile f;
  f.width = width;
  f.height = height;
  f.compression = 1;
  f.data = std::move(data);
  return f;
}

std::vector<uint8_t> Poke32(std::vector<uint8_t> b, size_t at, uint32_t v) {
  // Stores the lowest byte first. Offset 18, used below, is the width field: 14 bytes of file
  // header plus the 4-byte header size.
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

TEST(DecodeBmpTest, MalformedFilesAreRefusedWithAReason) {
  const BmpFile good = Uncompressed(4, 2);
  const std::vector<uint8_t> goodBytes = Build(good);
  std::vector<uint8_t> notBm = goodBytes;
  notBm[1] = 'A';
  // The uncompressed cases start from a 4 by 2 picture whose pixels run from offset 70 to the end
  // at 78, so an offset of 71 leaves seven bytes for eight pixels. In the RLE cases runs of 3 and
  // 2 make five columns in a width of 4, and a delta up by 2 lands past the last row, where a run
  // must be refused.
  const std::vector<Malformed> cases = {
      {"empty", {}},
      {"truncated file header", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 10)},
      {"truncated info header", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 30)},
      {"no BM mark", notBm},
      {"unknown header size 64", Build(With(good, [](BmpFile& f) { f.headerSize = 64; }))},
      {"unknown header size 0", Build(With(good, [](BmpFile& f) { f.headerSize = 0; }))},
      {"truncated pixels", std::vector<uint8_t>(goodBytes.begin(), goodBytes.end() - 1)},
      {"offset past end", Build(With(good, [](BmpFile& f) { f.pixelOffset = 100000; }))},
      {"offset 0xFFFFFFFF", Build(With(good, [](BmpFile& f) { f.pixelOffset = 0xFFFFFFFF; }))},
      {"offset inside the headers", Build(With(good, [](BmpFile& f) { f.pixelOffset = 20; }))},
      {"offset leaves too few rows", Build(With(good, [](BmpFile& f) { f.pixelOffset = 14 + 40 + 16 + 1; }))},
      {"24-bit", Build(With(good, [](BmpFile& f) { f.bitsPerPixel = 24; }))},
      {"1-bit", Build(With(good, [](BmpFile& f) { f.bitsPerPixel = 1; }))},
      {"4-bit", Build(With(good, [](BmpFile& f) { f.bitsPerPixel = 4; }))},
      {"32-bit", Build(With(good, [](BmpFile& f) { f.bitsPerPixel = 32; }))},
      {"core header 24-bit", Build(With(good, [](BmpFile& f) { f.headerSize = 12;
        f.bitsPerPixel = 24; }))},
      {"RLE4", Build(With(good, [](BmpFile& f) { f.compression = 2; }))},
      {"bitfields", Build(With(good, [](BmpFile& f) { f.compression = 3; }))},
      {"bitfields in a V5 header",
       Build(With(good, [](BmpFile& f) { f.headerSize = 124;
         f.compression = 3; }))},
      {"JPEG", Build(With(good, [](BmpFile& f) { f.compression = 4; }))},
      {"PNG", Build(With(good, [](BmpFile& f) { f.compression = 5; }))},
      {"no planes", Build(With(good, [](BmpFile& f) { f.planes = 0; }))},
      {"width 0", Build(With(good, [](BmpFile& f) { f.width = 0; }))},
      {"height 0", Build(With(good, [](BmpFile& f) { f.height = 0; }))},
      {"negative width", Build(With(good, [](BmpFile& f) { f.width = -4; }))},
      {"width 1e9", Build(With(good, [](BmpFile& f) { f.width = 1000000000; }))},
      {"height 1e9", Build(With(good, [](BmpFile& f) { f.height = 1000000000; }))},
      {"height -1e9", Build(With(good, [](BmpFile& f) { f.height = -1000000000; }))},
      {"height INT32_MIN", Build(With(good, [](BmpFile& f) { f.height = INT32_MIN; }))},
      {"width one past the side limit", Build(With(good, [](BmpFile& f) { f.width = kMaxBmpSide + 1; }))},
      {"pixel count past the limit",
       Build(With(good, [](BmpFile& f) { f.width = kMaxBmpSide;
         f.height = kMaxBmpSide; }))},
      {"core header width 0", Build(With(good, [](BmpFile& f) { f.headerSize = 12;
         f.width = 0; }))},
      {"core header truncated pixels",
       [&] {
         BmpFile f = good;
         f.headerSize = 12;
         f.data.pop_back();
         return Build(f);
       }()},
      {"RLE run past the row end", Build(Rle(4, 2, {5, 1, 0, 1}))},
      {"RLE run past the row end after a run", Build(Rle(4, 2, {3, 1, 2, 1, 0, 1}))},
      {"RLE literal past the row end", Build(Rle(4, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1}))},
      {"RLE delta past the right edge", Build(Rle(4, 2, {0, 2, 5, 0, 0, 1}))},
      {"RLE delta past the top", Build(Rle(4, 2, {0, 2, 0, 3, 0, 1}))},
      {"RLE delta to the top then a run", Build(Rle(4, 2, {0, 2, 0, 2, 1, 1, 0, 1}))},
      {"RLE end of line past the last row", Build(Rle(4, 1, {0, 0, 0, 0, 0, 1}))},
      {"RLE run in the row past the last", Build(Rle(4, 1, {4, 1, 0, 0, 1, 1, 0, 1}))},
      {"RLE without end of bitmap", Build(Rle(4, 2, {4, 1, 0, 0, 4, 2, 0, 0}))},
      {"RLE ending inside a delta", Build(Rle(4, 2, {0, 2, 1}))},
      {"RLE ending inside a literal", Build(Rle(4, 2, {0, 4, 1, 2, 3}))},
      {"RLE ending before a literal's pad byte", Build(Rle(4, 2, {0, 3, 1, 2, 3}))},
      {"RLE with an odd last byte", Build(Rle(4, 2, {4, 1, 0}))},
      {"RLE with no data", Build(Rle(4, 2, {}))},
      {"top-down RLE", Build(Rle(4, -2, {0, 1}))},
      {"width field 0xFFFFFFFF", Poke32(goodBytes, 18, 0xFFFFFFFF)},
  };
  for (const Malformed& c : cases) {
    std::string why;
    EXPECT_FALSE(Decode(c.bytes, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(DecodeBmpTest, ReasonIsOptional) { EXPECT_FALSE(Decode({'B', 'M'})); }

SkinPicture PatternPicture(int32_t width, int32_t height) {
  SkinPicture p;
  p.width = width;
  p.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) p.pixels.push_back(Pattern(x, y));
  }
  return p;
}

// Taking the array by reference keeps the frame size in the type. The index is not checked, so
// callers must stay within 275 by 116.
uint8_t OutAt(const uint8_t (&out)[275 * 116], int32_t x, int32_t y) { return out[y * 275 + x]; }

TEST(FitToFrameTest, FullSizePictureIsCopiedAsItIs) {
  uint8_t out[275 * 116];
  const SkinPicture p = PatternPicture(275, 116);
  FitToFrame(p, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), p.pixels);
}

TEST(FitToFrameTest, SmallerPictureIsPaddedWithTheBackgroundIndex) {
  uint8_t out[275 * 116];
  // Zeroing first makes sure that each 128 found below was written by the call.
  std::memset(out, 0, sizeof out);
  FitToFrame(PatternPicture(10, 5), out);
  for (int32_t y = 0; y < 116; ++y) {
    for (int32_t x = 0; x < 275; ++x) {
      const uint8_t expected = x < 10 && y < 5 ? Pattern(x, y) : 128;
      ASSERT_EQ(OutAt(out, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(FitToFrameTest, LargerPictureIsCutToItsTopLeft) {
  uint8_t out[275 * 116];
  // Source rows are 300 bytes long and frame rows 275, so copying in one block would put pixel
  // (275, 0) at the start of row 1. Each row has to be cut by itself, and the last 14 rows
  // dropped.
  FitToFrame(PatternPicture(300, 130), out);
  for (int32_t y = 0; y < 116; ++y) {
    for (int32_t x = 0; x < 275; ++x) ASSERT_EQ(OutAt(out, x, y), Pattern(x, y)) << x << ", " << y;
  }
}

TEST(FitToFrameTest, WideAndShortOrNarrowAndTallPictures) {
  uint8_t out[275 * 116];
  // Each of these pictures is too large one way and too small the other, so cutting and padding
  // must be decided separately for width and height.
  FitToFrame(PatternPicture(400, 2), out);
  EXPECT_EQ(OutAt(out, 274, 1), Pattern(274, 1));
  EXPECT_EQ(OutAt(out, 0, 2), 128);
  FitToFrame(PatternPicture(3, 200), out);
  EXPECT_EQ(OutAt(out, 2, 115), Pattern(2, 115));
  EXPECT_EQ(OutAt(out, 3, 115), 128);
}

TEST(FitToFrameTest, EmptyOrInconsistentPictureStaysInBounds) {
  uint8_t out[275 * 116];
  FitToFrame(SkinPicture{}, out);
  for (uint8_t v : out) ASSERT_EQ(v, 128);

  // Fields that promise more than the pixels hold: only whole rows held are used.
  SkinPicture p = PatternPicture(10, 2);
  p.height = 50;
  // 25 bytes hold two whole rows of ten and half of a third. The five added bytes are 0, so row 2
  // would begin with 0 if the partial row were copied; it must be 128.
  p.pixels.resize(25);
  FitToFrame(p, out);
  EXPECT_EQ(OutAt(out, 9, 1), Pattern(9, 1));
  EXPECT_EQ(OutAt(out, 0, 2), 128);
}

TEST(FitToFrameTest, DecodedBottomUpFileLandsTopRowFirst) {
  const auto p = Decode(Build(Uncompressed(275, 116)));
  ASSERT_TRUE(p);
  uint8_t out[275 * 116];
  // Joins the two steps: no flip is needed here, because the decoder has already put the top row
  // first.
  FitToFrame(*p, out);
  EXPECT_EQ(OutAt(out, 0, 0), Pattern(0, 0));
  EXPECT_EQ(OutAt(out, 274, 115), Pattern(274, 115));
}

}  // namespace
}  // namespace selv
