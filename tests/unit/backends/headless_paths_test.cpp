// The headless platform maps only the Windows-style paths the core builds
// (the library's folder and its subfolders, bare INI names) onto folders of
// this machine; no name can make such a path reach another folder, and
// only regular files are read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "RunFixture.h"

namespace selv {
namespace {

class HeadlessPaths : public RunFixture {
 protected:
  std::filesystem::path Plugins() const { return dir.path / "plugins"; }
  void Touch(const std::filesystem::path& file, const std::string& text = "bytes") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

TEST_F(HeadlessPaths, OnlyThePathsOfTheCoreMapAndNoNameClimbsOut) {
  struct Case {
    const char* path;
    std::filesystem::path expected;  // empty: names nothing
  };
  const Case cases[] = {
      {"C:\\Plugins\\plugin.ini", Plugins() / "plugin.ini"},
      {"C:\\Plugins\\selvskin\\*", Plugins() / "selvskin" / "*"},
      {"C:\\Plugins\\selvskin\\", Plugins() / "selvskin"},
      {"C:\\Plugins\\selvskin\\Blue\\skin.bmp", Plugins() / "selvskin" / "Blue" / "skin.bmp"},
      {"vis_kavex.ini", dir.path / "windows" / "vis_kavex.ini"},
      {"C:\\Plugins\\selvskin\\x\\..\\..\\..\\outside\\skin.bmp", {}},
      {"C:\\Plugins\\selvskin\\.\\skin.bmp", {}},
      {"C:\\Plugins\\selvskin\\\\skin.bmp", {}},
      {"C:\\Plugins\\selvskin\\a/../../b\\skin.bmp", {}},
      {"C:\\Plugins\\..", {}},
      {"D:\\Elsewhere\\plugin.ini", {}},
      {"/etc/passwd", {}},
      {"..", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform.MapPath(c.path), c.expected) << c.path;
}

// A folder whose name holds backslashes is legal here: it is not listed as
// a skin, and the paths it would make reach nothing, even where the file
// they would have climbed to exists.
TEST_F(HeadlessPaths, AFolderNameWithBackslashesReachesNothingOutside) {
  std::filesystem::create_directories(Plugins() / "selvskin" / "x\\..\\..\\..\\outside");
  std::filesystem::create_directories(Plugins() / "selvskin" / "Plain");
  Touch(dir.path / "outside" / "skin.bmp");
  Touch(dir.path / "outside" / "backskin.bmp");
  Start();
  const MenuItem& skins = *Display().SkinMenu;
  ASSERT_EQ(skins.Count(), 1u);
  EXPECT_EQ(skins.Item(0).Caption, "Plain");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(
      platform.ReadFileBytes("C:\\Plugins\\selvskin\\x\\..\\..\\..\\outside\\skin.bmp", 1 << 20, bytes));
  EXPECT_FALSE(platform.ReadFileBytes("C:\\Plugins\\..\\outside\\skin.bmp", 1 << 20, bytes));
}

// A pipe would block a plain open until a writer comes; it is read as a
// missing file, at once, as are folders.
TEST_F(HeadlessPaths, OnlyRegularFilesAreRead) {
  std::filesystem::create_directories(Plugins() / "selvskin" / "Pipe");
  ASSERT_EQ(::mkfifo((Plugins() / "selvskin" / "Pipe" / "skin.bmp").c_str(), 0644), 0);
  Touch(Plugins() / "selvskin" / "Pipe" / "backskin.bmp", "BM");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(platform.ReadFileBytes("C:\\Plugins\\selvskin\\Pipe\\skin.bmp", 1 << 20, bytes));
  EXPECT_FALSE(platform.ReadFileBytes("C:\\Plugins\\selvskin\\Pipe", 1 << 20, bytes));
  ASSERT_TRUE(platform.ReadFileBytes("C:\\Plugins\\selvskin\\Pipe\\backskin.bmp", 1 << 20, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM");
  EXPECT_FALSE(platform.ReadFileBytes("C:\\Plugins\\selvskin\\Pipe\\backskin.bmp", 1, bytes))
      << "over the cap";

  // Choosing that skin reports the picture as not found (its other picture
  // is no bitmap either) and falls back.
  SetOption("AnalyserBar", "3");
  Start();
  ASSERT_FALSE(platform.Messages().empty());
  EXPECT_EQ(platform.Messages()[0].text,
            "Skin file \"C:\\Plugins\\selvskin\\Pipe\\skin.bmp\" was not found!");
}

// A pipe in place of "plugin.ini" neither blocks the start of a run (the
// settings read as missing) nor is replaced at its end: the run says the
// settings were not saved. A settings file too large to read is kept the
// same way.
TEST_F(HeadlessPaths, ASettingsFileThatCannotBeReadIsNeitherWaitedForNorReplaced) {
  ASSERT_EQ(::mkfifo(Ini().c_str(), 0644), 0);
  Start();
  EXPECT_EQ(state->settings.Loudness, 120) << "the default";
  EndRun(*plugin);
  EXPECT_EQ(platform.FailedProfileWrites(), std::vector<std::filesystem::path>{Ini()});
  struct stat st {};
  ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  std::filesystem::remove(Ini());
  const std::string large = "[Other]\r\nk=" + std::string(posix::kLargestSettingsFile, 'v') + "\r\n";
  Touch(Ini(), large);
  EXPECT_FALSE(posix::WriteIniString(Ini(), "Selvarinth", "Matrix", "1"));
  EXPECT_EQ(std::filesystem::file_size(Ini()), large.size());
}

}  // namespace
}  // namespace selv
