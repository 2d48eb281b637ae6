#include "window/SkinBitmap.h"

#include <algorithm>
#include <cstring>

#include "render/FrameBuffers.h"

namespace selv {

namespace {

static_assert(kFrameBytes == 275 * 116);

// Layout of the file header: "BM", file size, two reserved words, offset of
// the pixel data from the start of the file.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kPixelOffsetAt = 10;

// Info header sizes this reader knows: the core header, the info header and
// its larger versions (two Adobe variants, version 4 and version 5). They all
// start with the fields of the info header, which is all the reader needs.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kKnownHeaderSizes[] = {kCoreHeaderSize, kInfoHeaderSize, 52, 56, 108, 124};

constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kRle8 = 1;          // BI_RLE8

uint16_t ReadU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

int32_t ReadI32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(ReadU32(b, at)); }

std::optional<SkinPicture> Refuse(std::string* whyNot, const char* reason) {
  if (whyNot) *whyNot = reason;
  return std::nullopt;
}

// What the headers say about the pixels.
struct Layout {
  int32_t width = 0;
  int64_t height = 0;  // negative for a top-down picture
  uint16_t planes = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t compression = kUncompressed;
  uint32_t pixelOffset = 0;
};

// Row r of an uncompressed file is stored at offset + r * stride, rows padded
// to four bytes, bottom row first unless the height is negative.
std::optional<SkinPicture> DecodeUncompressed(std::span<const uint8_t> bytes, const Layout& layout,
                                              int32_t height, std::string* whyNot) {
  const uint64_t stride = (static_cast<uint64_t>(layout.width) + 3) / 4 * 4;
  const uint64_t needed = stride * static_cast<uint64_t>(height);
  if (layout.pixelOffset > bytes.size() || needed > bytes.size() - layout.pixelOffset) {
    return Refuse(whyNot, "pixel rows run past the end of the file");
  }
  SkinPicture picture;
  picture.width = layout.width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(height));
  const bool topDown = layout.height < 0;
  for (int32_t r = 0; r < height; ++r) {
    const int32_t y = topDown ? r : height - 1 - r;
    const uint8_t* row = bytes.data() + layout.pixelOffset + static_cast<size_t>(r) * stride;
    std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(layout.width), row,
                static_cast<size_t>(layout.width));
  }
  return picture;
}

// RLE8: pairs of bytes. A count n > 0 repeats the next byte n times; a zero
// count is an escape: 0 ends the line, 1 ends the picture, 2 moves right and
// up by the next two bytes, 3..255 copies that many literal bytes, padded to
// an even length. Rows count from the bottom. Every run must stay inside its
// row and every move inside the picture; pixels nothing writes are 0. The
// data must end with the end-of-picture escape.
std::optional<SkinPicture> DecodeRle8(std::span<const uint8_t> bytes, const Layout& layout, int32_t height,
                                      std::string* whyNot) {
  if (layout.pixelOffset > bytes.size()) return Refuse(whyNot, "pixel data offset past the end of the file");
  const std::span<const uint8_t> data = bytes.subspan(layout.pixelOffset);
  const int32_t width = layout.width;
  SkinPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

  // Position: column x of row y counted from the bottom. y == height is past
  // the last row, where only the end of the picture may follow.
  int32_t x = 0, y = 0;
  auto rowStart = [&]() {
    return picture.pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
  };
  size_t i = 0;
  while (true) {
    if (data.size() - i < 2) return Refuse(whyNot, "RLE data ends without the end-of-bitmap mark");
    const uint8_t count = data[i];
    const uint8_t value = data[i + 1];
    i += 2;
    if (count > 0) {
      if (y >= height || count > width - x) return Refuse(whyNot, "RLE run past the end of a row");
      std::memset(rowStart() + x, value, count);
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (y >= height) return Refuse(whyNot, "RLE end of line past the last row");
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return picture;
      case 2: {  // delta
        if (data.size() - i < 2) return Refuse(whyNot, "RLE data ends inside a delta");
        const uint8_t dx = data[i];
        const uint8_t dy = data[i + 1];
        i += 2;
        if (dx > width - x || dy > height - y) return Refuse(whyNot, "RLE delta moves past the picture");
        x += dx;
        y += dy;
        break;
      }
      default: {  // absolute run of `value` literal bytes
        const size_t padded = static_cast<size_t>(value) + (value & 1u);
        if (data.size() - i < padded) return Refuse(whyNot, "RLE data ends inside a literal run");
        if (y >= height || value > width - x) return Refuse(whyNot, "RLE run past the end of a row");
        std::memcpy(rowStart() + x, data.data() + i, value);
        x += value;
        i += padded;
        break;
      }
    }
  }
}

}  // namespace

std::optional<SkinPicture> DecodeBmp(std::span<const uint8_t> bytes, std::string* whyNot) {
  if (bytes.size() < kFileHeaderSize + 4) return Refuse(whyNot, "file too short for a bitmap header");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Refuse(whyNot, "not a bitmap file (no \"BM\" mark)");

  Layout layout;
  layout.pixelOffset = ReadU32(bytes, kPixelOffsetAt);
  const uint32_t headerSize = ReadU32(bytes, kFileHeaderSize);
  if (std::find(std::begin(kKnownHeaderSizes), std::end(kKnownHeaderSizes), headerSize) ==
      std::end(kKnownHeaderSizes)) {
    return Refuse(whyNot, "unknown bitmap header size");
  }
  if (bytes.size() - kFileHeaderSize < headerSize)
    return Refuse(whyNot, "file ends inside the bitmap header");

  const size_t h = kFileHeaderSize;
  if (headerSize == kCoreHeaderSize) {
    // Core header: 16-bit unsigned width and height, planes, bits; always
    // bottom-up and uncompressed.
    layout.width = ReadU16(bytes, h + 4);
    layout.height = ReadU16(bytes, h + 6);
    layout.planes = ReadU16(bytes, h + 8);
    layout.bitsPerPixel = ReadU16(bytes, h + 10);
  } else {
    layout.width = ReadI32(bytes, h + 4);
    layout.height = ReadI32(bytes, h + 8);  // widened, so that negating INT32_MIN is safe
    layout.planes = ReadU16(bytes, h + 12);
    layout.bitsPerPixel = ReadU16(bytes, h + 14);
    layout.compression = ReadU32(bytes, h + 16);
  }

  if (layout.planes != 1) return Refuse(whyNot, "bitmap with other than one plane");
  if (layout.bitsPerPixel != 8) return Refuse(whyNot, "bitmap not of 8 bits per pixel");
  if (layout.compression != kUncompressed && layout.compression != kRle8) {
    return Refuse(whyNot, "bitmap compression neither none nor RLE8");
  }
  if (layout.width <= 0 || layout.height == 0)
    return Refuse(whyNot, "bitmap of zero or negative width, or zero height");
  const int64_t rows = layout.height < 0 ? -layout.height : layout.height;
  if (layout.width > kMaxBmpSide || rows > kMaxBmpSide ||
      static_cast<int64_t>(layout.width) * rows > kMaxBmpPixels) {
    return Refuse(whyNot, "bitmap too large");
  }
  if (layout.pixelOffset < kFileHeaderSize + headerSize) {
    return Refuse(whyNot, "pixel data offset inside the headers");
  }
  if (layout.pixelOffset > bytes.size()) return Refuse(whyNot, "pixel data offset past the end of the file");

  const int32_t height = static_cast<int32_t>(rows);
  if (layout.compression == kRle8) {
    if (layout.height < 0) return Refuse(whyNot, "top-down RLE8 bitmap");
    return DecodeRle8(bytes, layout, height, whyNot);
  }
  return DecodeUncompressed(bytes, layout, height, whyNot);
}

// A picture that is not 275 x 116 is cut and padded: its top-left 275 x 116
// region is used, and whatever the picture does not cover gets the
// background index. A picture of any size therefore loads, and the renderers
// always copy from a full 275 x 116 buffer.
void FitToFrame(const SkinPicture& picture, uint8_t (&out)[275 * 116]) {
  std::memset(out, kBackgroundIndex, sizeof out);
  if (picture.width <= 0 || picture.height <= 0) return;
  const size_t width = static_cast<size_t>(picture.width);
  const size_t copyWidth = std::min(width, static_cast<size_t>(kFrameWidth));
  // Only rows that the pixel vector holds in full are copied, so a picture
  // whose fields disagree with its pixels is still read inside bounds.
  const size_t rowsHeld = picture.pixels.size() / width;
  const size_t copyRows =
      std::min({static_cast<size_t>(picture.height), static_cast<size_t>(kFrameHeight), rowsHeld});
  for (size_t y = 0; y < copyRows; ++y) {
    std::memcpy(out + y * kFrameWidth, picture.pixels.data() + y * width, copyWidth);
  }
}

}  // namespace selv
