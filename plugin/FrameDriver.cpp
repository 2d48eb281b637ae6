#include "plugin/FrameDriver.h"

#include <cstring>
#include <string>

#include "plugin/BandAnalysis.h"
#include "plugin/PluginState.h"
#include "render/Analyser.h"
#include "render/Compositor.h"
#include "render/Strip.h"
#include "window/Vis.h"

namespace selv {

namespace {

// The text box of the frame-rate stamp.
constexpr int32_t kFpsX = 57;
constexpr int32_t kFpsY = 43;

void CopyFrameToBitmap(const FrameBuffers& buffers, Picture8& bitmap) {
  for (int32_t y = 0; y < kFrameHeight; ++y) {
    std::memcpy(bitmap.Row(y), buffers.frame + y * kFrameWidth, kFrameWidth);
  }
}

}  // namespace

int32_t Render(PluginState& state) {
  RunFlags& flags = state.flags;
  if (flags.Closing || !state.display || !state.displayBitmap) return 0;
  flags.HostIdle = false;

  TDisplay& display = *state.display;
  display.FollowHost();
  ComposeFrame(state);

  const Settings& settings = state.settings;
  if (!flags.ExitRequested) {
    AnalyseSpectrum(state.bands, state.input.spectrum, state.input.nCh, settings);
    AnalyserContext context{state.buffers, state.shades, state.bands, state.flags, state.settings};
    DrawAnalyser(context);
    // The 3D layout's text banner joins here, fed with SongTitleFromCaption
    // of the host window's caption.
  }

  // The strip is drawn whenever it is not shut.
  if (flags.StripHeight > kStripShut && flags.StripHeight <= kStripFullHeight + 1) {
    DrawStrip(StripContext{state.buffers, state.flags, state.settings});
  }

  CopyFrameToBitmap(state.buffers, *state.displayBitmap);

  if (display.ShowFPS1->Checked()) {
    const uint8_t shown = state.fps.Count(state.platform.TickCount());
    state.displayBitmap->DrawTextOpaque(kFpsX, kFpsY, "FPS: " + std::to_string(shown));
  }

  display.Window().Present(*state.displayBitmap, settings.DoubleSize);
  return 0;
}

}  // namespace selv
