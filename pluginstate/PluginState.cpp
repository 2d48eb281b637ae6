/*
 * Manages the display bitmap that the frame may be drawn in, and gathers parts of the state into
 * the contexts the drawing code takes. The compositor's context holds plain pointers to the
 * bitmaps as they are at the call, so it must be built anew once a bitmap is replaced.
 */
#include "pluginstate/PluginState.h"

#include <utility>

namespace selv {

PluginState::PluginState(Platform& p, winampVisModule& m) : platform(p), module(m) {}

// The frame has to leave the bitmap before the members are destroyed.
PluginState::~PluginState() { SetDisplayBitmap(*this, nullptr); }

void SetDisplayBitmap(PluginState& state, std::unique_ptr<Picture8> bitmap) {
  state.buffers.DrawFrameIn(nullptr);
  state.displayBitmap = std::move(bitmap);
  Picture8* const b = state.displayBitmap.get();
  // The frame needs rows that follow each other without padding. For 275 by 116 the last row must
  // start 115 * 275 = 31625 bytes after the first; rows padded to 276 put it at 31740, and the
  // bitmap is then not drawn in directly.
  if (b != nullptr && b->Width() == kFrameWidth && b->Height() == kFrameHeight &&
      b->Row(kFrameHeight - 1) == b->Row(0) + (kFrameHeight - 1) * kFrameWidth) {
    state.buffers.DrawFrameIn(b->Row(0));
  }
}

CompositorContext CompositorContextOf(PluginState& state) {
  // The preset file is looked for only when a palette is requested: finding
  // it may ask the system whether the library's folder can be written.
  PresetFiles presets;
  if (state.flags.PaletteRequested)
    presets.file = FileBesideSettingsToRead(state.module, state.platform, kPresetFileName);
  return CompositorContext{state.buffers,
                           state.shades,
                           state.bands,
                           state.flags,
                           state.settings,
                           state.palette,
                           state.platform,
                           state.displayBitmap.get(),
                           state.skinBitmap.get(),
                           state.backSkinBitmap.get(),
                           std::move(presets)};
}

AnalyserContext AnalyserContextOf(PluginState& state) {
  return AnalyserContext{state.buffers, state.shades, state.bands, state.flags, state.settings};
}

BannerContext BannerContextOf(PluginState& state) {
  return BannerContext{state.buffers, state.settings, state.flags,
                       state.banner,  state.platform, state.trueTextFontName};
}

StripContext StripContextOf(PluginState& state) {
  return StripContext{state.buffers, state.flags, state.settings, &state.strip};
}

}  // namespace selv
