// Everything one loaded library holds: the host's module record, the
// settings, the band table, the frame buffers, the run flags and the
// pictures, with the platform they run on. The display window of a run is
// the entry point's (plugin/Plugin.h); it reaches this state, which knows
// nothing of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "palette/Palette.h"
#include "platform/Platform.h"
#include "render/Analyser.h"
#include "render/Banner.h"
#include "render/Compositor.h"
#include "render/FpsCounter.h"
#include "render/FpsStamp.h"
#include "render/FrameBuffers.h"
#include "render/Strip.h"
#include "state/BandTable.h"
#include "state/HostRecords.h"
#include "state/RunFlags.h"
#include "state/SettingsFile.h"

namespace selv {

struct PluginState {
  PluginState(Platform& platform, winampVisModule& module);
  ~PluginState();
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;

  Platform& platform;
  winampVisModule& module;

  Settings settings;
  BandTable bands;
  RunFlags flags;
  FrameBuffers buffers;
  ShadeTables shades;
  PaletteState palette;
  // The banner's scroll state and text picture last for the library's load.
  BannerState banner;
  // The open strip as last drawn.
  StripPicture strip;
  FpsCounter fps;
  FpsStamp fpsStamp;

  // The host's input of the frame being drawn (copied from the module
  // record, or handed over from the host's thread).
  HostFrame input;

  // Face name of the banner's True-Text font; empty until one is chosen.
  std::string trueTextFontName;
  // Full folder paths of the skins, one per entry of the skin submenu.
  std::vector<std::string> skinCatalogue;

  // Created by Init, released by Quit. The display bitmap is set through
  // SetDisplayBitmap, as the frame may be drawn in it.
  std::unique_ptr<Picture8> displayBitmap;
  std::unique_ptr<Picture8> skinBitmap;
  std::unique_ptr<Picture8> backSkinBitmap;
};

// The parts of the state that each step of the frame may touch.
CompositorContext CompositorContextOf(PluginState& state);
AnalyserContext AnalyserContextOf(PluginState& state);
BannerContext BannerContextOf(PluginState& state);
StripContext StripContextOf(PluginState& state);

// Gives the run its display bitmap (nullptr: none). When the bitmap has the
// frame's layout, the frame is drawn in it from then on, which saves a copy
// of every frame; before the bitmap goes, the frame moves back.
void SetDisplayBitmap(PluginState& state, std::unique_ptr<Picture8> bitmap);

}  // namespace selv
