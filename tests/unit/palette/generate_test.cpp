// The key colour generator: built-in schemes, gradients, presets.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/IniFile.h"
#include "palette/Palette.h"

namespace selv {

// Lets a failed comparison print the three components as numbers.
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}

namespace {

using Keys = std::array<Rgb, kKeyColourCount>;

// Takes a snapshot, so that later calls on the state leave it alone and two sets can be compared
// as a whole with ==.
Keys KeysOf(const PaletteState& state) {
  Keys keys;
  std::copy(std::begin(state.KeyColours), std::end(state.KeyColours), keys.begin());
  return keys;
}

void SetKeys(PaletteState& state, const Keys& keys) {
  std::copy(keys.begin(), keys.end(), state.KeyColours);
}

// The key colours that each built-in scheme yields.
const Keys kSchemeRows[10] = {
    {{{8, 8, 8}, {24, 32, 48}, {42, 56, 74}, {60, 80, 100}, {77, 103, 126}, {95, 127, 152}, {113, 151, 177},
      {130, 174, 203}, {148, 198, 229}}},
    {{{8, 8, 8}, {48, 48, 48}, {63, 72, 70}, {78, 97, 92}, {92, 122, 113}, {107, 146, 135}, {122, 170, 157},
      {136, 195, 178}, {151, 220, 200}}},
    {{{12, 0, 0}, {64, 24, 24}, {88, 24, 24}, {112, 24, 24}, {136, 24, 24}, {160, 24, 24}, {183, 24, 24},
      {207, 24, 24}, {231, 24, 24}}},
    {{{8, 12, 8}, {24, 64, 24}, {24, 88, 24}, {24, 112, 24}, {24, 136, 24}, {24, 160, 24}, {24, 183, 24},
      {24, 207, 24}, {24, 231, 24}}},
    {{{8, 8, 24}, {24, 24, 128}, {24, 24, 144}, {24, 24, 160}, {24, 24, 176}, {24, 24, 192}, {24, 24, 207},
      {24, 24, 223}, {24, 24, 239}}},
    {{{12, 12, 32}, {64, 64, 222}, {82, 82, 226}, {101, 101, 230}, {120, 120, 234}, {138, 138, 238},
      {156, 156, 243}, {175, 175, 247}, {194, 194, 251}}},
    {{{12, 12, 12}, {24, 24, 255}, {53, 24, 226}, {82, 24, 197}, {111, 24, 168}, {140, 24, 140}, {168, 24, 111},
      {197, 24, 82}, {226, 24, 53}}},
    {{{32, 12, 12}, {255, 11, 11}, {255, 42, 11}, {255, 72, 11}, {255, 102, 11}, {255, 133, 11}, {255, 164, 11},
      {255, 194, 11}, {255, 224, 11}}},
    {{{12, 12, 12}, {64, 64, 64}, {88, 88, 88}, {112, 112, 112}, {136, 136, 136}, {160, 160, 160},
      {183, 183, 183}, {207, 207, 207}, {231, 231, 231}}},
    {{{0, 15, 0}, {0, 75, 0}, {0, 105, 0}, {0, 155, 0}, {0, 205, 0}, {0, 255, 0}, {255, 255, 0}, {255, 128, 0},
      {255, 0, 0}}},
};

// Arbitrary colours that no scheme produces, to see what an operation keeps.
const Keys kOdd = {{{1, 2, 3}, {10, 250, 100}, {20, 30, 40}, {50, 60, 70}, {80, 90, 99},
                    {111, 122, 133}, {144, 155, 166}, {177, 188, 199}, {211, 222, 233}}};

// Each test starts with its own temporary directory and a new state. The preset file does not
// exist until WritePreset or a SavePreset call creates it.
class PaletteGenerateTest : public ::testing::Test {
 protected:
  // The plug-in and profile directories differ, so the tests also pin down that presets live in
  // the profile directory.
  void SetUp() override {
    std::filesystem::create_directories(dir.path / "windows");
    platform.SetPluginDir(dir.path / "plugins");
    platform.SetProfileDir(dir.path / "windows");
  }
  std::filesystem::path PresetFile() const { return dir.path / "windows" / "vis_kavex.ini"; }
  // A failed assertion leaves only this helper; the calling test is marked as failed but carries
  // on.
  void WritePreset(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(posix::WriteIniString(PresetFile(), section, key, value));
  }
  // Binary mode keeps the "\r\n" line ends that the save test compares.
  std::string FileText() const {
    std::ifstream in(PresetFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The meaning of the second argument depends on the mode: a scheme number for BuiltInScheme, a
  // preset number for LoadPreset and SavePreset.
  void Generate(uint8_t mode, uint8_t preset) { GeneratePalette(state, mode, preset, platform); }

  TempDir dir;
  headless::HeadlessPlatform platform;
  PaletteState state;
};

TEST_F(PaletteGenerateTest, KeyColoursStartAtZero) {
  for (const Rgb& c : state.KeyColours) EXPECT_EQ(c, (Rgb{0, 0, 0}));
  EXPECT_FALSE(state.PaletteTable.has_value());
}

TEST_F(PaletteGenerateTest, BuiltInSchemesGiveTheTableOfKeyColours) {
  for (uint8_t scheme = 0; scheme < 10; ++scheme) {
    PaletteState fresh;
    // Starting from colours that are in no scheme shows up a key colour that the generator fails
    // to set.
    SetKeys(fresh, kOdd);
    GeneratePalette(fresh, BuiltInScheme, scheme, platform);
    const Keys keys = KeysOf(fresh);
    for (int i = 0; i < kKeyColourCount; ++i) {
      EXPECT_EQ(keys[i], kSchemeRows[scheme][i]) << "scheme " << int{scheme} << " key colour " << i;
    }
  }
  // Built-in schemes must not create a preset file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(PresetFile()));
}

// Key colours 1 to 8 lie at 0/8 to 7/8 of the gradient, so its end is never reached. Red runs from
// 24 towards 166, and colour 8 gets 24 + 142 * 7/8 = 148.25, which gives 148.
TEST_F(PaletteGenerateTest, SchemeEndColourIsNeverKept) {
  Generate(BuiltInScheme, 0);
  EXPECT_EQ(state.KeyColours[8], (Rgb{148, 198, 229}));
  EXPECT_NE(state.KeyColours[8], (Rgb{166, 222, 255}));
}

// Eighths are exact in binary floating point, so these are true ties and the rounding rule decides
// them. Rounding halves away from zero, as std::lround does, would give 73 in the first case.
TEST_F(PaletteGenerateTest, GradientTiesGoToTheEvenInteger) {
  // Scheme 1, key colour 2, green: 48 + 196/8 = 72.5 gives 72.
  Generate(BuiltInScheme, 1);
  EXPECT_EQ(state.KeyColours[2], (Rgb{63, 72, 70}));
  // Scheme 0, key colour 3: 59.5 and 79.5 give 60 and 80; key colour 7:
  // 130.5 and 174.5 give 130 and 174.
  Generate(BuiltInScheme, 0);
  EXPECT_EQ(state.KeyColours[3], (Rgb{60, 80, 100}));
  EXPECT_EQ(state.KeyColours[7], (Rgb{130, 174, 203}));
  // The tie is decided on S + d/8 as a whole: scheme 7, key colour 2, green
  // is 11 + 244/8 = 41.5, which gives 42 (and not 11 + 30 = 41).
  Generate(BuiltInScheme, 7);
  EXPECT_EQ(state.KeyColours[2].green, 42);
}

// An unknown scheme number leaves the previous colours in place; it is neither wrapped nor
// replaced by a default.
TEST_F(PaletteGenerateTest, SchemeNumbersAboveNineChangeNothing) {
  for (int scheme : {10, 11, 99, 255}) {
    SetKeys(state, kOdd);
    Generate(BuiltInScheme, static_cast<uint8_t>(scheme));
    EXPECT_EQ(KeysOf(state), kOdd) << scheme;
  }
}

// Colours 2 to 7 are laid anew between colours 1 and 8 in steps of an eighth, red by (148 - 24) /
// 8 = 15.5. Colour 2 is 39.5, a tie that goes to 40, and colour 7 is 117. Colour 8 stays at 148,
// two steps further on, so the last gap is twice as wide as the others.
TEST_F(PaletteGenerateTest, FirstToLastOnSchemeZero) {
  Generate(BuiltInScheme, 0);
  Generate(FirstToLast, 0);
  const Keys expected = {{{8, 8, 8}, {24, 32, 48}, {40, 53, 71}, {55, 74, 93}, {70, 94, 116}, {86, 115, 138},
                          {102, 136, 161}, {117, 156, 184}, {148, 198, 229}}};
  EXPECT_EQ(KeysOf(state), expected);
}

TEST_F(PaletteGenerateTest, FirstToLastKeepsColoursZeroOneAndEight) {
  // Here some components rise and others fall between colours 1 and 8, which also tests negative
  // steps.
  SetKeys(state, kOdd);
  Generate(FirstToLast, 3);
  EXPECT_EQ(state.KeyColours[0], kOdd[0]);
  EXPECT_EQ(state.KeyColours[1], kOdd[1]);
  EXPECT_EQ(state.KeyColours[8], kOdd[8]);
  // Falling components: 250 -> 222 green, colour 2 = 250 - 28/8 = 246.5 -> 246.
  EXPECT_EQ(state.KeyColours[2], (Rgb{35, 246, 117}));  // 35.125, 246.5, 116.625
  // Colour 7 lies 6/8 of the way: 10 + 150.75 = 160.75, 250 - 21 = 229, 100 + 99.75.
  EXPECT_EQ(state.KeyColours[7], (Rgb{161, 229, 200}));
}

// Colour i trades places with colour 9 - i: 1 with 8, 2 with 7, 3 with 6 and 4 with 5. Doing it
// twice therefore restores the start.
TEST_F(PaletteGenerateTest, MirrorReversesColoursOneToEightAndKeepsColourZero) {
  SetKeys(state, kOdd);
  Generate(Mirror, 0);
  EXPECT_EQ(state.KeyColours[0], kOdd[0]);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(state.KeyColours[i], kOdd[9 - i]) << i;
  Generate(Mirror, 0);
  EXPECT_EQ(KeysOf(state), kOdd);
}

TEST_F(PaletteGenerateTest, DarkerAndLighterClampAndIncludeColourZero) {
  Keys keys{};
  keys[0] = {10, 250, 100};
  // These sit at the limits of a step of 16: 16 becomes 0 and 17 becomes 1 when darkened, while
  // 240 + 16 = 256 is held at 255 instead of wrapping to 0.
  keys[4] = {16, 240, 17};
  keys[8] = {0, 255, 15};
  SetKeys(state, keys);

  Generate(Darker, 0);
  EXPECT_EQ(state.KeyColours[0], (Rgb{0, 234, 84}));
  EXPECT_EQ(state.KeyColours[4], (Rgb{0, 224, 1}));
  EXPECT_EQ(state.KeyColours[8], (Rgb{0, 239, 0}));
  EXPECT_EQ(state.KeyColours[1], (Rgb{0, 0, 0}));

  // The darkened colours have lost their clamped components, so Lighter needs the original set
  // again.
  SetKeys(state, keys);
  Generate(Lighter, 0);
  EXPECT_EQ(state.KeyColours[0], (Rgb{26, 255, 116}));
  EXPECT_EQ(state.KeyColours[4], (Rgb{32, 255, 33}));
  EXPECT_EQ(state.KeyColours[8], (Rgb{16, 255, 31}));
  EXPECT_EQ(state.KeyColours[1], (Rgb{16, 16, 16}));

  // Darker after Lighter does not restore a clamped component: 250 -> 255 -> 239.
  Generate(Darker, 0);
  EXPECT_EQ(state.KeyColours[0], (Rgb{10, 239, 100}));
  EXPECT_EQ(state.KeyColours[8], (Rgb{0, 239, 15}));
}

// The preset file is there as bait: preset 3 holds r0 = 77, so a stray load would change a key
// colour and a stray save would change the file text.
TEST_F(PaletteGenerateTest, ModesWithoutAnOperationChangeNothing) {
  WritePreset("Selv3", "r0", "77");
  const std::string before = FileText();
  for (int mode = 0; mode < 256; ++mode) {
    const int low = mode & 0x7F;
    // Low values 0, 1 and 3 to 7 have an operation. What remains is 2 and 8 to 127, together with
    // the same values plus 128.
    if (low != 2 && low < 8) continue;
    SetKeys(state, kOdd);
    Generate(static_cast<uint8_t>(mode), 3);
    EXPECT_EQ(KeysOf(state), kOdd) << "mode " << mode;
  }
  EXPECT_EQ(FileText(), before);
}

// Both states start alike, and mode m and mode 128 + m must leave them alike. Mode 2 belongs here
// too, as it does nothing with either value.
TEST_F(PaletteGenerateTest, OnlyTheLowSevenBitsOfTheModeCount) {
  for (int m = 0; m < 8; ++m) {
    PaletteState plain;
    PaletteState high;
    SetKeys(plain, kOdd);
    SetKeys(high, kOdd);
    GeneratePalette(plain, static_cast<uint8_t>(m), 5, platform);
    GeneratePalette(high, static_cast<uint8_t>(128 + m), 5, platform);
    EXPECT_EQ(KeysOf(high), KeysOf(plain)) << "mode " << 128 + m;
  }
}

// 134 is 128 + 6, and 6 loads a preset. Only the two stored components change, which tells a real
// load from the built-in scheme that a missing preset would give.
TEST_F(PaletteGenerateTest, Mode134LoadsThePreset) {
  WritePreset("Selv2", "r0", "5");
  WritePreset("Selv2", "g4", "6");
  SetKeys(state, kOdd);
  Generate(134, 2);
  Keys expected = kOdd;
  expected[0].red = 5;
  expected[4].green = 6;
  EXPECT_EQ(KeysOf(state), expected);
}

// Presets 0 to 9 fall back to the scheme of the same number. Looking for the file must not create
// it.
TEST_F(PaletteGenerateTest, LoadPresetWithoutFileGivesTheBuiltInScheme) {
  ASSERT_FALSE(std::filesystem::exists(PresetFile()));
  for (uint8_t preset = 0; preset < 10; ++preset) {
    SetKeys(state, kOdd);
    Generate(LoadPreset, preset);
    EXPECT_EQ(KeysOf(state), kSchemeRows[preset]) << "preset " << int{preset};
  }
  Generate(LoadPreset, 0);
  EXPECT_EQ(state.KeyColours[8], (Rgb{148, 198, 229}));
  EXPECT_FALSE(std::filesystem::exists(PresetFile()));
}

// The key "r0" alone decides whether a preset counts as present. Without it the scheme replaces
// all key colours, and the stored g0 = 200 of preset 4 is ignored. A stored -1 cannot be told from
// a missing key.
TEST_F(PaletteGenerateTest, LoadPresetWithoutSectionOrR0GivesTheBuiltInScheme) {
  WritePreset("Selv1", "r0", "1");     // another section
  WritePreset("Selv4", "g0", "200");   // the section, but no "r0"
  WritePreset("Selv5", "r0", "-1");    // "r0" that reads as the default
  SetKeys(state, kOdd);
  Generate(LoadPreset, 4);
  EXPECT_EQ(KeysOf(state), kSchemeRows[4]);
  SetKeys(state, kOdd);
  Generate(LoadPreset, 5);
  EXPECT_EQ(KeysOf(state), kSchemeRows[5]);
}

// Once r0 is found, each absent key keeps the component that is current at the time of loading. A
// partial preset is therefore laid over the existing colours and not over a scheme.
TEST_F(PaletteGenerateTest, SectionWithOnlyR0ChangesOnlyThatComponent) {
  WritePreset("Selv6", "r0", "77");
  SetKeys(state, kOdd);
  Generate(LoadPreset, 6);
  Keys expected = kOdd;
  expected[0].red = 77;
  EXPECT_EQ(KeysOf(state), expected);
}

// Values are cut to a byte and not clamped: 300 - 256 = 44, -2 becomes 254 and 256 becomes 0. A
// stored 0 is a real value and must not be taken for a missing key.
TEST_F(PaletteGenerateTest, LoadedComponentsKeepTheirLowEightBits) {
  WritePreset("Selv0", "r0", "300");
  WritePreset("Selv0", "g3", "-2");
  WritePreset("Selv0", "b8", "256");
  WritePreset("Selv0", "r5", "0");
  SetKeys(state, kOdd);
  Generate(LoadPreset, 0);
  EXPECT_EQ(state.KeyColours[0].red, 44);
  EXPECT_EQ(state.KeyColours[3].green, 254);
  EXPECT_EQ(state.KeyColours[8].blue, 0);
  EXPECT_EQ(state.KeyColours[5].red, 0);
  EXPECT_EQ(state.KeyColours[5].green, kOdd[5].green);
}

TEST_F(PaletteGenerateTest, SavePresetWritesTheSectionAndChangesNothing) {
  SetKeys(state, kOdd);
  // Covers one-digit and three-digit numbers, including both ends of the range, to show that
  // values are written without padding.
  state.KeyColours[2] = {0, 8, 255};
  Generate(SavePreset, 7);
  Keys expected = kOdd;
  expected[2] = {0, 8, 255};
  EXPECT_EQ(KeysOf(state), expected);

  // The expected file is built by hand: all nine reds first, then the greens, then the blues, each
  // line ending in "\r\n". The order of the loops is the order of the keys in the file.
  std::string text = "[Selv7]\r\n";
  for (const char letter : {'r', 'g', 'b'}) {
    for (int i = 0; i < 9; ++i) {
      const Rgb& c = expected[i];
      const int value = letter == 'r' ? c.red : (letter == 'g' ? c.green : c.blue);
      text += letter;
      text += std::to_string(i);
      text += '=';
      text += std::to_string(value);
      text += "\r\n";
    }
  }
  EXPECT_EQ(FileText(), text);
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv7", "r2"), "0");
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv7", "g2"), "8");
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv7", "b2"), "255");
}

// Section Selv5 exists before the save with one key that gets overwritten and one that the
// generator does not know. Saving must replace the first and leave the second, as well as the
// other sections.
TEST_F(PaletteGenerateTest, SaveThenLoadRoundTripKeepsOtherSectionsAndKeys) {
  WritePreset("Selv2", "r0", "1");
  WritePreset("Other", "keep", "yes");
  WritePreset("Selv5", "g4", "9");
  WritePreset("Selv5", "extra", "x");

  SetKeys(state, kOdd);
  Generate(SavePreset, 5);

  // The colours have to change between saving and loading, or a load that did nothing would pass;
  // the assertion below makes sure that they did.
  Generate(BuiltInScheme, 3);
  ASSERT_NE(KeysOf(state), kOdd);
  Generate(LoadPreset, 5);
  EXPECT_EQ(KeysOf(state), kOdd);

  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv2", "r0"), "1");
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Other", "keep"), "yes");
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv5", "extra"), "x");
  // The old value 9 gave way to the saved green of colour 4, which is 90.
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv5", "g4"), std::to_string(kOdd[4].green));

  // Preset 2 still loads its own single component over the current colours.
  Generate(LoadPreset, 2);
  Keys expected = kOdd;
  expected[0].red = 1;
  EXPECT_EQ(KeysOf(state), expected);
}

// The name is the fixed prefix followed by the preset number as one digit.
TEST_F(PaletteGenerateTest, PresetSectionNames) {
  EXPECT_EQ(PresetSection(0), "Selv0");
  EXPECT_EQ(PresetSection(9), "Selv9");
}

}  // namespace
}  // namespace selv
