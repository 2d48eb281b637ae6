// The colour palette: the nine key colours, their
// generation from the built-in schemes and the preset file "vis_kavex.ini",
// and the 256-entry palette computed from them and given to 8-bit pictures.
//
// Index layout of the palette (the convention every renderer relies on):
// 128 + 16k + t (k = 0..7, t = 0..15) is the bright ramp from key colour k to
// key colour k + 1, both ends included; 0..127 is the dim ramp, index j
// showing the colour of 128 + j scaled by the dim factor of `Divisor`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace selv {

// A key colour is an Rgb (platform/Platform.h).

constexpr int kKeyColourCount = 9;
constexpr int kPaletteSize = 256;

// The modes of GeneratePalette. Only the low seven bits of a mode count, so
// 128 + m acts as m; 2 and 8..127 do nothing.
enum PaletteMode : uint8_t {
  BuiltInScheme = 0,  // the built-in scheme number PalettePreset
  FirstToLast = 1,    // colours 2..7 a gradient from colour 1 toward colour 8
  Mirror = 3,         // colours 1..8 in reverse order
  Darker = 4,         // every component of all nine colours minus 16, not below 0
  Lighter = 5,        // every component of all nine colours plus 16, not above 255
  LoadPreset = 6,     // section "Selv" + PalettePreset of the preset file, or the built-in scheme
  SavePreset = 7,     // all 27 components written to that section; no change
};

// The name of the preset file.
inline constexpr const char* kPresetFileName = "vis_kavex.ini";

// Where the presets are kept. `file` is the preset file beside the settings
// file "plugin.ini": presets are read from it and saved to it. `formerFile`
// is where earlier versions kept them, the bare name, which the system puts
// in its own folder for INI files (shared by every install, and often not
// writable by the user); a preset that `file` does not hold is read from
// there, so that presets saved before still load. Both default to the bare
// name.
struct PresetFiles {
  std::string file = kPresetFileName;
  std::string formerFile = kPresetFileName;
};

// The system's logical-palette record: version, number of entries, entries
// (red, green, blue, flags). 1028 bytes.
struct LogicalPalette {
  uint16_t version = 0;
  uint16_t numEntries = 0;
  PaletteEntry entries[kPaletteSize] = {};
};
static_assert(sizeof(LogicalPalette) == 1028, "the logical-palette record is 1028 bytes");

constexpr uint16_t kLogicalPaletteVersion = 0x300;

// The colour module's state; the plug-in's aggregate owns one per library.
struct PaletteState {
  // All components are 0 until the first generation.
  Rgb KeyColours[kKeyColourCount] = {};
  // The logical-palette record: created on the first application, kept and
  // reused (every entry rebuilt) on each later one.
  std::optional<LogicalPalette> PaletteTable;
};

// Section name of a preset: "Selv" followed by the decimal preset number.
std::string PresetSection(uint8_t palettePreset);

// Changes the key colours (and, for SavePreset, the preset file) as the mode
// says; palettePreset (0..9) chooses the built-in scheme and the section.
// LoadPreset and SavePreset use the files given.
// The caller applies the palette afterwards to make the change visible.
void GeneratePalette(PaletteState& state, uint8_t mode, uint8_t palettePreset, Platform& platform,
                     const PresetFiles& files = PresetFiles{});

// The dim factor of a Divisor setting: 1 -> 0.2, 2 -> 0.4, 3 -> 0.6,
// 4 -> 0.8, anything else -> 0.4.
double DimFactor(uint8_t divisor);

// Computes all 256 entries of state.PaletteTable (creating the record on the
// first call) from the key colours and the divisor, then sets the table as
// the picture's colour table; the picture's pixels stay as they are.
void ApplyPalette(PaletteState& state, uint8_t divisor, Picture8& picture);

}  // namespace selv
