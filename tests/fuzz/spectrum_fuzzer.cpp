// Arbitrary files into the raw spectrum reader. A file gives frames exactly
// when its size is a whole number of 1152-byte frames, and then the frames
// are its bytes in order, and written out again they make the same file; a
// refusal carries a message.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "media/input/SpectrumFrames.h"

using selv::fuzz::Check;
using selv::media::kSpectrumFrameBytes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const selv::fuzz::ScratchDir scratch("spectrum");
  const std::filesystem::path file = scratch.Path() / "input.spectrum";
  if (!selv::fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;

  std::string error;
  const auto frames = selv::media::ReadSpectrumFrames(file, error);
  Check(frames.has_value() == (size % kSpectrumFrameBytes == 0));
  if (!frames) {
    Check(!error.empty());
    return 0;
  }
  Check(frames->size() == size / kSpectrumFrameBytes);
  for (size_t f = 0; f < frames->size(); ++f) {
    Check(std::memcmp(&(*frames)[f], data + f * kSpectrumFrameBytes, kSpectrumFrameBytes) == 0);
  }
  const std::filesystem::path copy = scratch.Path() / "copy.spectrum";
  Check(selv::media::WriteSpectrumFrames(copy, *frames, error));
  std::ifstream in(copy, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Check(written == std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
