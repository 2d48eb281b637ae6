// Animated GIF files: every frame a picture of palette indexes with its own
// 256-colour palette (a local colour table), enlarged by the format's scale,
// the whole animation looping for ever.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/render/AnimationFormat.h"
#include "tools/render/IndexedImage.h"

namespace selv::media {

// GIF delays are whole centiseconds. The delay of frame k is the distance between the rounded
// ends of frames k and k-1 on the exact time line, so the rounding remainder is carried and the
// average rate is exact (a 25 ms period gives 3, 2, 3, 2, ... centiseconds).
int32_t GifFrameDelay(int64_t frame, FrameRate rate);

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
