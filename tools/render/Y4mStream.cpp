/*
 * Turns palette-indexed images into an uncompressed YUV4MPEG2 stream with full-resolution chroma.
 * Open checks the format and writes the stream header; each WriteFrame then checks its image,
 * converts the palette to YUV and writes the three planes one after another, enlarged by the
 * whole-number scale. The row buffers, the frame count and the broken flag persist between calls.
 * The output stream stays the caller's: it is written to here but not closed.
 */
#include "tools/render/Y4mStream.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "tools/render/Concat.h"

namespace selv::media {
namespace {

// Rounds halves up, then clamps before the cast, since converting an out-of-range double to a byte
// is undefined. Pure blue needs this: its U is 255.5, which rounds to 256 and is held at 255.
uint8_t RoundedByte(double value) {
  const double rounded = std::floor(value + 0.5);
  if (rounded < 0.0) return 0;
  if (rounded > 255.0) return 255;
  return static_cast<uint8_t>(rounded);
}

}  // namespace

// Full-range BT.601 weights. The luma weights add up to 1 and each chroma row to 0, so any grey
// gives U and V of 128; pure red gives 76, 85, 255.
YuvSample RgbToYuv(const PaletteEntry& colour) {
  const double r = colour.red;
  const double g = colour.green;
  const double b = colour.blue;
  return YuvSample{RoundedByte(0.299 * r + 0.587 * g + 0.114 * b),
                   RoundedByte(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b),
                   RoundedByte(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

// The size is the enlarged one: 640 by 400 at 30/1 gives "W640 H400 F30:1". C444 promises chroma
// planes as large as luma, which is how WriteFrame writes them.
std::string Y4mHeader(const AnimationFormat& format) {
  return Concat("YUV4MPEG2 W", format.ScaledWidth(), " H", format.ScaledHeight(), " F", format.rate.numerator,
                ":", format.rate.denominator, " Ip A1:1 C444 XCOLORRANGE=FULL\n");
}

struct Y4mWriter::State {
  std::FILE* out = nullptr;
  AnimationFormat format;
  int64_t frames = 0;
  // One plane's value per palette index, rebuilt per frame since every frame has its palette.
  std::array<std::array<uint8_t, kPaletteEntries>, 3> planeOfIndex = {};
  // One row before and after widening, sized once in Open and reused for every row of every plane.
  std::vector<uint8_t> sourceRow;
  std::vector<uint8_t> scaledRow;
  // Set when a frame was written only in part: the stream is out of step from there on.
  bool broken = false;
};

std::unique_ptr<Y4mWriter> Y4mWriter::Open(std::FILE* out, const AnimationFormat& format,
                                           std::string& error) {
  if (!out) {
    error = "cannot write the video: no output stream";
    return nullptr;
  }
  if (!CheckAnimationFormat(format, error)) {
    error = Concat("cannot write the video: ", error);
    return nullptr;
  }
  const std::string header = Y4mHeader(format);
  if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) {
    error = std::string("cannot write the video header: ") + std::strerror(errno);
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->out = out;
  state->format = format;
  state->sourceRow.resize(static_cast<size_t>(format.width));
  state->scaledRow.resize(static_cast<size_t>(format.ScaledWidth()));
  return std::unique_ptr<Y4mWriter>(new Y4mWriter(std::move(state)));
}

Y4mWriter::Y4mWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
Y4mWriter::~Y4mWriter() = default;

int64_t Y4mWriter::FramesWritten() const { return state_->frames; }

bool Y4mWriter::WriteFrame(const IndexedImage& image, std::string& error) {
  State& s = *state_;
  const std::string where = Concat("cannot write video frame ", s.frames, ": ");
  if (s.broken) {
    error = Concat(where, "an earlier write failed");
    return false;
  }
  // A rejected image is caught before any byte goes out, so the stream stays in step and a later
  // frame can still be written.
  if (!CheckAnimationFrame(s.format, image, "video", error)) {
    error = Concat(where, error);
    return false;
  }
  // With the palette converted up front, each pixel costs one table lookup per plane.
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    const YuvSample yuv = RgbToYuv(image.palette[i]);
    s.planeOfIndex[0][i] = yuv.y;
    s.planeOfIndex[1][i] = yuv.u;
    s.planeOfIndex[2][i] = yuv.v;
  }
  static constexpr char kFrameMarker[] = "FRAME\n";
  // The array's terminating NUL is left out: six bytes are written.
  bool ok = std::fwrite(kFrameMarker, 1, sizeof kFrameMarker - 1, s.out) == sizeof kFrameMarker - 1;
  const size_t width = static_cast<size_t>(image.width);
  for (const auto& plane : s.planeOfIndex) {
    for (int32_t y = 0; ok && y < image.height; ++y) {
      const auto row = image.indexes.subspan(static_cast<size_t>(y) * width, width);
      for (size_t x = 0; x < width; ++x) s.sourceRow[x] = plane[row[x]];
      ScaleRow(s.sourceRow, s.format.scale, s.scaledRow);
      // Repeating the widened row enlarges the picture vertically: at scale 3 each source row is
      // written three times.
      for (int32_t copy = 0; ok && copy < s.format.scale; ++copy) {
        ok = std::fwrite(s.scaledRow.data(), 1, s.scaledRow.size(), s.out) == s.scaledRow.size();
      }
    }
  }
  if (!ok) {
    error = Concat(where, std::strerror(errno));
    s.broken = true;
    return false;
  }
  ++s.frames;
  return true;
}

}  // namespace selv::media
