// The settings file: where "plugin.ini" is (beside the library, else the
// host's or the user's folder), and the options read from it at the start of
// a run and written back at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "state/HostRecords.h"
#include "state/Settings.h"

namespace selv {

// One field per key, named by the key. The update speed is the module
// record's delayMs and so is not a field here.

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

// Another file of the plug-in's own (the palette presets' "vis_kavex.ini")
// kept beside the settings, by the same rules: in the library's folder, or,
// when that folder cannot be written, in the fallback folder, read from
// there when the file exists there and written there (its folders made).
std::string FileBesideSettingsToRead(const winampVisModule& module, Platform& platform,
                                     std::string_view name);
std::string FileBesideSettingsToWrite(const winampVisModule& module, Platform& platform,
                                      std::string_view name);

// The library's folder with its trailing backslash; empty when the file name
// has no backslash.
std::string PluginFolder(const winampVisModule& module, Platform& platform);

void LoadSettings(Settings& settings, winampVisModule& module, Platform& platform);

// Where a window saved at `saved` opens: there, when a monitor is under
// that point and a window of the normal size (with 22 pixels below it
// free) lies within the virtual screen; otherwise on the monitor nearest to
// the point, each coordinate that does not fit there moved to that
// monitor's middle. With the one primary screen this is the load's check of
// "PositionX" and "PositionY" against the screen size.
Point PlaceOnMonitors(Point saved, const std::vector<Rect>& monitors);
void SaveSettings(const Settings& settings, const winampVisModule& module, Platform& platform);

}  // namespace selv
