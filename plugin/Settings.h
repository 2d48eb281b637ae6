// The options that survive from one run to the next, section [Selvarinth] of
// "plugin.ini" beside the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "plugin/HostRecords.h"

namespace selv {

// One field per key, named by the key. The update speed is the module
// record's delayMs and so is not a field here.
struct Settings {
  uint8_t PalettePreset = 9;  // key "Selvarinth"
  int32_t Font = 0;
  int32_t Skin = 0;
  int32_t yTextOffset = 0;
  uint8_t Divisor = 0;
  uint8_t TextColorIndex = 64;
  uint8_t AnalyserBar = 0;         // 0 Smooth, 1 LED, 2 Wireframe, 3 Skin
  uint8_t PeakBar = 2;             // 0 None, 1 Fallen, 2 Star Wars
  uint8_t DockSide = 0;            // key "Snapper": 0 free, 1 left, 2 above, 3 right, 4 below
  uint8_t AnalyserBackground = 0;  // 0 Flat, 1 Shaded, 2 Dotted
  uint8_t BasePos = 1;             // 0 Hi - Med - Lo, 1 Interleaved, 2 Low - Med - Hi
  uint8_t Analyser = 0;            // 0 the 3D layout, 1 Original
  bool Matrix = true;
  bool Slinky = false;
  bool DoubleSize = false;
  bool Blur = false;
  bool CapsOnly = false;
  bool OnTop = false;
  bool TopToBottom = false;
  bool TrueText = false;
  int32_t Loudness = 120;
  int32_t x_pos = 100;
  int32_t y_pos = 100;
};

inline constexpr const char* kSettingsSection = "Selvarinth";
inline constexpr size_t kMaxPath = 260;

// Full path of "plugin.ini": the library's folder (up to and including the
// last backslash of its file name) plus the bare name.
std::string IniFileName(const winampVisModule& module, Platform& platform);

// Where the settings go when the library's folder cannot be written (a
// read-only share, a protected program folder): the host's settings folder
// + "Plugins\plugin.ini" when the host names one, else the user's data
// folder + "Selvarinth\plugin.ini"; empty when there is neither.
std::string FallbackIniFileName(const winampVisModule& module, Platform& platform);
// The file the settings and the font list are read from: the library's
// "plugin.ini", or the fallback file when the library's folder cannot be
// written and that file exists.
std::string SettingsFileToRead(const winampVisModule& module, Platform& platform);
// The file they are written to: the library's "plugin.ini", or the fallback
// file (its folders made) when the library's folder cannot be written.
std::string SettingsFileToWrite(const winampVisModule& module, Platform& platform);

// The library's folder with its trailing backslash; empty when the file name
// has no backslash.
std::string PluginFolder(const winampVisModule& module, Platform& platform);

void LoadSettings(Settings& settings, winampVisModule& module, Platform& platform);

// Where a window saved at `saved` opens: there, when a monitor is under
// that point and a window of the normal size (with 22 pixels below it
// free) lies within the virtual screen; otherwise on the monitor nearest to
// the point, each coordinate that does not fit there moved to that
// monitor's middle. With the one primary screen this is the load's check of
// "x_pos" and "y_pos" against the screen size.
Point PlaceOnMonitors(Point saved, const std::vector<Rect>& monitors);
void SaveSettings(const Settings& settings, const winampVisModule& module, Platform& platform);

}  // namespace selv
