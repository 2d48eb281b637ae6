/*
 * Works out where an enlarged frame lies in a video picture and turns indexed frames into the
 * bytes of such pictures. LayoutVideo settles scale, sides and offsets once, and a converter
 * applies them to each frame. Convert checks the frame, brings the colour tables up to date and
 * hands over to the 4:2:0 or the BGR routine; both get canvas rows as palette indexes from
 * IndexRow and look the colours up afterwards. Tables and row buffers are members reused between
 * calls, so a converter must not be shared by threads working at the same time.
 */
#include "media/output/VideoPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/files/Concat.h"

namespace selv::media {

namespace {

// Halves round up. The clamp comes before the cast because converting a double outside 0..255 to
// uint8_t is undefined.
uint8_t Rounded(double value) {
  const double rounded = std::floor(value + 0.5);
  return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

int32_t EvenUp(int32_t side) { return side + (side & 1); }

}  // namespace

size_t VideoLayout::PictureBytes() const {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Each chroma plane holds a quarter of the pixels: 4x2 gives 8 + 2 * 2 = 12 bytes. The division
  // is exact because LayoutVideo makes both sides even for this kind.
  return kind == PictureKind::kBgr24 ? 3 * pixels : pixels + 2 * (pixels / 4);
}

std::optional<VideoLayout> LayoutVideo(const AnimationFormat& format, std::optional<Canvas> canvas,
                                       bool scaleGiven, PictureKind kind, std::string& error) {
  if (!CheckAnimationFormat(format, error)) return std::nullopt;
  VideoLayout layout;
  layout.sourceWidth = format.width;
  layout.sourceHeight = format.height;
  layout.kind = kind;
  const bool halves = kind == PictureKind::kYuv420;
  // Without a canvas left and top stay 0, so padding falls on the right and bottom edges: a frame
  // scaled to 15 pixels wide gets a 16th column.
  if (!canvas) {
    layout.scale = format.scale;
    layout.width = halves ? EvenUp(format.ScaledWidth()) : format.ScaledWidth();
    layout.height = halves ? EvenUp(format.ScaledHeight()) : format.ScaledHeight();
    return layout;
  }
  if (canvas->width < 1 || canvas->height < 1 || canvas->width > kMaxCanvasSide ||
      canvas->height > kMaxCanvasSide) {
    error = Concat("a canvas of ", canvas->width, "x", canvas->height, " is not between 1x1 and ",
                   kMaxCanvasSide, "x", kMaxCanvasSide);
    return std::nullopt;
  }
  // Whole division, so the tighter side decides: 320x200 on 1920x1080 gives min(6, 5) = 5. It is 0
  // when the frame is larger than the canvas on either side, which the check below turns into an
  // error.
  const int32_t fits = std::min(canvas->width / format.width, canvas->height / format.height);
  layout.scale = scaleGiven ? format.scale : fits;
  if (layout.scale < 1 || layout.scale > fits) {
    // With a scale of 0 the message would speak of a 0x0 frame, so it names the frame at scale 1
    // instead.
    error = Concat("the ", format.width * std::max(layout.scale, 1), "x",
                   format.height * std::max(layout.scale, 1), " frame does not fit the ", canvas->width, "x",
                   canvas->height, " canvas");
    return std::nullopt;
  }
  layout.width = halves ? EvenUp(canvas->width) : canvas->width;
  layout.height = halves ? EvenUp(canvas->height) : canvas->height;
  // Centred; in 4:2:0 on even pixels, so that each enlarged pixel of an even
  // scale covers whole chroma blocks.
  layout.left = (canvas->width - format.width * layout.scale) / 2;
  layout.top = (canvas->height - format.height * layout.scale) / 2;
  if (halves) {
    // Clearing the lowest bit moves an odd offset one pixel left or up: a frame 4 wide on a canvas
    // 10 wide goes from 3 to 2. The offsets are not negative here, so they stay on the canvas.
    layout.left &= ~1;
    layout.top &= ~1;
  }
  return layout;
}

VideoYuv Bt709Limited(const PaletteEntry& colour) {
  const double r = colour.red / 255.0;
  const double g = colour.green / 255.0;
  const double b = colour.blue / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // The divisors are 2 * (1 - 0.0722) and, for pr, 2 * (1 - 0.2126), which bring both differences
  // into -0.5..0.5. Pure blue has y = 0.0722 and pb = 0.5, and comes out as Y 32, U 240, V 118.
  const double pb = (b - y) / 1.8556;
  const double pr = (r - y) / 1.5748;
  return VideoYuv{Rounded(16.0 + 219.0 * y), Rounded(128.0 + 224.0 * pb), Rounded(128.0 + 224.0 * pr)};
}

VideoPictureConverter::VideoPictureConverter(const VideoLayout& layout)
    : layout_(layout), rows_(2 * static_cast<size_t>(layout.width)) {}

void VideoPictureConverter::Tables(std::span<const PaletteEntry> palette) {
  // The conversion runs again only when a colour has changed. known_ covers the first call: a
  // palette equal to the initial palette_ would otherwise pass as unchanged while yuv_ still holds
  // zeros.
  if (known_ &&
      std::equal(palette.begin(), palette.end(), palette_.begin(), [](const auto& a, const auto& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
      })) {
    return;
  }
  std::copy(palette.begin(), palette.end(), palette_.begin());
  for (size_t i = 0; i < kPaletteEntries; ++i) yuv_[i] = Bt709Limited(palette_[i]);
  known_ = true;
}

bool VideoPictureConverter::Convert(const IndexedImage& image, std::vector<uint8_t>& out,
                                    std::string& error) {
  if (!CheckIndexedImage(image, error)) return false;
  if (image.width != layout_.sourceWidth || image.height != layout_.sourceHeight) {
    error = Concat("a ", image.width, "x", image.height, " frame in a video of ", layout_.sourceWidth, "x",
                   layout_.sourceHeight, " frames");
    return false;
  }
  // Both routines below read the tables, so these must match this frame's palette first.
  Tables(image.palette);
  out.resize(layout_.PictureBytes());
  if (layout_.kind == PictureKind::kBgr24) {
    ConvertBgr(image, out.data());
  } else {
    ConvertYuv(image, out.data());
  }
  return true;
}

void VideoPictureConverter::IndexRow(const IndexedImage& image, int32_t y, uint8_t* row) const {
  const uint8_t border = image.indexes[0];
  const int32_t scale = layout_.scale;
  const int32_t inside = y - layout_.top;
  // Rows above and below the enlarged frame are border throughout. Inside it, division by the
  // scale finds the source row: with top 4 and scale 3, canvas rows 4 to 6 show source row 0 and
  // row 7 starts source row 1.
  if (inside < 0 || inside >= image.height * scale) {
    std::memset(row, border, static_cast<size_t>(layout_.width));
    return;
  }
  const size_t left = static_cast<size_t>(layout_.left);
  const size_t scaled = static_cast<size_t>(image.width) * static_cast<size_t>(scale);
  std::memset(row, border, left);
  ScaleRow(image.indexes.subspan(static_cast<size_t>(inside / scale) * static_cast<size_t>(image.width),
                                 static_cast<size_t>(image.width)),
           scale, std::span<uint8_t>(row + left, scaled));
  // The rest of the row, including a padding column if there is one. LayoutVideo keeps left +
  // scaled within width, so the unsigned count does not wrap.
  std::memset(row + left + scaled, border, static_cast<size_t>(layout_.width) - left - scaled);
}

void VideoPictureConverter::ConvertYuv(const IndexedImage& image, uint8_t* out) {
  const size_t width = static_cast<size_t>(layout_.width);
  const size_t halfWidth = width / 2;
  uint8_t* yPlane = out;
  uint8_t* uPlane = out + width * static_cast<size_t>(layout_.height);
  uint8_t* vPlane = uPlane + halfWidth * static_cast<size_t>(layout_.height / 2);
  uint8_t* upper = rows_.data();
  uint8_t* lower = upper + width;
  // Canvas rows go in pairs because one chroma row covers two of them. This needs an even height;
  // with an odd one the last pair would write past the Y plane.
  for (int32_t y = 0; y < layout_.height; y += 2) {
    IndexRow(image, y, upper);
    IndexRow(image, y + 1, lower);
    uint8_t* yUpper = yPlane + static_cast<size_t>(y) * width;
    uint8_t* yLower = yUpper + width;
    for (size_t x = 0; x < width; ++x) {
      yUpper[x] = yuv_[upper[x]].y;
      yLower[x] = yuv_[lower[x]].y;
    }
    uint8_t* u = uPlane + static_cast<size_t>(y / 2) * halfWidth;
    uint8_t* v = vPlane + static_cast<size_t>(y / 2) * halfWidth;
    for (size_t c = 0; c < halfWidth; ++c) {
      const uint8_t a = upper[2 * c], b = upper[2 * c + 1], d = lower[2 * c], e = lower[2 * c + 1];
      // Four equal indexes need no averaging, and the result is the same as the mean's, since (4u
      // + 2) / 4 is u again.
      if (a == b && a == d && a == e) {
        u[c] = yuv_[a].u;
        v[c] = yuv_[a].v;
      } else {
        // Adding 2 rounds to the nearest value: 100, 100, 100 and 103 give 405 / 4 = 101. The sums
        // are computed as int, so they do not overflow a byte.
        u[c] = static_cast<uint8_t>((yuv_[a].u + yuv_[b].u + yuv_[d].u + yuv_[e].u + 2) / 4);
        v[c] = static_cast<uint8_t>((yuv_[a].v + yuv_[b].v + yuv_[d].v + yuv_[e].v + 2) / 4);
      }
    }
  }
}

void VideoPictureConverter::ConvertBgr(const IndexedImage& image, uint8_t* out) {
  const size_t width = static_cast<size_t>(layout_.width);
  // Only the first of the two row buffers is needed, as no chroma is shared between rows.
  uint8_t* row = rows_.data();
  for (int32_t y = 0; y < layout_.height; ++y) {
    IndexRow(image, y, row);
    uint8_t* bgr = out + 3 * width * static_cast<size_t>(y);
    for (size_t x = 0; x < width; ++x) {
      const PaletteEntry& c = palette_[row[x]];
      bgr[3 * x] = c.blue;
      bgr[3 * x + 1] = c.green;
      bgr[3 * x + 2] = c.red;
    }
  }
}

}  // namespace selv::media
