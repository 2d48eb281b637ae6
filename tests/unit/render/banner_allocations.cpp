// The banner's steady frames make no heap allocation: only a rebuild may.
// Heap allocations are counted for the whole process (bench's counter), so
// these tests run in a binary of their own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "bench/AllocationCounter.h"
#include "render/BannerFixture.h"

namespace selv {
namespace {

using bench::AllocationCount;

// A text picture that records nothing, so that it allocates nothing itself.
class QuietTextPicture final : public TextPicture {
 public:
  void Prepare(int32_t, int32_t, std::string_view, int32_t) override {}
  int32_t Width() const override { return 161; }
  int32_t Height() const override { return 32; }
  void Clear() override { pixels_.fill(0); }
  int32_t TextWidth(std::string_view text) override { return 8 * static_cast<int32_t>(text.size()); }
  void DrawText(int32_t x, int32_t, std::string_view text) override {
    for (int32_t k = 0; k < 161; ++k) pixels_[static_cast<size_t>(5 * 161 + k)] = (k - x) % 8 < 6 ? 1 : 0;
    (void)text;
  }
  const uint8_t* Row(int32_t y) const override { return pixels_.data() + 161 * y; }

 private:
  std::array<uint8_t, 161 * 32> pixels_{};
};

// Allocations of `frames` frames after the first (which rebuilds).
uint64_t SteadyAllocations(test::BannerRig& rig, const std::string& title, int frames) {
  rig.Draw(title);
  const uint64_t before = AllocationCount();
  for (int f = 0; f < frames; ++f) rig.Draw(title);
  return AllocationCount() - before;
}

const std::string kLongTitle = "12. Some Artist - A Rather Long Song Title That Scrolls (Extended Mix)";

TEST(BannerAllocationTest, CounterSeesAllocations) {
  const uint64_t before = AllocationCount();
  auto* p = new std::string(100, 'x');
  delete p;
  EXPECT_GT(AllocationCount(), before);
}

TEST(BannerAllocationTest, DotMatrixFramesAllocateNothing) {
  for (const uint8_t style : {0, 1, 2, 3}) {
    test::BannerRig rig;
    rig.settings.AnalyserBar = static_cast<BarStyle>(style);
    EXPECT_EQ(SteadyAllocations(rig, kLongTitle, 600), 0u) << "style " << int{style};
  }
}

TEST(BannerAllocationTest, BlurFramesAllocateNothing) {
  test::BannerRig rig;
  rig.settings.Blur = true;
  EXPECT_EQ(SteadyAllocations(rig, kLongTitle, 600), 0u);
}

TEST(BannerAllocationTest, TrueTextFramesAllocateNothing) {
  test::BannerRig rig;
  rig.settings.TrueText = true;
  rig.banner.TrueTextPicture = std::make_unique<QuietTextPicture>();
  EXPECT_EQ(SteadyAllocations(rig, kLongTitle, 600), 0u);
}

TEST(BannerAllocationTest, TrueTextFallbackFramesAllocateNothing) {
  test::BannerRig rig;
  rig.settings.TrueText = true;
  rig.platform.giveTextPictures = false;
  EXPECT_EQ(SteadyAllocations(rig, kLongTitle, 600), 0u);
}

TEST(BannerAllocationTest, ExitNoiseFramesAllocateNothing) {
  test::BannerRig rig;
  rig.flags.ExitRequested = true;
  rig.flags.StripHeight = 14;
  EXPECT_EQ(SteadyAllocations(rig, "", 50), 0u);
}

}  // namespace
}  // namespace selv
