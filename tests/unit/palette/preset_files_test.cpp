// Where the palette presets live: "vis_kavex.ini" beside "plugin.ini" (in
// the library's folder, or in the settings' fallback folder when that one
// cannot be written), with presets that earlier versions saved under the
// bare name, in the system's folder, still read when the file beside the
// settings does not hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialog/DialogFixture.h"

namespace selv {
namespace {

using namespace dialog_test;

// Key colours that no built-in scheme gives, one set per base.
Keys Numbered(int base) {
  Keys keys{};
  for (size_t k = 0; k < keys.size(); ++k) {
    const int i = static_cast<int>(k);
    keys[k] = Rgb{static_cast<uint8_t>(base + i), static_cast<uint8_t>(base + 2 * i),
                  static_cast<uint8_t>(base + 3 * i)};
  }
  return keys;
}

class PresetFilesTest : public DialogFixture {
 protected:
  void SetUp() override { platform.SetScreenFontNames({"Arial"}); }

  std::filesystem::path BesideSettings() const { return dir.path / "plugins" / kPresetFileName; }
  std::filesystem::path SystemFolder() const { return dir.path / "windows" / kPresetFileName; }
  std::filesystem::path HostFolder() const { return dir.path / "host" / "Plugins" / kPresetFileName; }

  // Edits key colour 7 in the dialog and saves the preset shown.
  Keys EditAndSave() {
    Keys edited{};
    Open([&](ConfigDialog& d) {
      ClickOn(d, d.SelvColorPicker);
      d.TypeText(d.RedSpinEdit, "33");
      d.TypeText(d.GreenSpinEdit, "44");
      d.TypeText(d.BlueSpinEdit, "55");
      d.Click(*d.KeyColourBoxes[7]);
      edited = KeyColours();
      ClickOn(d, d.SaveBtn);
      d.CloseBox();
    });
    return edited;
  }

  // A palette request (keypad + then -, back to the same preset) and the
  // frame that serves it.
  void RequestPalette() {
    Display().FormKeyDown(107, false);
    Display().FormKeyDown(109, false);
    Frame();
  }
};

TEST_F(PresetFilesTest, SaveWritesBesideTheSettingsFileAndNotInTheSystemsFolder) {
  SetOption("Selvarinth", "6");
  StartAndDraw();
  const Keys edited = EditAndSave();
  ASSERT_EQ(edited[7], (Rgb{33, 44, 55}));
  EXPECT_EQ(ReadPresetFrom(BesideSettings(), 6), edited);
  EXPECT_FALSE(std::filesystem::exists(SystemFolder()));
  // The next palette request, and the next run, start from it.
  RequestPalette();
  EXPECT_EQ(KeyColours(), edited);
  EndRun(*plugin);
  StartAndDraw();
  EXPECT_EQ(KeyColours(), edited);
}

// Each preset is read from the file beside the settings when that file
// holds its section's "r0", else from the system's folder, else it is the
// built-in scheme.
TEST_F(PresetFilesTest, APresetNotBesideTheSettingsIsReadFromTheSystemsFolder) {
  WritePresetTo(BesideSettings(), 3, Numbered(10));
  WritePresetTo(SystemFolder(), 3, Numbered(100));
  WritePresetTo(SystemFolder(), 4, Numbered(50));
  struct Case {
    int preset;
    Keys expected;
  };
  const Case cases[] = {
      {3, Numbered(10)},    // in both: the file beside the settings
      {4, Numbered(50)},    // only in the system's folder
      {5, kSchemeKeys[5]},  // in neither
  };
  for (const Case& c : cases) {
    SetOption("Selvarinth", std::to_string(c.preset));
    StartAndDraw();
    EXPECT_EQ(KeyColours(), c.expected) << "preset " << c.preset;
    EndRun(*plugin);
  }
}

TEST_F(PresetFilesTest, LoadInTheDialogFallsBackToTheSystemsFolderToo) {
  WritePresetTo(SystemFolder(), 2, Numbered(70));
  SetOption("Selvarinth", "2");
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.DefaultBtn);
    ASSERT_EQ(KeyColours(), kSchemeKeys[2]);
    ClickOn(d, d.LoadBtn);
    EXPECT_EQ(KeyColours(), Numbered(70));
    EXPECT_EQ(Swatches(d), Numbered(70));
    d.CloseBox();
  });
}

// Where the library's folder cannot be written, the presets follow the
// settings into the host's folder, and are read back from there.
TEST_F(PresetFilesTest, AReadOnlyLibraryFolderKeepsThePresetsInTheSettingsFallbackFolder) {
  WritePresetTo(BesideSettings(), 1, Numbered(20));  // shipped with the library
  platform.SetPluginDirReadOnly(true);
  platform.SetHostSettingsDir(dir.path / "host");
  SetOption("Selvarinth", "1");
  StartAndDraw();
  EXPECT_EQ(KeyColours(), Numbered(20)) << "nothing saved yet: the shipped preset";
  const Keys edited = EditAndSave();
  EXPECT_EQ(ReadPresetFrom(HostFolder(), 1), edited);
  EXPECT_EQ(ReadPresetFrom(BesideSettings(), 1), Numbered(20)) << "the library's file is left alone";
  EXPECT_FALSE(std::filesystem::exists(SystemFolder()));
  RequestPalette();
  EXPECT_EQ(KeyColours(), edited);
}

}  // namespace
}  // namespace selv
