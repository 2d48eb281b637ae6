#include "state/SettingsFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace selv {

namespace {

bool IsOneOf(int32_t v, std::initializer_list<int32_t> allowed) {
  for (int32_t a : allowed) {
    if (v == a) return true;
  }
  return false;
}

// Values outside the allowed set fall back to a fixed value per key.
template <typename Choice>
Choice Allowed(int32_t v, std::initializer_list<int32_t> allowed, Choice fallback) {
  return IsOneOf(v, allowed) ? static_cast<Choice>(v) : fallback;
}

}  // namespace

std::string PluginFolder(const winampVisModule& module, Platform& platform) {
  std::string path = platform.ModuleFileName(module.hDllInstance);
  if (path.size() >= kMaxPath) path.resize(kMaxPath - 1);
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  path.resize(slash + 1);
  return path;
}

namespace {

constexpr std::string_view kSettingsFileName = "plugin.ini";

// A file of the given name in the library's folder; the bare name when the
// library's file name has no folder.
std::string LibraryFile(const winampVisModule& module, Platform& platform, std::string_view name) {
  std::string path = PluginFolder(module, platform);
  path += name;
  if (path.size() >= kMaxPath) path.resize(kMaxPath - 1);
  return path;
}

std::string InFolder(std::string folder, std::string_view rest) {
  if (folder.empty()) return {};
  if (folder.back() != '\\') folder += '\\';
  folder += rest;
  return folder.size() < kMaxPath ? folder : std::string();
}

// The file of the given name in the fallback folder: the host's settings
// folder + "Plugins\", else the user's data folder + "Selvarinth\"; empty
// when there is neither.
std::string FallbackFile(const winampVisModule& module, Platform& platform, std::string_view name) {
  if (std::string file =
          InFolder(platform.HostSettingsFolder(module.hwndParent), "Plugins\\" + std::string(name));
      !file.empty())
    return file;
  return InFolder(platform.UserDataFolder(), "Selvarinth\\" + std::string(name));
}

// Whether the settings leave the library's folder: only when it is a folder
// that cannot be written. The bare name (no folder) stays with the system.
bool LibraryFolderReadOnly(const winampVisModule& module, Platform& platform) {
  const std::string folder = PluginFolder(module, platform);
  return !folder.empty() && !platform.FolderWritable(folder);
}

}  // namespace

std::string IniFileName(const winampVisModule& module, Platform& platform) {
  return LibraryFile(module, platform, kSettingsFileName);
}

std::string FallbackIniFileName(const winampVisModule& module, Platform& platform) {
  return FallbackFile(module, platform, kSettingsFileName);
}

std::string FileBesideSettingsToRead(const winampVisModule& module, Platform& platform,
                                     std::string_view name) {
  if (LibraryFolderReadOnly(module, platform)) {
    const std::string fallback = FallbackFile(module, platform, name);
    if (!fallback.empty() && platform.FileExists(fallback)) return fallback;
  }
  return LibraryFile(module, platform, name);
}

std::string FileBesideSettingsToWrite(const winampVisModule& module, Platform& platform,
                                      std::string_view name) {
  if (LibraryFolderReadOnly(module, platform)) {
    const std::string fallback = FallbackFile(module, platform, name);
    if (!fallback.empty() && platform.MakeFoldersFor(fallback)) return fallback;
  }
  return LibraryFile(module, platform, name);
}

std::string SettingsFileToRead(const winampVisModule& module, Platform& platform) {
  return FileBesideSettingsToRead(module, platform, kSettingsFileName);
}

std::string SettingsFileToWrite(const winampVisModule& module, Platform& platform) {
  return FileBesideSettingsToWrite(module, platform, kSettingsFileName);
}

void LoadSettings(Settings& s, winampVisModule& module, Platform& platform) {
  const std::string file = SettingsFileToRead(module, platform);
  auto read = [&](std::string_view key, int32_t def) {
    return platform.ReadProfileInt(kSettingsSection, key, def, file);
  };

  const int32_t preset = read("Selvarinth", 9);
  s.PalettePreset = static_cast<uint8_t>(preset >= 0 && preset <= 9 ? preset : 0);
  s.Font = read("Font", 0);
  s.Skin = read("Skin", 0);
  const int32_t offset = read("yTextOffset", 0);
  s.TextOffsetY = offset < -4 ? -4 : (offset > 4 ? 4 : offset);
  s.Divisor = static_cast<uint8_t>(read("Divisor", 0));
  s.TextColorIndex = static_cast<uint8_t>(read("TextColorIndex", 64));
  s.AnalyserBar = Allowed(read("AnalyserBar", 0), {1, 2, 3}, kStyleSmooth);
  s.PeakBar = Allowed(read("PeakBar", 2), {1, 2}, kPeaksNone);
  s.DockSide = Allowed(read("Snapper", 0), {1, 2, 3, 4}, kDockFree);
  s.AnalyserBackground = Allowed(read("AnalyserBackground", 3), {1, 2}, kBackgroundFlat);
  s.BasePos = Allowed(read("BasePos", 1), {1, 2}, kFrequenciesLower);
  s.Analyser = Allowed(read("Analyser", 0), {1}, kLayout3D);
  s.Matrix = read("Matrix", 1) == 1;
  s.Slinky = read("Slinky", 0) == 1;
  s.DoubleSize = read("DoubleSize", 0) == 1;
  s.Blur = read("Blur", 0) == 1;
  s.CapsOnly = read("CapsOnly", 0) == 1;
  s.OnTop = read("OnTop", 0) == 1;
  s.TopToBottom = read("TopToBottom", 0) == 1;
  s.TrueText = read("TrueText", 0) == 1;
  s.Loudness = Allowed(read("Loudness", 120), {90, 120}, 40);
  module.delayMs = Allowed(read("UpdateSpeed", 30), {20, 30}, 50);

  // The position keys come last; their default is the field as it stands.
  const Point at =
      PlaceOnMonitors(Point{read("x_pos", s.PositionX), read("y_pos", s.PositionY)}, platform.Monitors());
  s.PositionX = at.x;
  s.PositionY = at.y;
}

Point PlaceOnMonitors(Point saved, const std::vector<Rect>& monitors) {
  if (monitors.empty()) return saved;
  // Where a window of the normal size may stand within a rectangle: the
  // checks use the normal size even at double size and keep 22 pixels of
  // the bottom free.
  // The sums are taken in 64 bits: places and rectangles may lie anywhere in
  // the 32-bit range.
  auto fitsX = [](const Rect& r, int32_t x) { return x >= r.left && int64_t{x} <= int64_t{r.right} - 275; };
  auto fitsY = [](const Rect& r, int32_t y) {
    return y >= r.top && int64_t{y} <= int64_t{r.bottom} - 22 - 116;
  };
  auto contains = [](const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  };
  // The place stands when a monitor is under it and the window lies within
  // the virtual screen (it may reach across onto a neighbouring monitor).
  Rect virtualScreen = monitors.front();
  bool underIt = false;
  for (const Rect& m : monitors) {
    virtualScreen = Rect{std::min(virtualScreen.left, m.left), std::min(virtualScreen.top, m.top),
                         std::max(virtualScreen.right, m.right), std::max(virtualScreen.bottom, m.bottom)};
    underIt = underIt || contains(m, saved);
  }
  if (underIt && fitsX(virtualScreen, saved.x) && fitsY(virtualScreen, saved.y)) return saved;
  // Otherwise it comes back onto the monitor nearest to it: each coordinate
  // that does not fit there goes to that monitor's middle.
  // The squared distance from the place to a monitor, exactly: each axis's
  // distance is below 2^32, so each square fits 64 unsigned bits and their
  // sum needs one bit more, kept as the pair (carry, low bits).
  auto distance = [&](const Rect& m) {
    const int64_t dx = saved.x < m.left ? int64_t{m.left} - saved.x
                                        : (saved.x >= m.right ? int64_t{saved.x} - m.right + 1 : 0);
    const int64_t dy = saved.y < m.top ? int64_t{m.top} - saved.y
                                       : (saved.y >= m.bottom ? int64_t{saved.y} - m.bottom + 1 : 0);
    const uint64_t sx = static_cast<uint64_t>(dx) * static_cast<uint64_t>(dx);
    const uint64_t sy = static_cast<uint64_t>(dy) * static_cast<uint64_t>(dy);
    const uint64_t low = sx + sy;  // unsigned: wraps, the carry says so
    return std::pair<bool, uint64_t>{low < sx, low};
  };
  const Rect* nearest = &monitors.front();
  for (const Rect& m : monitors) {
    if (distance(m) < distance(*nearest)) nearest = &m;
  }
  const Rect& m = *nearest;
  // The middle of the monitor, for a window of the normal size.
  auto middle = [](int32_t low, int32_t high, int32_t half) {
    const int64_t at = int64_t{low} + (int64_t{high} - low) / 2 - half;
    return static_cast<int32_t>(
        std::clamp<int64_t>(at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  return Point{fitsX(m, saved.x) ? saved.x : middle(m.left, m.right, 137),
               fitsY(m, saved.y) ? saved.y : middle(m.top, m.bottom, 58)};
}

void SaveSettings(const Settings& s, const winampVisModule& module, Platform& platform) {
  const std::string file = SettingsFileToWrite(module, platform);
  std::vector<ProfileEntry> entries;
  auto write = [&entries](std::string_view key, int64_t value) {
    entries.push_back(ProfileEntry{std::string(key), std::to_string(value)});
  };
  write("yTextOffset", s.TextOffsetY);
  write("TextColorIndex", s.TextColorIndex);
  write("Font", s.Font);
  write("Divisor", s.Divisor);
  write("Skin", s.Skin);
  write("Analyser", s.Analyser);
  write("TrueText", s.TrueText);
  write("AnalyserBar", s.AnalyserBar);
  write("PeakBar", s.PeakBar);
  write("AnalyserBackground", s.AnalyserBackground);
  write("Selvarinth", s.PalettePreset);
  write("OnTop", s.OnTop);
  write("DoubleSize", s.DoubleSize);
  write("UpdateSpeed", module.delayMs);
  write("TopToBottom", s.TopToBottom);
  write("CapsOnly", s.CapsOnly);
  write("Slinky", s.Slinky);
  write("Blur", s.Blur);
  write("Matrix", s.Matrix);
  write("Loudness", s.Loudness);
  write("BasePos", s.BasePos);
  write("Snapper", s.DockSide);
  write("x_pos", s.PositionX);
  write("y_pos", s.PositionY);
  platform.WriteProfileStrings(kSettingsSection, entries, file);
}

}  // namespace selv
