// The picture of a music video: each source frame enlarged by a whole number
// (nearest neighbour, every pixel a square of scale x scale), centred on a
// canvas of the frame's border colour, and padded with that colour to the
// sides the codec takes. Nothing is resampled.
//
// Two kinds of picture: limited-range BT.709 4:2:0 (the lossy codecs) and
// packed 8-bit BGR (the lossless one, which keeps the palette's colours
// exactly). In 4:2:0 a chroma sample covers a block of 2 x 2 pixels; at an
// even scale the enlarged pixels are whole blocks (the picture's place on the
// canvas is kept on even pixels), so no colour bleeds across the palette's
// edges. At an odd scale a block across an edge takes the mean of its pixels'
// chroma.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/output/AnimationFormat.h"
#include "media/output/IndexedImage.h"

namespace selv::media {

enum class PictureKind {
  kYuv420,  // planes Y (width x height), U and V (each width/2 x height/2)
  kBgr24,   // one plane, 3 bytes a pixel: blue, green, red
};

// Where the enlarged frame lies in the coded picture.
struct VideoLayout {
  int32_t sourceWidth = 0;  // the frame's sides
  int32_t sourceHeight = 0;
  int32_t width = 0;  // the coded picture's sides
  int32_t height = 0;
  int32_t scale = 1;
  int32_t left = 0;  // the enlarged frame's top-left pixel
  int32_t top = 0;
  PictureKind kind = PictureKind::kYuv420;

  // Bytes of one picture of this layout.
  size_t PictureBytes() const;
};

struct Canvas {
  int32_t width = 0;
  int32_t height = 0;
};

// The layout of frames of format's size: without a canvas, the frame at the
// format's scale with the padding the kind needs (4:2:0 wants even sides);
// with one, the largest whole scale that fits the canvas, or format.scale when
// scaleGiven, centred. Nothing, with a message, when the frame does not fit
// the canvas at the scale asked for (or at all).
std::optional<VideoLayout> LayoutVideo(const AnimationFormat& format, std::optional<Canvas> canvas,
                                       bool scaleGiven, PictureKind kind, std::string& error);

// Limited-range BT.709 ("TV" levels, as players expect of H.264 and VP9):
// Y = 16 + 219 E'y, U = 128 + 224 E'pb, V = 128 + 224 E'pr, with
// E'y = 0.2126 R + 0.7152 G + 0.0722 B (R, G, B in 0..1), each rounded.
struct VideoYuv {
  uint8_t y = 0;
  uint8_t u = 0;
  uint8_t v = 0;
  friend bool operator==(const VideoYuv&, const VideoYuv&) = default;
};
VideoYuv Bt709Limited(const PaletteEntry& colour);

// Turns frames into pictures of one layout. Frames are independent, so
// several threads convert with a converter each.
class VideoPictureConverter {
 public:
  explicit VideoPictureConverter(const VideoLayout& layout);

  // The picture of image (its top-left pixel's colour as the border) into
  // out, resized to PictureBytes. False, with a message, for an image of
  // another size than the layout was made for.
  [[nodiscard]] bool Convert(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error);

  const VideoLayout& Layout() const { return layout_; }

 private:
  void Tables(std::span<const PaletteEntry> palette);
  void ConvertYuv(const IndexedImage& image, uint8_t* out);
  void ConvertBgr(const IndexedImage& image, uint8_t* out);

  // Canvas row y as palette indexes: the border's index, and across the
  // enlarged frame its pixels.
  void IndexRow(const IndexedImage& image, int32_t y, uint8_t* row) const;

  VideoLayout layout_;
  bool known_ = false;
  std::array<PaletteEntry, kPaletteEntries> palette_ = {};
  std::array<VideoYuv, kPaletteEntries> yuv_ = {};
  // Two canvas rows of indexes, for one row of chroma blocks.
  std::vector<uint8_t> rows_;
};

// Sides a canvas may have at most.
constexpr int32_t kMaxCanvasSide = 8192;

}  // namespace selv::media
