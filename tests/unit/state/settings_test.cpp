/*
 * Checks how plugin settings travel between an ini file and memory, and how a saved window place
 * is fitted to the monitors attached. The fixture points a headless platform at a temporary
 * folder; tests put raw strings or a Settings object in, run LoadSettings or SaveSettings, then
 * compare fields or file contents. Loading repairs values that are not allowed, while saving
 * writes whatever the fields hold. The update delay lives in the module and not in Settings, so
 * both objects go through each load and save. PlaceOnMonitors is also tested alone, without a
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/IniFile.h"
#include "state/SettingsFile.h"

namespace selv {
namespace {

// Keeps two folders apart: "plugins" stands beside the library, and "windows" is the profile
// folder that receives a bare file name. No ini file exists until a test writes one, so a load
// before that sees only defaults.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path / "plugins");
    platform.SetPluginDir(dir.path / "plugins");
    platform.SetProfileDir(dir.path / "windows");
    module.hDllInstance = reinterpret_cast<void*>(0x10000000);
  }
  std::filesystem::path Ini() const { return dir.path / "plugins" / "plugin.ini"; }
  // Writes the raw string without going through SaveSettings, so a test can store text that no
  // Settings field could hold, such as "abc".
  void Write(std::string_view key, std::string_view value) {
    posix::WriteIniString(Ini(), "Selvarinth", key, value);
  }

  // Declared first and so destroyed last, after the platform that was given paths inside it.
  TempDir dir;
  headless::HeadlessPlatform platform;
  // Zeroed, so a delay of 30 after a load can only have come from LoadSettings.
  winampVisModule module{};
  Settings settings;
};

// A missing key and a bad value fall back differently: without a file Loudness is 120 and the
// delay 30, while a stored value that is not allowed gives 40 and 50 in the mapping test below.
TEST_F(SettingsTest, MissingFileGivesDefaults) {
  LoadSettings(settings, module, platform);
  EXPECT_EQ(settings.PalettePreset, 9);
  EXPECT_EQ(settings.AnalyserBackground, 0);  // the default 3 maps to Flat
  EXPECT_EQ(settings.PeakBar, 2);
  EXPECT_EQ(settings.BasePos, 1);
  EXPECT_EQ(settings.TextColorIndex, 64);
  EXPECT_TRUE(settings.Matrix);
  EXPECT_FALSE(settings.DoubleSize);
  EXPECT_EQ(settings.Loudness, 120);
  EXPECT_EQ(module.delayMs, 30);
  EXPECT_EQ(settings.PositionX, 100);
  EXPECT_EQ(settings.PositionY, 100);
}

// One key with its raw text, and the number the field must hold after the load.
struct MappingCase {
  const char* key;
  const char* value;
  int32_t expected;
};

// Finds the field a key is loaded into, with switches converted to 0 or 1. A key used in the
// mapping table needs a branch here; otherwise the test fails with the key's name, and the -1 is
// just a filler.
int32_t FieldOf(const Settings& s, const winampVisModule& m, std::string_view key) {
  if (key == "Selvarinth") return s.PalettePreset;
  if (key == "Font") return s.Font;
  if (key == "Skin") return s.Skin;
  if (key == "yTextOffset") return s.TextOffsetY;
  if (key == "Divisor") return s.Divisor;
  if (key == "TextColorIndex") return s.TextColorIndex;
  if (key == "AnalyserBar") return s.AnalyserBar;
  if (key == "PeakBar") return s.PeakBar;
  if (key == "Snapper") return s.DockSide;
  if (key == "AnalyserBackground") return s.AnalyserBackground;
  if (key == "BasePos") return s.BasePos;
  if (key == "Analyser") return s.Analyser;
  if (key == "Matrix") return s.Matrix;
  if (key == "Slinky") return s.Slinky;
  if (key == "OnTop") return s.OnTop;
  if (key == "Loudness") return s.Loudness;
  if (key == "UpdateSpeed") return m.delayMs;
  if (key == "x_pos") return s.PositionX;
  if (key == "y_pos") return s.PositionY;
  ADD_FAILURE() << "unknown key " << key;
  return -1;
}

// The repair differs by key. yTextOffset is clamped to -4..4, a switch is on only for exactly 1,
// and a place off the screen goes to the middle, each coordinate by itself.
TEST_F(SettingsTest, ValuesAreMappedToTheirAllowedSet) {
  // TextColorIndex and Divisor keep only the low byte: 300 - 256 = 44 and 258 - 256 = 2. Text is
  // read as a number up to the first character that does not fit, so "  3xyz" gives 3; "abc" gives
  // 0, which Loudness does not allow, hence 40.
  const MappingCase cases[] = {
      {"Loudness", "100", 40},
      {"Loudness", "90", 90},
      {"UpdateSpeed", "25", 50},
      {"UpdateSpeed", "20", 20},
      {"Selvarinth", "10", 0},
      {"Selvarinth", "-1", 0},
      {"Selvarinth", "7", 7},
      {"yTextOffset", "-9", -4},
      {"yTextOffset", "9", 4},
      {"yTextOffset", "-3", -3},
      {"TextColorIndex", "300", 44},
      {"Divisor", "258", 2},
      {"AnalyserBar", "4", 0},
      {"AnalyserBar", "3", 3},
      {"PeakBar", "3", 0},
      {"Snapper", "5", 0},
      {"Snapper", "4", 4},
      {"AnalyserBackground", "2", 2},
      {"BasePos", "0", 0},
      {"BasePos", "7", 0},
      {"Analyser", "2", 0},
      {"Analyser", "1", 1},
      {"Matrix", "2", 0},
      {"Matrix", "0", 0},
      {"Slinky", "1", 1},
      {"OnTop", "yes", 0},
      {"x_pos", "5000", 375},
      {"x_pos", "-1", 375},
      {"x_pos", "749", 749},
      {"x_pos", "750", 375},
      {"y_pos", "700", 326},
      {"y_pos", "630", 630},
      {"Font", "-5", -5},
      {"Skin", "12", 12},
      {"Loudness", "abc", 40},
      {"Selvarinth", "  3xyz", 3},
  };
  for (const MappingCase& c : cases) {
    // Removing the file leaves the case's key as the only one stored, so no earlier row can affect
    // the result.
    std::filesystem::remove(Ini());
    Write(c.key, c.value);
    // Fresh objects matter because a load takes the position already in the fields as its default.
    Settings fresh;
    winampVisModule m{};
    m.hDllInstance = module.hDllInstance;
    LoadSettings(fresh, m, platform);
    EXPECT_EQ(FieldOf(fresh, m, c.key), c.expected) << c.key << "=" << c.value;
  }
}

// With no file, the position stays as the caller set it. The 100, 100 of the defaults test is
// therefore the initial value of Settings, not a constant of the load.
TEST_F(SettingsTest, PositionDefaultsToTheFieldsCurrentValue) {
  settings.PositionX = 321;
  settings.PositionY = 222;
  LoadSettings(settings, module, platform);
  EXPECT_EQ(settings.PositionX, 321);
  EXPECT_EQ(settings.PositionY, 222);
}

// Keys not yet in the section are added after those already there, in a fixed order, and a key the
// plugin does not know survives. The expected text pins that order, so a new setting must be added
// to it at the right place.
TEST_F(SettingsTest, SaveWritesTheSectionInOrderAndKeepsOtherSections) {
  {
    // The inner scope closes the stream, so the text is on disk before SaveSettings reads the
    // file.
    std::ofstream out(Ini());
    out << "[Other]\r\nkeep=1\r\n[Selvarinth]\r\nUnknown=5\r\n";
  }
  module.delayMs = 30;
  SaveSettings(settings, module, platform);

  // Binary mode keeps the line ends as stored, so the comparison covers each \r\n too.
  std::ifstream in(Ini(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "[Other]\r\nkeep=1\r\n[Selvarinth]\r\nUnknown=5\r\n"
            "yTextOffset=0\r\nTextColorIndex=64\r\nFont=0\r\nDivisor=0\r\nSkin=0\r\nAnalyser=0\r\n"
            "TrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\nAnalyserBackground=0\r\nSelvarinth=9\r\n"
            "OnTop=0\r\nDoubleSize=0\r\nUpdateSpeed=30\r\nTopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\n"
            "Blur=0\r\nMatrix=1\r\nLoudness=120\r\nBasePos=1\r\nSnapper=0\r\nx_pos=100\r\ny_pos=100\r\n");
}

// The saved place against the monitors attached: kept when a monitor is
// under it and the window lies within the virtual screen; else brought onto
// the nearest monitor, each coordinate that does not fit there to that
// monitor's middle. With the one screen of 1024 x 768 the rule is the
// screen check of the load (x 0..749, y 0..630).
TEST(PlaceOnMonitorsTest, KeepsPlacesOnAMonitorAndBringsBackTheRestToTheNearest) {
  const std::vector<Rect> one = {Rect{0, 0, 1024, 768}};
  // A second monitor to the right of the primary one, taller and lower.
  const std::vector<Rect> two = {Rect{0, 0, 1024, 768}, Rect{1024, -200, 2304, 824}};
  struct Case {
    const char* what;
    const std::vector<Rect>* monitors;
    Point saved;
    Point expected;
  };
  // Only the coordinate that does not fit is moved. From {2400, 100} the second monitor is
  // nearest: its middle gives x = 1024 + 640 - 137 = 1527, while y = 100 fits and stays. From
  // {1200, -300} x stays and y becomes -200 + 512 - 58 = 254.
  const Case cases[] = {
      {"one screen: inside", &one, {100, 100}, {100, 100}},
      {"one screen: the last place that fits", &one, {749, 630}, {749, 630}},
      {"one screen: x off the right", &one, {750, 100}, {375, 100}},
      {"one screen: y too low", &one, {100, 631}, {100, 326}},
      {"one screen: both negative", &one, {-1, -1}, {375, 326}},
      {"one screen: far away", &one, {5000, 700}, {375, 326}},
      {"second monitor: kept", &two, {1500, -150}, {1500, -150}},
      {"reaching across onto the second monitor", &two, {1000, 100}, {1000, 100}},
      {"one screen: not across a seam that is not there", &one, {1000, 100}, {375, 100}},
      {"second monitor gone: right of it", &two, {2400, 100}, {1024 + 640 - 137, 100}},
      {"second monitor: above both", &two, {1200, -300}, {1200, -200 + 512 - 58}},
      {"left of the primary", &two, {-400, 50}, {375, 50}},
  };
  for (const Case& c : cases) {
    const Point got = PlaceOnMonitors(c.saved, *c.monitors);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << got.x << "," << got.y;
  }
}

// Places near the integer limits, as a damaged or hostile file may hold,
// come back onto the screen like any other far place; the distances to the
// monitors are worked out without overflowing.
TEST(PlaceOnMonitorsTest, PlacesAtTheIntegerLimitsComeBackOntoTheNearestMonitor) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const std::vector<Rect> one = {Rect{0, 0, 1024, 768}};
  const std::vector<Rect> two = {Rect{0, 0, 1024, 768}, Rect{1024, -200, 2304, 824}};
  struct Case {
    const std::vector<Rect>* monitors;
    Point saved;
    Point expected;
  };
  // With two monitors, the lowest corner is 200 nearer to the second one in y but 1024 nearer to
  // the primary in x, so the primary wins. A distance such as 1024 - lo does not fit in 32 bits.
  const Case cases[] = {
      {&one, {lo, lo}, {375, 326}},
      {&one, {hi, hi}, {375, 326}},
      {&one, {lo, hi}, {375, 326}},
      {&one, {hi, 100}, {375, 100}},
      // The primary is nearer to the lowest corner, the second to the highest.
      {&two, {lo, lo}, {375, 326}},
      {&two, {hi, hi}, {1024 + 640 - 137, -200 + 512 - 58}},
  };
  for (const Case& c : cases) {
    const Point got = PlaceOnMonitors(c.saved, *c.monitors);
    EXPECT_EQ(got, c.expected) << "saved " << c.saved.x << "," << c.saved.y << ": got " << got.x << ","
                               << got.y;
  }
}

// Both coordinates would fail the single-screen check: x is negative and 800 is above 630. They
// are kept because the second monitor spans x -1280..0 and y 0..1024.
TEST_F(SettingsTest, TheLoadKeepsAPlaceOnASecondMonitor) {
  platform.SetMonitors({Rect{0, 0, 1024, 768}, Rect{-1280, 0, 0, 1024}});
  posix::WriteIniString(Ini(), "Selvarinth", "x_pos", "-1000");
  posix::WriteIniString(Ini(), "Selvarinth", "y_pos", "800");
  LoadSettings(settings, module, platform);
  EXPECT_EQ(settings.PositionX, -1000);
  EXPECT_EQ(settings.PositionY, 800);
  // An empty monitor list makes the load fall back to the one screen of 1024 x 768. The file still
  // holds -1000 and 800, so the same values now go to the middle.
  platform.SetMonitors({});
  LoadSettings(settings, module, platform);
  EXPECT_EQ(settings.PositionX, 375);
  EXPECT_EQ(settings.PositionY, 326);
}

// The checks belong to the load alone: -9 is stored as it is, though reading it back would give
// -4.
TEST_F(SettingsTest, SaveWritesValuesWithoutTheLoadChecks) {
  settings.TextOffsetY = -9;
  settings.PositionX = -20;
  settings.TextColorIndex = 200;
  SaveSettings(settings, module, platform);
  EXPECT_EQ(posix::ReadIniValue(Ini(), "Selvarinth", "yTextOffset"), "-9");
  EXPECT_EQ(posix::ReadIniValue(Ini(), "Selvarinth", "x_pos"), "-20");
  EXPECT_EQ(posix::ReadIniValue(Ini(), "Selvarinth", "TextColorIndex"), "200");
}

TEST_F(SettingsTest, IniFileNameUsesTheLibraryFolder) {
  EXPECT_EQ(IniFileName(module, platform), "C:\\Plugins\\plugin.ini");
  // Without a backslash in the library's path there is no folder part, so the folder is empty and
  // the ini name stands alone.
  platform.SetModuleFileName("vis_kavex3.dll");
  EXPECT_EQ(IniFileName(module, platform), "plugin.ini");
  EXPECT_EQ(PluginFolder(module, platform), "");
}

// Save and load must resolve the bare name to the same place, the profile folder. Loudness 90 is
// an allowed value other than the default 120, so a load that missed the file would show.
TEST_F(SettingsTest, LibraryPathWithoutBackslashUsesTheBareNameInTheDefaultFolder) {
  platform.SetModuleFileName("vis_kavex3.dll");
  settings.Loudness = 90;
  SaveSettings(settings, module, platform);
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  EXPECT_EQ(posix::ReadIniValue(dir.path / "windows" / "plugin.ini", "Selvarinth", "Loudness"), "90");
  Settings loaded;
  LoadSettings(loaded, module, platform);
  EXPECT_EQ(loaded.Loudness, 90);
}

}  // namespace
}  // namespace selv
