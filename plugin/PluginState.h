// Everything one loaded library holds: the host's module record, the
// settings, the band table, the frame buffers, the run flags, the pictures
// and the display window, with the platform they run on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "palette/colour.h"
#include "platform/Platform.h"
#include "plugin/FpsCounter.h"
#include "plugin/FpsStamp.h"
#include "plugin/HostRecords.h"
#include "plugin/SettingsFile.h"
#include "render/Banner.h"
#include "render/FrameBuffers.h"
#include "render/Strip.h"
#include "state/BandTable.h"
#include "state/RunFlags.h"

namespace selv {

class TDisplay;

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
  std::string TrueTextFontName;
  // Full folder paths of the skins, one per entry of the skin submenu.
  std::vector<std::string> SkinCatalogue;

  // Created by Init, released by Quit. The display bitmap is set through
  // SetDisplayBitmap, as the frame may be drawn in it.
  std::unique_ptr<Picture8> displayBitmap;
  std::unique_ptr<Picture8> skinBitmap;
  std::unique_ptr<Picture8> backSkinBitmap;
  std::unique_ptr<TDisplay> display;
};

// Gives the run its display bitmap (nullptr: none). When the bitmap has the
// frame's layout, the frame is drawn in it from then on, which saves a copy
// of every frame; before the bitmap goes, the frame moves back.
void SetDisplayBitmap(PluginState& state, std::unique_ptr<Picture8> bitmap);

}  // namespace selv
