#include "plugin/FrameDriver.h"

#include <string>

#include "plugin/BandAnalysis.h"
#include "plugin/PluginState.h"
#include "plugin/SongTitle.h"
#include "render/Analyser.h"
#include "render/Banner.h"
#include "render/Compositor.h"
#include "render/ShortRuns.h"
#include "render/Strip.h"
#include "window/Vis.h"

namespace selv {

namespace {

// The text box of the frame-rate stamp.
constexpr int32_t kFpsX = 57;
constexpr int32_t kFpsY = 43;

// For a display bitmap the frame is not drawn in (rows of another
// stride, as a DIB's): the frame copied in, row by row.
void CopyFrameToBitmap(const FrameBuffers& buffers, Picture8& bitmap) {
  for (int32_t y = 0; y < kFrameHeight; ++y) CopyRun(bitmap.Row(y), buffers.frame + y * kFrameWidth, kFrameWidth);
}

// The window shown the display bitmap with the frame-rate stamp over it. A
// frame drawn in the bitmap itself gets back what the stamp covered.
void ShowStamped(PluginState& state, TDisplay& display, uint8_t shown) {
  Picture8& bitmap = *state.displayBitmap;
  const bool inBitmap = state.buffers.FrameDrawnIn(bitmap.Row(0));
  state.fpsStamp.Draw(bitmap, kFpsX, kFpsY, "FPS: " + std::to_string(shown), inBitmap);
  display.Window().Present(bitmap, state.settings.DoubleSize);
  if (inBitmap) state.fpsStamp.Lift(bitmap);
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
  BannerContext banner{state.buffers, state.settings, state.flags,
                       state.banner,  state.platform, state.TrueTextFontName};
  if (flags.ExitRequested) {
    // The exit animation: no analyser, the banner's noise over an empty text.
    DrawBanner(banner, {});
  } else {
    AnalyseSpectrum(state.bands, state.input.spectrum, state.input.nCh, settings);
    AnalyserContext context{state.buffers, state.shades, state.bands, state.flags, state.settings};
    DrawAnalyser(context);
    if (settings.Analyser == 0 && settings.Matrix) {
      char caption[kMaxCaptionChars + 1];
      const size_t length = state.platform.WindowText(state.module.hwndParent, caption, sizeof(caption));
      TitleBuffer title;
      DrawBanner(banner, SongTitleFromCaption(std::string_view(caption, length), settings.CapsOnly, title));
    }
  }

  // The strip is drawn whenever it is not shut.
  if (flags.StripHeight > kStripShut && flags.StripHeight <= kStripFullHeight + 1) {
    DrawStrip(StripContext{state.buffers, state.flags, state.settings, &state.strip});
  }

  Picture8& bitmap = *state.displayBitmap;
  if (!state.buffers.FrameDrawnIn(bitmap.Row(0))) CopyFrameToBitmap(state.buffers, bitmap);
  if (display.ShowFPS1->Checked()) {
    ShowStamped(state, display, state.fps.Count(state.platform.TickCount()));
  } else {
    display.Window().Present(bitmap, settings.DoubleSize);
  }
  return 0;
}

void RepaintDisplay(PluginState& state, TDisplay& display) {
  if (!state.displayBitmap) return;
  Picture8& bitmap = *state.displayBitmap;
  if (display.ShowFPS1->Checked() && state.buffers.FrameDrawnIn(bitmap.Row(0))) {
    // The stamp was lifted off the frame after it was shown.
    ShowStamped(state, display, state.fps.shown);
  } else {
    display.Window().Present(bitmap, state.settings.DoubleSize);
  }
}

}  // namespace selv
