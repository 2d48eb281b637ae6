// The outputs of a run's frames: what a run keeps while it writes them, and
// what it leaves in the folder of frames when it ends or fails.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "tools/render/FrameOutputs.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own heap, which malloc's statistics do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace selv::render {
namespace {

// Bytes of the heap in use by the process.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// A shown frame whose pixels change with k, as the window holds it.
void Show(headless::WindowModel& window, int64_t k) {
  window.presentedWidth = 275;
  window.presentedHeight = 116;
  window.presentedPixels.assign(275 * 116, static_cast<uint8_t>(128));
  for (size_t i = 0; i < 275; ++i) window.presentedPixels[i] = static_cast<uint8_t>(k + i);
  for (int i = 0; i < 256; ++i) window.presentedColours[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), 0, 0};
}

size_t Entries(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// A run as long as a film keeps no more memory than a song: nothing is held
// per frame written.
TEST(FrameOutputsTest, MemoryDoesNotGrowWithTheFramesWritten) {
  TempDir dir;
  RenderOptions o;
  o.out = dir.path / "frames";
  o.jobs = 1;
  FrameOutputs outputs;
  std::string error;
  ASSERT_TRUE(outputs.Open(o, 30, error)) << error;
  headless::WindowModel window;
  constexpr int64_t kSettled = 200;
  constexpr int64_t kFrames = 1200;
  int64_t k = 0;
  for (; k < kSettled; ++k) {
    Show(window, k);
    ASSERT_TRUE(outputs.Write(k, window, error)) << error;
  }
  const size_t before = HeapInUse();
  for (; k < kFrames; ++k) {
    Show(window, k);
    ASSERT_TRUE(outputs.Write(k, window, error)) << error;
  }
  const size_t after = HeapInUse();
  // 1,000 frames more: a path kept per frame would be some 50 KB.
  EXPECT_LT(after > before ? after - before : 0, size_t{16} << 10)
      << "heap in use grew from " << before << " to " << after << " bytes";
  ASSERT_TRUE(outputs.Finish(error)) << error;
  EXPECT_EQ(Entries(o.out), static_cast<size_t>(kFrames));
  EXPECT_TRUE(std::filesystem::exists(o.out / "frame-01199.png"));
}

}  // namespace
}  // namespace selv::render
