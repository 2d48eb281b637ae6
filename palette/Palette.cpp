#include "palette/Palette.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace selv {
namespace {

constexpr int kComponentCount = 3;

uint8_t& Component(Rgb& colour, int c) { return c == 0 ? colour.red : (c == 1 ? colour.green : colour.blue); }

uint8_t Component(const Rgb& colour, int c) {
  return c == 0 ? colour.red : (c == 1 ? colour.green : colour.blue);
}

uint8_t& Component(PaletteEntry& entry, int c) {
  return c == 0 ? entry.red : (c == 1 ? entry.green : entry.blue);
}

// numerator / denominator rounded to the nearest integer, a tie going to
// the even integer. numerator >= 0, denominator > 0.
int32_t RoundHalfEven(int32_t numerator, int32_t denominator) {
  const int32_t quotient = numerator / denominator;
  const int32_t twiceRemainder = 2 * (numerator % denominator);
  if (twiceRemainder > denominator) return quotient + 1;
  if (twiceRemainder < denominator) return quotient;
  return quotient + (quotient & 1);
}

// Gradient step for key colour i: S + (E - S) * (i - 1) / 8 per component,
// the whole value rounded with ties to even. S is key colour 1, E key colour
// 8 as they are when the step begins.
void GradientStep(Rgb (&keys)[kKeyColourCount], int i) {
  const Rgb start = keys[1];
  const Rgb end = keys[8];
  Rgb result;
  for (int c = 0; c < kComponentCount; ++c) {
    const int32_t s = Component(start, c);
    const int32_t d = (static_cast<int32_t>(Component(end, c)) - s) * (i - 1);
    // S + d / 8 = (8 S + d) / 8, which lies between S and E and so is >= 0.
    Component(result, c) = static_cast<uint8_t>(RoundHalfEven(8 * s + d, 8));
  }
  keys[i] = result;
}

struct SchemeEnds {
  Rgb colour0;
  Rgb colour1;
  Rgb end;
};

constexpr SchemeEnds kGradientSchemes[9] = {
    {{8, 8, 8}, {24, 32, 48}, {166, 222, 255}},    {{8, 8, 8}, {48, 48, 48}, {166, 244, 222}},
    {{12, 0, 0}, {64, 24, 24}, {255, 24, 24}},     {{8, 12, 8}, {24, 64, 24}, {24, 255, 24}},
    {{8, 8, 24}, {24, 24, 128}, {24, 24, 255}},    {{12, 12, 32}, {64, 64, 222}, {212, 212, 255}},
    {{12, 12, 12}, {24, 24, 255}, {255, 24, 24}},  {{32, 12, 12}, {255, 11, 11}, {255, 255, 11}},
    {{12, 12, 12}, {64, 64, 64}, {255, 255, 255}},
};

constexpr Rgb kScheme9[kKeyColourCount] = {
    {0, 15, 0},  {0, 75, 0},    {0, 105, 0},   {0, 155, 0}, {0, 205, 0},
    {0, 255, 0}, {255, 255, 0}, {255, 128, 0}, {255, 0, 0},
};

void ApplyBuiltInScheme(Rgb (&keys)[kKeyColourCount], uint8_t scheme) {
  if (scheme <= 8) {
    const SchemeEnds& ends = kGradientSchemes[scheme];
    keys[0] = ends.colour0;
    keys[1] = ends.colour1;
    keys[8] = ends.end;
    // The last step (i = 8) overwrites key colour 8 with the point 7/8 of the
    // way to E, so E itself is never kept.
    for (int i = 2; i <= 8; ++i) GradientStep(keys, i);
  } else if (scheme == 9) {
    std::copy(std::begin(kScheme9), std::end(kScheme9), keys);
  }
  // Any other number changes nothing.
}

void ApplyFirstToLast(Rgb (&keys)[kKeyColourCount]) {
  for (int i = 2; i <= 7; ++i) GradientStep(keys, i);
}

void ApplyMirror(Rgb (&keys)[kKeyColourCount]) {
  for (int i = 1; i <= 4; ++i) std::swap(keys[i], keys[kKeyColourCount - i]);
}

void AddToAll(Rgb (&keys)[kKeyColourCount], int32_t delta) {
  for (Rgb& key : keys) {
    for (int c = 0; c < kComponentCount; ++c) {
      uint8_t& component = Component(key, c);
      const int32_t value = static_cast<int32_t>(component) + delta;
      component =
          static_cast<uint8_t>(delta < 0 ? std::max<int32_t>(value, 0) : std::min<int32_t>(value, 255));
    }
  }
}

// The 27 keys of a preset section, in the order they are read and written:
// "r0".."r8", "g0".."g8", "b0".."b8".
std::string PresetKey(int c, int i) {
  static constexpr char kLetters[kComponentCount] = {'r', 'g', 'b'};
  return std::string{kLetters[c], static_cast<char>('0' + i)};
}

void ApplyLoadPreset(Rgb (&keys)[kKeyColourCount], uint8_t palettePreset, Platform& platform,
                     const PresetFiles& files) {
  const std::string section = PresetSection(palettePreset);
  // The section is read from the file that holds its "r0": the one beside
  // the settings, else the former place.
  auto holds = [&](const std::string& file) {
    return platform.ReadProfileInt(section, "r0", -1, file) != -1;
  };
  const std::string* from = &files.file;
  if (!holds(files.file)) {
    if (files.formerFile == files.file || !holds(files.formerFile)) {
      ApplyBuiltInScheme(keys, palettePreset);
      return;
    }
    from = &files.formerFile;
  }
  for (int c = 0; c < kComponentCount; ++c) {
    for (int i = 0; i < kKeyColourCount; ++i) {
      uint8_t& component = Component(keys[i], c);
      const int32_t value = platform.ReadProfileInt(section, PresetKey(c, i), component, *from);
      component = static_cast<uint8_t>(value & 0xFF);
    }
  }
}

void ApplySavePreset(const Rgb (&keys)[kKeyColourCount], uint8_t palettePreset, Platform& platform,
                     const std::string& file) {
  const std::string section = PresetSection(palettePreset);
  std::vector<ProfileEntry> entries;
  for (int c = 0; c < kComponentCount; ++c) {
    for (int i = 0; i < kKeyColourCount; ++i)
      entries.push_back(ProfileEntry{PresetKey(c, i), std::to_string(Component(keys[i], c))});
  }
  platform.WriteProfileStrings(section, entries, file);
}

// The dim factor as a number of fifths: 1 -> 0.2, ..., 4 -> 0.8.
int32_t DimFifths(uint8_t divisor) { return divisor >= 1 && divisor <= 4 ? divisor : 2; }

}  // namespace

std::string PresetSection(uint8_t palettePreset) { return "Selv" + std::to_string(palettePreset); }

void GeneratePalette(PaletteState& state, uint8_t mode, uint8_t palettePreset, Platform& platform,
                     const PresetFiles& files) {
  switch (mode & 0x7F) {
    case BuiltInScheme:
      ApplyBuiltInScheme(state.KeyColours, palettePreset);
      break;
    case FirstToLast:
      ApplyFirstToLast(state.KeyColours);
      break;
    case Mirror:
      ApplyMirror(state.KeyColours);
      break;
    case Darker:
      AddToAll(state.KeyColours, -16);
      break;
    case Lighter:
      AddToAll(state.KeyColours, 16);
      break;
    case LoadPreset:
      ApplyLoadPreset(state.KeyColours, palettePreset, platform, files);
      break;
    case SavePreset:
      ApplySavePreset(state.KeyColours, palettePreset, platform, files.file);
      break;
    default:  // 2 and 8..127: nothing
      break;
  }
}

double DimFactor(uint8_t divisor) { return DimFifths(divisor) / 5.0; }

void ApplyPalette(PaletteState& state, uint8_t divisor, Picture8& picture) {
  if (!state.PaletteTable) {
    state.PaletteTable.emplace();
    state.PaletteTable->version = kLogicalPaletteVersion;
    state.PaletteTable->numEntries = kPaletteSize;
  }
  PaletteEntry(&entries)[kPaletteSize] = state.PaletteTable->entries;
  const Rgb(&keys)[kKeyColourCount] = state.KeyColours;

  // Bright ramp: K[k] + (K[k+1] - K[k]) * t / 15, rounded to the nearest
  // integer (with a denominator of 15 the quotient is never a half).
  for (int k = 0; k < 8; ++k) {
    for (int t = 0; t < 16; ++t) {
      PaletteEntry& entry = entries[128 + 16 * k + t];
      for (int c = 0; c < kComponentCount; ++c) {
        const int32_t from = Component(keys[k], c);
        const int32_t to = Component(keys[k + 1], c);
        // The value lies between the two key colours, so the numerator is >= 0.
        Component(entry, c) = static_cast<uint8_t>(RoundHalfEven(15 * from + (to - from) * t, 15));
      }
      entry.flags = 0;
    }
  }

  // Dim ramp: f * entry[128 + j], f = n / 5, rounded to the nearest integer
  // (never a half with a denominator of 5).
  const int32_t fifths = DimFifths(divisor);
  for (int j = 0; j < 128; ++j) {
    const PaletteEntry& bright = entries[128 + j];
    PaletteEntry& dim = entries[j];
    dim.red = static_cast<uint8_t>(RoundHalfEven(bright.red * fifths, 5));
    dim.green = static_cast<uint8_t>(RoundHalfEven(bright.green * fifths, 5));
    dim.blue = static_cast<uint8_t>(RoundHalfEven(bright.blue * fifths, 5));
    dim.flags = 0;
  }

  picture.SetColourTable(entries);
}

}  // namespace selv
