// The frame-rate counter of the "Show FPS :)" option.
#pragma once

#include <cstdint>

namespace selv {

struct FpsCounter {
  uint8_t frames = 0;  // frames since the last refresh, wraps at 256
  uint8_t shown = 0;   // the value on show
  uint32_t lastRefresh = 0;

  // Counts one frame at tick `now`; returns the value to show.
  uint8_t Count(uint32_t now) {
    ++frames;
    if (now - lastRefresh >= 1000) {
      lastRefresh = now;
      shown = frames;
      frames = 0;
    }
    return shown;
  }
};

}  // namespace selv
