// The frame-rate stamp of the "Show FPS :)" option, drawn over the finished
// frame in the display bitmap. Where the frame is drawn in the display
// bitmap itself, the pixels under the stamp are kept while the window is
// shown the stamped picture and put back after, so that the frame the next
// one starts from (the trail fades it) never holds the stamp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Platform.h"
#include "render/FrameBuffers.h"

namespace selv {

class FpsStamp {
 public:
  // Draws `text` at (x, y) over the picture; with `keep`, what it covers is
  // kept first for Lift.
  void Draw(Picture8& picture, int32_t x, int32_t y, std::string_view text, bool keep);
  // Puts back what the last Draw kept, once.
  void Lift(Picture8& picture);

 private:
  Rect box_;
  bool kept_ = false;
  std::array<uint8_t, kFrameBytes> under_{};
};

}  // namespace selv
