#include "window/FrameDriver.h"

#include <string>

#include "pluginstate/PluginState.h"
#include "render/Analyser.h"
#include "render/BandAnalysis.h"
#include "render/Banner.h"
#include "render/SongTitle.h"
#include "render/Strip.h"
#include "window/PluginWindow.h"

namespace selv {

namespace {

// The text box of the frame-rate stamp.
constexpr int32_t kFpsX = 57;
constexpr int32_t kFpsY = 43;

// The window shown the display bitmap with the frame-rate stamp over it. A
// frame drawn in the bitmap itself gets back what the stamp covered.
void ShowStamped(PluginState& state, PluginWindow& display, uint8_t shown) {
  Picture8& bitmap = *state.displayBitmap;
  const bool inBitmap = state.buffers.FrameDrawnIn(bitmap.Row(0));
  state.fpsStamp.Draw(bitmap, kFpsX, kFpsY, "FPS: " + std::to_string(shown), inBitmap);
  display.Window().Present(bitmap, state.settings.DoubleSize);
  if (inBitmap) state.fpsStamp.Lift(bitmap);
}

}  // namespace

void DrawFrame(PluginState& state, PluginWindow& display) {
  RunFlags& flags = state.flags;
  if (flags.Closing || !state.displayBitmap) return;
  flags.HostIdle = false;

  display.FollowHost();
  display.Compose();

  const Settings& settings = state.settings;
  BannerContext banner = BannerContextOf(state);
  if (flags.ExitRequested) {
    // The exit animation: no analyser, the banner's noise over an empty text.
    DrawBanner(banner, {});
  } else {
    AnalyseSpectrum(state.bands, state.input.spectrum, state.input.nCh, settings);
    AnalyserContext context = AnalyserContextOf(state);
    DrawAnalyser(context);
    if (settings.Analyser == kLayout3D && settings.Matrix) {
      char caption[kMaxCaptionBytes + 1];
      const size_t length = state.platform.WindowText(state.module.hwndParent, caption, sizeof(caption));
      TitleBuffer title;
      DrawBanner(banner, SongTitleFromCaption(std::string_view(caption, length), settings.CapsOnly, title));
    }
  }

  // The strip is drawn whenever it is not shut.
  if (flags.StripHeight > kStripShut && flags.StripHeight <= kStripFullHeight + 1) {
    DrawStrip(StripContextOf(state));
  }

  Picture8& bitmap = *state.displayBitmap;
  const bool inBitmap = state.buffers.FrameDrawnIn(bitmap.Row(0));
  if (display.ShowFpsItem->Checked()) {
    // A display bitmap the frame is not drawn in (rows of another stride,
    // as a DIB's) gets the frame copied in, row by row.
    if (!inBitmap) CopyIntoPicture(bitmap, state.buffers.frame, kFrameWidth);
    ShowStamped(state, display, state.fps.Count(state.platform.TickCount()));
  } else if (inBitmap) {
    display.Window().Present(bitmap, settings.DoubleSize);
  } else {
    // The copy into the bitmap and the presentation in one pass.
    display.Window().PresentFrame(bitmap, state.buffers.frame, kFrameWidth, settings.DoubleSize);
  }
}

void RepaintDisplay(PluginState& state, PluginWindow& display) {
  if (!state.displayBitmap) return;
  Picture8& bitmap = *state.displayBitmap;
  if (display.ShowFpsItem->Checked() && state.buffers.FrameDrawnIn(bitmap.Row(0))) {
    // The stamp was lifted off the frame after it was shown.
    ShowStamped(state, display, state.fps.shown);
  } else {
    display.Window().Present(bitmap, state.settings.DoubleSize);
  }
}

}  // namespace selv
