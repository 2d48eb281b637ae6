// Settings on a machine where the library's folder cannot be written: they
// go to the host's settings folder, else to the user's data folder, and are
// read back from there; where the folder can be written nothing changes.
#include <gtest/gtest.h>

#include "RunFixture.h"

namespace selv {
namespace {

class SettingsFallbackTest : public RunFixture {
 protected:
  std::filesystem::path HostIni() const { return dir.path / "host" / "Plugins" / "plugin.ini"; }
  std::filesystem::path UserIni() const { return dir.path / "user" / "Selvarinth" / "plugin.ini"; }
  // A run that turns the banner off and keeps a font list, then ends.
  void RunOnce() {
    Start();
    Display().ToggleShowText(*Display().ShowTextItem);
    EndRun(*plugin);
  }
  static std::string Read(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return posix::ReadIniValue(file, section, key).value_or("<missing>");
  }
};

TEST_F(SettingsFallbackTest, AWritableLibraryFolderKeepsEverythingThere) {
  platform.SetHostSettingsDir(dir.path / "host");
  platform.SetUserDataDir(dir.path / "user");
  RunOnce();
  EXPECT_EQ(Saved("Matrix"), "0");
  EXPECT_FALSE(std::filesystem::exists(HostIni()));
  EXPECT_FALSE(std::filesystem::exists(UserIni()));
}

TEST_F(SettingsFallbackTest, AReadOnlyLibraryFolderSavesIntoTheHostsFolderAndReadsBackFromThere) {
  SetOption("Loudness", "40");  // the file shipped beside the library
  posix::WriteIniString(Ini(), "SelvarinthFonts", "FontCount", "1");
  posix::WriteIniString(Ini(), "SelvarinthFonts", "Font0", "Verdana");
  const std::string shipped = Read(Ini(), "Selvarinth", "Loudness");
  platform.SetPluginDirReadOnly(true);
  platform.SetHostSettingsDir(dir.path / "host");
  platform.SetUserDataDir(dir.path / "user");

  // First run: nothing saved yet, so the shipped file is read.
  Start();
  EXPECT_EQ(state->settings.Loudness, 40);
  ASSERT_EQ(Display().FontMenu->Count(), 1u);
  Display().ToggleShowText(*Display().ShowTextItem);
  EndRun(*plugin);
  EXPECT_EQ(Read(HostIni(), "Selvarinth", "Matrix"), "0");
  EXPECT_EQ(Read(HostIni(), "Selvarinth", "Loudness"), "40");
  EXPECT_EQ(Read(HostIni(), "SelvarinthFonts", "Font0"), "Verdana");
  EXPECT_EQ(Saved("Matrix"), "<missing>") << "the library's file is left alone";
  EXPECT_EQ(Read(Ini(), "Selvarinth", "Loudness"), shipped);
  EXPECT_FALSE(std::filesystem::exists(UserIni()));

  // The next run reads what the last one saved.
  Start();
  EXPECT_FALSE(state->settings.Matrix);
  EndRun(*plugin);
}

TEST_F(SettingsFallbackTest, WithoutTheHostsFolderTheUsersDataFolderTakesThem) {
  platform.SetPluginDirReadOnly(true);
  platform.SetUserDataDir(dir.path / "user");
  RunOnce();
  EXPECT_EQ(Read(UserIni(), "Selvarinth", "Matrix"), "0");
  EXPECT_EQ(Read(UserIni(), "SelvarinthFonts", "FontCount"), "0");
  Start();
  EXPECT_FALSE(state->settings.Matrix);
}

TEST_F(SettingsFallbackTest, WithNowhereElseTheLibrarysFileIsStillTheOne) {
  platform.SetPluginDirReadOnly(true);
  EXPECT_EQ(FallbackIniFileName(module, platform), "");
  EXPECT_EQ(SettingsFileToRead(module, platform), "C:\\Plugins\\plugin.ini");
  EXPECT_EQ(SettingsFileToWrite(module, platform), "C:\\Plugins\\plugin.ini");
  platform.SetHostSettingsDir(dir.path / "host");
  EXPECT_EQ(FallbackIniFileName(module, platform), "C:\\Host\\Plugins\\plugin.ini");
  EXPECT_EQ(SettingsFileToRead(module, platform), "C:\\Plugins\\plugin.ini") << "nothing saved there yet";
  EXPECT_EQ(SettingsFileToWrite(module, platform), "C:\\Host\\Plugins\\plugin.ini");
}

}  // namespace
}  // namespace selv
