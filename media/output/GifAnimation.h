// Animated GIF files: every frame a picture of palette indexes with its own
// 256-colour palette (a local colour table), enlarged by the format's scale,
// the whole animation looping for ever.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/output/AnimationFormat.h"
#include "media/output/IndexedImage.h"

namespace selv::media {

// GIF delays are whole centiseconds. The delay of frame k is the distance between the rounded
// ends of frames k and k-1 on the exact time line, so the rounding remainder is carried and the
// average rate is exact (a 25 ms period gives 3, 2, 3, 2, ... centiseconds).
int32_t GifFrameDelay(int64_t frame, FrameRate rate);

// Turns frames into the bytes an animation holds for them: the frame's
// delay, its image descriptor with its colour table, and its compressed
// pixels. Frames are compressed independently of one another, so frames can
// be encoded on several threads (an encoder each) and added in order.
class GifFrameEncoder {
 public:
  // Nothing, with a message, for an unusable format.
  static std::unique_ptr<GifFrameEncoder> Open(const AnimationFormat& format, std::string& error);
  ~GifFrameEncoder();
  GifFrameEncoder(const GifFrameEncoder&) = delete;
  GifFrameEncoder& operator=(const GifFrameEncoder&) = delete;

  // The bytes of frame number `frame` (its delay follows from the number)
  // into out. False, with a message, on a size mismatch.
  [[nodiscard]] bool Encode(const IndexedImage& image, int64_t frame, std::vector<uint8_t>& out,
                            std::string& error);

 private:
  struct State;
  explicit GifFrameEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class GifAnimationWriter {
 public:
  // Starts the animation in a temporary file beside file. Nothing, with a message, for an
  // unusable format or when the file cannot be created.
  static std::unique_ptr<GifAnimationWriter> Open(const std::filesystem::path& file,
                                                  const AnimationFormat& format, std::string& error);
  // Without Finish the temporary file is removed and file is left as it was.
  ~GifAnimationWriter();
  GifAnimationWriter(const GifAnimationWriter&) = delete;
  GifAnimationWriter& operator=(const GifAnimationWriter&) = delete;

  // Appends one frame of the format's size. False, with a message, on a size mismatch or a
  // write failure.
  [[nodiscard]] bool AddFrame(const IndexedImage& image, std::string& error);

  // Appends the next frame as a GifFrameEncoder of the same format made it
  // for this frame's number. False, with a message, on a write failure.
  [[nodiscard]] bool AddEncodedFrame(std::span<const uint8_t> bytes, std::string& error);

  // Closes the animation and renames it onto the target. False, with a message, on failure or
  // when no frame was added.
  [[nodiscard]] bool Finish(std::string& error);

  int64_t FramesWritten() const;

 private:
  struct State;
  explicit GifAnimationWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace selv::media
