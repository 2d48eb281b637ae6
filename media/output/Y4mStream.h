// A raw video stream in the YUV4MPEG2 format, which video tools read from a
// pipe: a header line, then per frame "FRAME\n" and the Y, U and V planes at
// full resolution (4:4:4, one byte per sample). Frames of palette indexes are
// converted through their palette with the full-range BT.601 (JPEG) matrix.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/output/AnimationFormat.h"
#include "media/output/IndexedImage.h"
#include "platform/Platform.h"

namespace selv::media {

struct YuvSample {
  uint8_t y = 0;
  uint8_t u = 0;
  uint8_t v = 0;
  friend bool operator==(const YuvSample&, const YuvSample&) = default;
};

// Full-range BT.601: Y = 0.299 R + 0.587 G + 0.114 B,
// U = 128 - 0.168736 R - 0.331264 G + 0.5 B, V = 128 + 0.5 R - 0.418688 G - 0.081312 B,
// each rounded to nearest and clamped to 0..255.
YuvSample RgbToYuv(const PaletteEntry& colour);

// "YUV4MPEG2 W<w> H<h> F<num>:<den> Ip A1:1 C444 XCOLORRANGE=FULL\n" for the enlarged size.
std::string Y4mHeader(const AnimationFormat& format);

// Turns frames into the bytes the stream carries for them: "FRAME\n" and
// the Y, U and V planes. Frames are independent of one another, so frames
// can be encoded on several threads (an encoder each) and written in order.
class Y4mFrameEncoder {
 public:
  explicit Y4mFrameEncoder(const AnimationFormat& format);

  // The bytes of one frame of the format's size into out (resized to fit).
  // False, with a message, on a size mismatch.
  [[nodiscard]] bool Encode(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error);

  // Bytes of one encoded frame.
  size_t FrameBytes() const;

 private:
  AnimationFormat format_;
  // One plane's value per palette index, made again when the palette changes.
  bool known_ = false;
  PaletteEntry palette_[kPaletteEntries] = {};
  std::array<std::array<uint8_t, kPaletteEntries>, 3> planeOfIndex_ = {};
};

class Y4mWriter {
 public:
  // Writes the header to out, which stays owned by the caller (stdout for a pipe). Nothing,
  // with a message, for an unusable format or a failed write.
  static std::unique_ptr<Y4mWriter> Open(std::FILE* out, const AnimationFormat& format, std::string& error);
  ~Y4mWriter();
  Y4mWriter(const Y4mWriter&) = delete;
  Y4mWriter& operator=(const Y4mWriter&) = delete;

  // Writes one frame of the format's size. False, with a message, on a size mismatch or a
  // failed write (a closed pipe, a full disk).
  [[nodiscard]] bool WriteFrame(const IndexedImage& image, std::string& error);

  // Writes one frame made by a Y4mFrameEncoder of the same format, with one
  // write. False, with a message, on a failed write.
  [[nodiscard]] bool WriteEncodedFrame(std::span<const uint8_t> bytes, std::string& error);

  int64_t FramesWritten() const;

 private:
  struct State;
  explicit Y4mWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace selv::media
