/*
 * Holds the whole file in memory, so that Fill only copies or zeroes one frame and never touches
 * the disk.
 */
#include "SpectrumSource.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace vishost {

bool SpectrumSource::Load(const std::string& path, std::string& error) {
  // Emptied before anything can fail: a failed Load leaves no frames, and Fill then writes
  // silence.
  data_.clear();
  if (path.empty()) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the spectrum file '" + path + "'";
    return false;
  }
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read the spectrum file '" + path + "'";
    data_.clear();
    return false;
  }
  // 2304 bytes pass as two frames; 2000 leave a remainder of 848 and are refused.
  if (data_.size() % kFrameBytes != 0) {
    error = "the spectrum file '" + path + "' holds " + std::to_string(data_.size()) +
            " bytes, not a whole number of " + std::to_string(kFrameBytes) + "-byte frames";
    data_.clear();
    return false;
  }
  return true;
}

void SpectrumSource::Fill(int64_t index, bool loop, uint8_t* out) const {
  size_t count = FrameCount();
  // Testing for zero frames here also keeps the modulo below from dividing by zero.
  if (index < 0 || count == 0 || (!loop && static_cast<uint64_t>(index) >= count)) {
    std::memset(out, 0, kFrameBytes);
    return;
  }
  // With 3 frames and looping, index 7 gives frame 1, at byte offset 1152.
  size_t frame = static_cast<size_t>(static_cast<uint64_t>(index) % count);
  std::memcpy(out, data_.data() + frame * kFrameBytes, kFrameBytes);
}

}  // namespace vishost
