// Whole settings files through the start of a run, a few frames and the end
// of the run, on the headless platform.
//
// Input: the text of "plugin.ini" (sections [Selvarinth] and
// [SelvarinthFonts]), a zero byte, the text of the preset file
// "vis_kavex.ini", a zero byte, then the run's own bytes: the screen, the
// number of frames, the spectrum channels and the spectra. Missing parts are
// empty.
//
// Every setting the loader maps is within its allowed values; the font
// submenu holds the listed fonts up to kMaxFontEntries, and the remembered
// one is chosen; the first frame's key colours are the preset section's (or
// the built-in scheme's) and the shown palette runs through them; the run
// ends with its window gone, and the file it saved reads back with the
// values in force.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/FontText.h"
#include "backends/posix/IniFile.h"
#include "palette/Palette.h"
#include "plugin/Plugin.h"
#include "plugin/Run.h"
#include "pluginstate/PluginState.h"
#include "state/FontList.h"
#include "state/SettingsFile.h"
#include "window/PluginWindow.h"

namespace {

using namespace selv;
using selv::fuzz::Check;

NativeHandle const kHost = reinterpret_cast<NativeHandle>(0x1234);

constexpr Size kScreens[] = {{800, 600}, {1024, 768}, {1920, 1080}, {3840, 2160}};
constexpr size_t kMaxFrames = 4;

// The banner's text pictures share one font service: loading the font
// configuration for every input would take most of the time.
class SharedFontText final : public TextPicture {
 public:
  void Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) override {
    Font().Prepare(width, height, faceName, points);
  }
  int32_t Width() const override { return Font().Width(); }
  int32_t Height() const override { return Font().Height(); }
  void Clear() override { Font().Clear(); }
  int32_t TextWidth(std::string_view text) override { return Font().TextWidth(text); }
  void DrawText(int32_t x, int32_t y, std::string_view text) override { Font().DrawText(x, y, text); }
  const uint8_t* Row(int32_t y) const override { return Font().Row(y); }

 private:
  static posix::FontText& Font() {
    static posix::FontText font;
    return font;
  }
};

std::string_view NextPart(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

bool OneOf(int32_t v, std::initializer_list<int32_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// The choices that hold for the values in force at any time.
void CheckChoices(const Settings& s, int32_t delayMs) {
  Check(s.PalettePreset <= 9);
  Check(s.TextOffsetY >= -4 && s.TextOffsetY <= 4);
  Check(s.AnalyserBar <= 3);
  Check(s.PeakBar <= 2);
  Check(s.DockSide <= 4);
  Check(s.AnalyserBackground <= 2);
  Check(s.BasePos <= 2);
  Check(s.Analyser <= 1);
  Check(OneOf(s.Loudness, {40, 90, 120}));
  Check(OneOf(delayMs, {20, 30, 50}));
}

// What the loader gives: the choices, and a place on the screen that keeps
// the normal size and 22 pixels of the screen's bottom free.
void CheckLoaded(const Settings& s, int32_t delayMs, Size screen) {
  CheckChoices(s, delayMs);
  Check(s.PositionX >= 0 && s.PositionX <= screen.width - 275);
  Check(s.PositionY >= 0 && s.PositionY <= screen.height - 22 - 116);
}

// A caption that the reader gives back unchanged once written: no blanks at
// its ends and no enclosing quotes.
bool ReadsBackAsWritten(std::string_view caption) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (!caption.empty() && (blank(caption.front()) || blank(caption.back()))) return false;
  const bool quoted = caption.size() >= 2 && ((caption.front() == '"' && caption.back() == '"') ||
                                              (caption.front() == '\'' && caption.back() == '\''));
  return !quoted;
}

uint8_t Component(const Rgb& c, int i) { return i == 0 ? c.red : (i == 1 ? c.green : c.blue); }

// The first frame's key colours: the preset section's 27 components (each
// kept to its low byte, a missing one as it was) when the section has "r0",
// otherwise the built-in scheme.
void CheckPreset(const std::filesystem::path& presetFile, const Rgb (&before)[kKeyColourCount],
                 const PluginState& state, headless::HeadlessPlatform& platform) {
  const uint8_t preset = state.settings.PalettePreset;
  const std::string section = PresetSection(preset);
  const Rgb(&keys)[kKeyColourCount] = state.palette.KeyColours;
  const posix::IniText text = posix::IniText::Read(presetFile);
  if (posix::ReadIniInt(text, section, "r0", -1) == -1) {
    PaletteState scheme;
    GeneratePalette(scheme, BuiltInScheme, preset, platform);
    for (int k = 0; k < kKeyColourCount; ++k) Check(keys[k] == scheme.KeyColours[k]);
    return;
  }
  static constexpr char kLetters[3] = {'r', 'g', 'b'};
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < kKeyColourCount; ++k) {
      const std::string key{kLetters[c], static_cast<char>('0' + k)};
      const int32_t value = posix::ReadIniInt(text, section, key, Component(before[k], c));
      Check(Component(keys[k], c) == static_cast<uint8_t>(value & 0xFF));
    }
  }
}

// The shown palette's bright ramp starts at each key colour and ends at the last.
void CheckShownPalette(const PluginState& state, const headless::WindowModel& window) {
  const Rgb(&keys)[kKeyColourCount] = state.palette.KeyColours;
  auto same = [](const PaletteEntry& e, const Rgb& c) {
    return e.red == c.red && e.green == c.green && e.blue == c.blue;
  };
  for (int k = 0; k < 8; ++k) Check(same(window.presentedColours[128 + 16 * k], keys[k]));
  Check(same(window.presentedColours[255], keys[8]));
}

void CheckSaved(const std::filesystem::path& ini, const Settings& s, int32_t delayMs) {
  const std::pair<const char*, int64_t> saved[] = {
      {"yTextOffset", s.TextOffsetY},
      {"TextColorIndex", s.TextColorIndex},
      {"Font", s.Font},
      {"Divisor", s.Divisor},
      {"Skin", s.Skin},
      {"Analyser", s.Analyser},
      {"TrueText", s.TrueText},
      {"AnalyserBar", s.AnalyserBar},
      {"PeakBar", s.PeakBar},
      {"AnalyserBackground", s.AnalyserBackground},
      {"Selvarinth", s.PalettePreset},
      {"OnTop", s.OnTop},
      {"DoubleSize", s.DoubleSize},
      {"UpdateSpeed", delayMs},
      {"TopToBottom", s.TopToBottom},
      {"CapsOnly", s.CapsOnly},
      {"Slinky", s.Slinky},
      {"Blur", s.Blur},
      {"Matrix", s.Matrix},
      {"Loudness", s.Loudness},
      {"BasePos", s.BasePos},
      {"Snapper", s.DockSide},
      {"x_pos", s.PositionX},
      {"y_pos", s.PositionY},
  };
  const posix::IniText text = posix::IniText::Read(ini);
  for (const auto& [key, value] : saved) {
    Check(text.Value(kSettingsSection, key) == std::to_string(value));
    Check(posix::ReadIniInt(text, kSettingsSection, key, -1) == value);
  }
}

void CheckSavedFonts(const std::filesystem::path& ini, const std::vector<std::string>& captions) {
  const posix::IniText text = posix::IniText::Read(ini);
  Check(posix::ReadIniInt(text, kFontSection, "FontCount", -1) == static_cast<int32_t>(captions.size()));
  for (size_t k = 0; k < captions.size(); ++k) {
    if (!ReadsBackAsWritten(captions[k])) continue;
    Check(posix::ReadIniString(text, kFontSection, "Font" + std::to_string(k), "", kFontNameBuffer) ==
          captions[k]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const selv::fuzz::ScratchDir scratch("settings");
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view pluginIni = NextPart(rest);
  const std::string_view presetIni = NextPart(rest);
  const std::string_view run = rest;
  auto runByte = [&run](size_t i) { return i < run.size() ? static_cast<uint8_t>(run[i]) : uint8_t{0}; };

  scratch.Clear();
  const std::filesystem::path plugins = scratch.Path() / "plugins";
  const std::filesystem::path windows = scratch.Path() / "windows";
  std::filesystem::create_directories(plugins);
  std::filesystem::create_directories(windows);
  const std::filesystem::path ini = plugins / "plugin.ini";
  const std::filesystem::path presetFile = windows / kPresetFileName;
  if (!selv::fuzz::WriteFile(ini, pluginIni)) return 0;
  if (!presetIni.empty() && !selv::fuzz::WriteFile(presetFile, presetIni)) return 0;

  headless::HeadlessPlatform platform;
  platform.SetPluginDir(plugins);
  platform.SetProfileDir(windows);
  platform.SetTick(1'000'000);
  const Size screen = kScreens[runByte(0) % std::size(kScreens)];
  platform.SetScreenSize(screen);
  platform.SetTextPictureFactory([] { return std::make_unique<SharedFontText>(); });
  platform.HostWindow(kHost).rect = Rect{300, 200, 575, 316};
  platform.HostWindow(kHost).caption = "1. Someone - Something - Winamp";
  winampVisModule module{};
  module.hwndParent = kHost;
  module.hDllInstance = reinterpret_cast<void*>(0x10000000);
  module.delayMs = 30;
  module.latencyMs = 20;
  module.spectrumNch = 2;

  // The loader on its own.
  {
    Settings loaded;
    winampVisModule copy = module;
    LoadSettings(loaded, copy, platform);
    CheckLoaded(loaded, copy.delayMs, screen);
  }

  Plugin plugin(platform, module);
  PluginState& state = plugin.state;
  StartRun(plugin);
  CheckLoaded(state.settings, module.delayMs, screen);
  Check(platform.Window().exists && platform.Window().visible);

  // The font submenu: the listed entries, at most kMaxFontEntries of them.
  const int32_t listed = posix::ReadIniInt(posix::IniText::Read(ini), kFontSection, "FontCount", 0);
  const MenuItem& fonts = *plugin.display->FontMenu;
  Check(fonts.Count() <= static_cast<size_t>(kMaxFontEntries));
  Check(fonts.Count() == static_cast<size_t>(std::clamp(listed, 0, kMaxFontEntries)));
  for (size_t k = 0; k < fonts.Count(); ++k) Check(fonts.Item(k).Caption.size() < kFontNameBuffer);
  const int32_t font = state.settings.Font;
  if (font >= 0 && static_cast<size_t>(font) < fonts.Count()) {
    Check(fonts.Item(static_cast<size_t>(font)).Checked());
    Check(state.trueTextFontName == fonts.Item(static_cast<size_t>(font)).Caption);
  } else {
    Check(state.trueTextFontName.empty());
  }

  // A few frames of the run's spectra.
  Rgb before[kKeyColourCount];
  std::copy(std::begin(state.palette.KeyColours), std::end(state.palette.KeyColours), before);
  const size_t frames = 1 + runByte(1) % kMaxFrames;
  const int32_t channels = 1 + runByte(2) % 2;
  const std::string_view spectra = run.size() > 3 ? run.substr(3) : std::string_view();
  size_t next = 0;
  for (size_t f = 0; f < frames; ++f) {
    state.input.nCh = channels;
    for (auto& channel : state.input.spectrum) {
      for (uint8_t& bin : channel) {
        bin = spectra.empty() ? uint8_t{0} : static_cast<uint8_t>(spectra[next++ % spectra.size()]);
      }
    }
    Render(plugin);
    if (f == 0) {
      CheckPreset(presetFile, before, state, platform);
      CheckShownPalette(state, platform.Window());
    }
    platform.AdvanceClock(static_cast<uint32_t>(module.delayMs));
  }
  CheckChoices(state.settings, module.delayMs);

  // The end of the run, and what it saved.
  std::vector<std::string> captions;
  for (size_t k = 0; k < fonts.Count(); ++k) captions.push_back(fonts.Item(k).Caption);
  EndRun(plugin);
  Check(!plugin.display && !state.displayBitmap);
  Check(!platform.Window().exists && !platform.Window().timerEnabled);
  Check(platform.FailedProfileWrites().empty());
  CheckSaved(ini, state.settings, module.delayMs);
  CheckSavedFonts(ini, captions);
  return 0;
}
