// Raw spectrum frames for the module's spectrumData: each frame is 1152 unsigned bytes, the
// 576 values of channel 0 followed by the 576 of channel 1. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vishost {

class SpectrumSource {
 public:
  static constexpr size_t kFrameBytes = 1152;

  // An empty path gives a source with no frames, which is silence throughout.
  bool Load(const std::string& path, std::string& error);

  size_t FrameCount() const { return data_.size() / kFrameBytes; }

  // Writes the frame that feeds the render with 0-based number `index` into 1152 bytes at `out`:
  // past the end of the file silence, or the file again from its start when `loop` is set.
  void Fill(int64_t index, bool loop, uint8_t* out) const;

 private:
  std::vector<uint8_t> data_;
};

}  // namespace vishost
