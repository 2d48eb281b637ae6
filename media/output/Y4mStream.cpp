/*
 * Turns indexed frames into a YUV4MPEG2 stream with full-size chroma planes and writes it to a C
 * stream. Open writes the header; WriteFrame then has the encoder fill a buffer reused from frame
 * to frame and passes it to WriteEncodedFrame. A short write marks the writer as broken, and both
 * write methods refuse from then on. The stream belongs to the caller: nothing here flushes or
 * closes it.
 */
#include "media/output/Y4mStream.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/files/Concat.h"
#include "platform/BlockCopy.h"

namespace selv::media {
namespace {

// The range is tested before the cast, since converting a double outside a byte's range is
// undefined.
uint8_t RoundedByte(double value) {
  const double rounded = std::floor(value + 0.5);
  if (rounded < 0.0) return 0;
  if (rounded > 255.0) return 255;
  return static_cast<uint8_t>(rounded);
}

}  // namespace

// Full-range values, 0..255 in all three. Pure blue gives Y 29, V 107 and a U of 255.5, which
// rounds to 256 and needs RoundedByte's upper limit to become 255.
YuvSample RgbToYuv(const PaletteEntry& colour) {
  const double r = colour.red;
  const double g = colour.green;
  const double b = colour.blue;
  return YuvSample{RoundedByte(0.299 * r + 0.587 * g + 0.114 * b),
                   RoundedByte(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b),
                   RoundedByte(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

// C444 and the FULL colour range describe what Encode and RgbToYuv produce, so a change to the
// planes or the levels must be made here too.
std::string Y4mHeader(const AnimationFormat& format) {
  return Concat("YUV4MPEG2 W", format.ScaledWidth(), " H", format.ScaledHeight(), " F", format.rate.numerator,
                ":", format.rate.denominator, " Ip A1:1 C444 XCOLORRANGE=FULL\n");
}

namespace {

constexpr char kFrameMarker[] = "FRAME\n";
// Without the terminating null, which must not get into the stream.
constexpr size_t kFrameMarkerBytes = sizeof kFrameMarker - 1;

}  // namespace

Y4mFrameEncoder::Y4mFrameEncoder(const AnimationFormat& format) : format_(format) {}

size_t Y4mFrameEncoder::FrameBytes() const {
  // The marker and three planes of equal size: 320x200 at scale 2 takes 6 + 3 * 640 * 400 = 768006
  // bytes.
  return kFrameMarkerBytes +
         3 * static_cast<size_t>(format_.ScaledWidth()) * static_cast<size_t>(format_.ScaledHeight());
}

bool Y4mFrameEncoder::Encode(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckAnimationFrame(format_, image, "video", error)) return false;
  // The tables are rebuilt only when the palette's bytes differ from the last frame's. The colour
  // arithmetic thus runs once per palette entry, and each pixel costs one lookup per plane.
  if (!known_ || std::memcmp(palette_, image.palette.data(), sizeof palette_) != 0) {
    std::memcpy(palette_, image.palette.data(), sizeof palette_);
    for (size_t i = 0; i < kPaletteEntries; ++i) {
      const YuvSample yuv = RgbToYuv(palette_[i]);
      planeOfIndex_[0][i] = yuv.y;
      planeOfIndex_[1][i] = yuv.u;
      planeOfIndex_[2][i] = yuv.v;
    }
    known_ = true;
  }
  out.resize(FrameBytes());
  uint8_t* at = out.data();
  std::memcpy(at, kFrameMarker, kFrameMarkerBytes);
  at += kFrameMarkerBytes;
  const size_t width = static_cast<size_t>(image.width);
  const size_t scale = static_cast<size_t>(format_.scale);
  const size_t scaledWidth = width * scale;
  const uint8_t* pixels = image.indexes.data();
  // The Y, U and V planes follow one another, with at moving on through the buffer. The buffer is
  // sized from format_ while the loops run over the image's sides, so the two must agree or the
  // writes would leave it.
  for (const auto& plane : planeOfIndex_) {
    for (int32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(y) * width;
      uint8_t* first = at;
      if (scale == 1) {
        for (size_t x = 0; x < width; ++x) first[x] = plane[row[x]];
      } else {
        // Each pixel becomes a run of scale equal bytes: at scale 3, values A B become AAABBB.
        for (size_t x = 0; x < width; ++x) std::memset(first + x * scale, plane[row[x]], scale);
      }
      at += scaledWidth;
      // The enlarged row again for the copies below it (at some scales a
      // copy lands just past its source modulo 4096, which CopyBlock avoids).
      for (size_t copy = 1; copy < scale; ++copy, at += scaledWidth) CopyBlock(at, first, scaledWidth);
    }
  }
  return true;
}

struct Y4mWriter::State {
  explicit State(const AnimationFormat& f) : format(f), encoder(f) {}
  std::FILE* out = nullptr;
  AnimationFormat format;
  int64_t frames = 0;
  Y4mFrameEncoder encoder;
  std::vector<uint8_t> frame;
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
  // The header goes out before the writer exists, so a failure here yields no writer and frames
  // cannot be written without a header.
  if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) {
    error = std::string("cannot write the video header: ") + std::strerror(errno);
    return nullptr;
  }
  auto state = std::make_unique<State>(format);
  state->out = out;
  return std::unique_ptr<Y4mWriter>(new Y4mWriter(std::move(state)));
}

Y4mWriter::Y4mWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
Y4mWriter::~Y4mWriter() = default;

int64_t Y4mWriter::FramesWritten() const { return state_->frames; }

bool Y4mWriter::WriteFrame(const IndexedImage& image, std::string& error) {
  State& s = *state_;
  if (s.broken) {
    error = Concat("cannot write video frame ", s.frames, ": an earlier write failed");
    return false;
  }
  // A frame that fails to encode has put nothing into the stream, so broken stays unset and a
  // later frame can still be written.
  if (!s.encoder.Encode(image, s.frame, error)) {
    error = Concat("cannot write video frame ", s.frames, ": ", error);
    return false;
  }
  return WriteEncodedFrame(s.frame, error);
}

bool Y4mWriter::WriteEncodedFrame(std::span<const uint8_t> bytes, std::string& error) {
  State& s = *state_;
  if (s.broken) {
    error = Concat("cannot write video frame ", s.frames, ": an earlier write failed");
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), s.out) != bytes.size()) {
    error = Concat("cannot write video frame ", s.frames, ": ", std::strerror(errno));
    s.broken = true;
    return false;
  }
  // Counted only once written whole, so messages number frames from 0: a failure on the third
  // frame names frame 2.
  ++s.frames;
  return true;
}

}  // namespace selv::media
