// The uniform random integers of both platforms: one generator with one
// fixed seed, so the DLL and the offline renderer draw the same exit noise
// for the same frames, and every render of an input is the same.
#pragma once

#include <cstdint>

namespace selv {

class RandomSource {
 public:
  // Uniform in 0 .. range - 1; 0 for a range below 1.
  int32_t Next(int32_t range) {
    if (range <= 0) return 0;
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int32_t>((static_cast<uint64_t>(state_) * static_cast<uint32_t>(range)) >> 32);
  }

 private:
  uint32_t state_ = 0x12345678u;
};

}  // namespace selv
