// A whole run's frames make no heap allocation once the run has settled:
// every layout, style, background and effect, with the title scrolling,
// the strip open under the pointer and True-Text drawn with a real font.
// A long run therefore cannot grow.
#include <gtest/gtest.h>

#include <cstring>

#include "RunFixture.h"
#include "bench/AllocationCounter.h"

namespace selv {
namespace {

using bench::AllocationCount;

class FrameAllocationTest : public RunFixture {
 protected:
  // Frames of a moving spectrum after a settling frame; the allocations made.
  uint64_t SteadyAllocations(int frames) {
    auto feed = [&](int k) {
      for (int i = 0; i < 576; ++i) {
        state->input.spectrum[0][i] = static_cast<uint8_t>((i * 37 + k * 91) % 256);
        state->input.spectrum[1][i] = static_cast<uint8_t>((i * 53 + k * 17) % 256);
      }
      state->input.nCh = 2;
      Frame();
      Display().TimerTimer();
    };
    feed(0);
    const uint64_t before = AllocationCount();
    for (int k = 1; k <= frames; ++k) feed(k);
    return AllocationCount() - before;
  }
};

TEST_F(FrameAllocationTest, SettledFramesAllocateNothing) {
  Host().caption = "12. Some Artist - A Rather Long Song Title That Scrolls (Extended Mix) - Winamp";
  Start();
  Display().ToggleFpsStamp(*Display().ShowFpsItem);
  struct Case {
    uint8_t analyser, bar, background;
    bool blur, slinky, flip, trueText;
  };
  const Case cases[] = {
      {0, 0, 0, false, false, false, false}, {0, 1, 1, true, false, false, false},
      {0, 2, 2, false, true, true, false},   {0, 0, 1, false, false, false, true},
      {1, 0, 0, false, false, false, false}, {1, 1, 1, false, false, false, false},
      {1, 2, 2, true, false, false, false},
  };
  for (const Case& c : cases) {
    Settings& s = state->settings;
    s.Analyser = static_cast<AnalyserLayout>(c.analyser);
    s.AnalyserBar = static_cast<BarStyle>(c.bar);
    s.AnalyserBackground = static_cast<Background>(c.background);
    s.Blur = c.blur;
    s.Slinky = c.slinky;
    s.TopToBottom = c.flip;
    s.TrueText = c.trueText;
    state->flags.RefreshRequested = true;
    // The pointer rests in the strip zone: the strip opens and stays.
    platform.SetCursorPos(Point{250, 108});
    Display().FormMouseMove(Point{150, 8});
    EXPECT_EQ(SteadyAllocations(400), 0u)
        << "layout " << int{c.analyser} << " style " << int{c.bar} << " background " << int{c.background};
    EXPECT_EQ(state->flags.StripHeight, kStripFullHeight);
  }
}

}  // namespace
}  // namespace selv
