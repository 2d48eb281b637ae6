// A run on the headless platform with the configuration dialog at hand: the
// dialog opened through the display window's menu with a driver as its
// modal loop, the user's clicks on glow buttons, and the palette rules the
// dialog's results are checked against.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "dialog/ConfigDialog.h"
#include "palette/Palette.h"

namespace selv {

// The same printers as the palette tests, so that failures show colours.
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}

inline void PrintTo(const PaletteEntry& e, std::ostream* os) {
  *os << "(" << int{e.red} << ", " << int{e.green} << ", " << int{e.blue} << "; " << int{e.flags} << ")";
}

namespace dialog_test {

using Keys = std::array<Rgb, kKeyColourCount>;
using Table = std::array<PaletteEntry, kPaletteSize>;

// The key colours each built-in scheme yields (scheme 9 is its definition).
inline const Keys kSchemeKeys[10] = {
    {{{8, 8, 8},
      {24, 32, 48},
      {42, 56, 74},
      {60, 80, 100},
      {77, 103, 126},
      {95, 127, 152},
      {113, 151, 177},
      {130, 174, 203},
      {148, 198, 229}}},
    {{{8, 8, 8},
      {48, 48, 48},
      {63, 72, 70},
      {78, 97, 92},
      {92, 122, 113},
      {107, 146, 135},
      {122, 170, 157},
      {136, 195, 178},
      {151, 220, 200}}},
    {{{12, 0, 0},
      {64, 24, 24},
      {88, 24, 24},
      {112, 24, 24},
      {136, 24, 24},
      {160, 24, 24},
      {183, 24, 24},
      {207, 24, 24},
      {231, 24, 24}}},
    {{{8, 12, 8},
      {24, 64, 24},
      {24, 88, 24},
      {24, 112, 24},
      {24, 136, 24},
      {24, 160, 24},
      {24, 183, 24},
      {24, 207, 24},
      {24, 231, 24}}},
    {{{8, 8, 24},
      {24, 24, 128},
      {24, 24, 144},
      {24, 24, 160},
      {24, 24, 176},
      {24, 24, 192},
      {24, 24, 207},
      {24, 24, 223},
      {24, 24, 239}}},
    {{{12, 12, 32},
      {64, 64, 222},
      {82, 82, 226},
      {101, 101, 230},
      {120, 120, 234},
      {138, 138, 238},
      {156, 156, 243},
      {175, 175, 247},
      {194, 194, 251}}},
    {{{12, 12, 12},
      {24, 24, 255},
      {53, 24, 226},
      {82, 24, 197},
      {111, 24, 168},
      {140, 24, 140},
      {168, 24, 111},
      {197, 24, 82},
      {226, 24, 53}}},
    {{{32, 12, 12},
      {255, 11, 11},
      {255, 42, 11},
      {255, 72, 11},
      {255, 102, 11},
      {255, 133, 11},
      {255, 164, 11},
      {255, 194, 11},
      {255, 224, 11}}},
    {{{12, 12, 12},
      {64, 64, 64},
      {88, 88, 88},
      {112, 112, 112},
      {136, 136, 136},
      {160, 160, 160},
      {183, 183, 183},
      {207, 207, 207},
      {231, 231, 231}}},
    {{{0, 15, 0},
      {0, 75, 0},
      {0, 105, 0},
      {0, 155, 0},
      {0, 205, 0},
      {0, 255, 0},
      {255, 255, 0},
      {255, 128, 0},
      {255, 0, 0}}},
};

inline uint8_t& Component(Rgb& c, int i) { return i == 0 ? c.red : (i == 1 ? c.green : c.blue); }
inline uint8_t Component(const Rgb& c, int i) { return i == 0 ? c.red : (i == 1 ? c.green : c.blue); }

// Every component of every key colour moved by delta, kept within 0..255.
inline Keys Shifted(Keys keys, int delta) {
  for (Rgb& c : keys) {
    for (int i = 0; i < 3; ++i) {
      const int v = Component(c, i) + delta;
      Component(c, i) = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
  return keys;
}

// Colours 1..8 in reverse order, colour 0 kept.
inline Keys Mirrored(Keys keys) {
  for (int i = 1; i <= 4; ++i) std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(9 - i)]);
  return keys;
}

// Colours 2..7 on the way from colour 1 toward colour 8 in eighths, each
// component rounded to the nearest integer with a tie going to the even one.
inline Keys FirstToLastOf(Keys keys) {
  const Rgb s = keys[1];
  const Rgb e = keys[8];
  for (int k = 2; k <= 7; ++k) {
    for (int i = 0; i < 3; ++i) {
      const int eighths = 8 * Component(s, i) + (Component(e, i) - Component(s, i)) * (k - 1);
      int q = eighths / 8;
      const int r = eighths % 8;
      if (r > 4 || (r == 4 && q % 2 == 1)) ++q;
      Component(keys[static_cast<size_t>(k)], i) = static_cast<uint8_t>(q);
    }
  }
  return keys;
}

// The dim factor of a divisor as fifths: 1..4 give 1..4 fifths, anything
// else 2 fifths.
inline int DimFifths(uint8_t divisor) { return divisor >= 1 && divisor <= 4 ? divisor : 2; }

// p / q rounded to the nearest integer, for p >= 0 and q > 0 (no ties occur
// in the palette's two rules).
inline uint8_t RoundedQuotient(int p, int q) { return static_cast<uint8_t>((2 * p + q) / (2 * q)); }

// The 256 palette entries of the key colours: entry 128 + 16k + t runs from
// key colour k (t = 0) to k + 1 (t = 15); entry j < 128 is entry 128 + j at
// the dim factor.
inline Table PaletteOf(const Keys& keys, uint8_t divisor) {
  Table table{};
  for (int k = 0; k < 8; ++k) {
    for (int t = 0; t < 16; ++t) {
      Rgb c;
      for (int i = 0; i < 3; ++i) {
        const int from = Component(keys[static_cast<size_t>(k)], i);
        const int to = Component(keys[static_cast<size_t>(k + 1)], i);
        Component(c, i) = RoundedQuotient(15 * from + (to - from) * t, 15);
      }
      table[static_cast<size_t>(128 + 16 * k + t)] = PaletteEntry{c.red, c.green, c.blue, 0};
    }
  }
  const int fifths = DimFifths(divisor);
  for (size_t j = 0; j < 128; ++j) {
    const PaletteEntry& b = table[128 + j];
    table[j] = PaletteEntry{RoundedQuotient(b.red * fifths, 5), RoundedQuotient(b.green * fifths, 5),
                            RoundedQuotient(b.blue * fifths, 5), 0};
  }
  return table;
}

inline Table TableOf(const Picture8& picture) {
  Table table{};
  const PaletteEntry* colours = picture.ColourTable();
  if (colours != nullptr) std::copy(colours, colours + kPaletteSize, table.begin());
  return table;
}

inline PaletteEntry EntryOf(const Rgb& c) { return PaletteEntry{c.red, c.green, c.blue, 0}; }

// The pointer moves onto the button, which is pressed and released there.
inline void ClickOn(ConfigDialog& d, GlowButton& button, MouseButton which = MouseButton::Left) {
  d.PointerOver(&button);
  d.MouseDown(button, which);
  d.MouseUp(button, which);
}

class DialogFixture : public RunFixture {
 protected:
  using Driver = std::function<void(ConfigDialog&)>;

  // Starts the run and draws its first frame, which loads the preset.
  void StartAndDraw() {
    Start();
    Frame();
  }

  ConfigDialog& Dialog() { return *Display().ConfigurationDialog; }

  // Opens the dialog from the menu; the driver acts inside its modal loop.
  void Open(Driver driver) {
    platform.SetDialogDriver(std::move(driver));
    Display().MenuCommand("mAbout");
  }

  Keys KeyColours() const {
    Keys keys;
    std::copy(std::begin(state->palette.KeyColours), std::end(state->palette.KeyColours), keys.begin());
    return keys;
  }

  static Keys Swatches(const ConfigDialog& d) {
    Keys keys;
    for (size_t k = 0; k < keys.size(); ++k) keys[k] = d.KeyColourBoxes[k]->Colour;
    return keys;
  }

  // The preset file, beside "plugin.ini".
  std::filesystem::path PresetFile() const { return dir.path / "plugins" / kPresetFileName; }

  // A preset section written into file as a preset file holds it.
  static void WritePresetTo(const std::filesystem::path& file, int preset, const Keys& keys) {
    const std::string section = "Selv" + std::to_string(preset);
    const char letters[3] = {'r', 'g', 'b'};
    for (int i = 0; i < 3; ++i) {
      for (size_t k = 0; k < keys.size(); ++k) {
        ASSERT_TRUE(posix::WriteIniString(file, section, std::string(1, letters[i]) + std::to_string(k),
                                          std::to_string(Component(keys[k], i))));
      }
    }
  }
  void WritePreset(int preset, const Keys& keys) { WritePresetTo(PresetFile(), preset, keys); }

  // The preset section as read back from file; nothing when any of its 27
  // components is missing.
  static std::optional<Keys> ReadPresetFrom(const std::filesystem::path& file, int preset) {
    const std::string section = "Selv" + std::to_string(preset);
    const char letters[3] = {'r', 'g', 'b'};
    Keys keys{};
    for (int i = 0; i < 3; ++i) {
      for (size_t k = 0; k < keys.size(); ++k) {
        const auto value = posix::ReadIniValue(file, section, std::string(1, letters[i]) + std::to_string(k));
        if (!value) return std::nullopt;
        Component(keys[k], i) = static_cast<uint8_t>(posix::ParseProfileInt(*value));
      }
    }
    return keys;
  }
  std::optional<Keys> ReadPreset(int preset) { return ReadPresetFrom(PresetFile(), preset); }

  std::string FontValue(std::string_view key) {
    return posix::ReadIniValue(Ini(), "SelvarinthFonts", key).value_or("<missing>");
  }
};

}  // namespace dialog_test
}  // namespace selv
