// The real plug-in's settings writes under Wine when the file cannot be written in full (a file
// size limit stands in for a full disk): the system rewrites the whole shared file for every
// key and would cut it where the space ends, with the other plug-ins' sections; the plug-in's
// writes keep the file whole, with every key that fitted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PluginRun.h"
#include "WrappedRun.h"

namespace {

using e2e::HostRun;

const char kOurKeys[] = "[Selvarinth]\r\nx_pos=40\r\ny_pos=300\r\nBlur=1\r\n";

// Our section with a few keys, then three sections of other plug-ins.
std::string SharedFile() {
  std::string text = kOurKeys;
  for (int section = 1; section <= 3; ++section) {
    text += "[OtherPlugin" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 30; ++key)
      text += "Key" + std::to_string(key) + "=value number " + std::to_string(key) +
              " of another plug-in's section " + std::to_string(section) + "\r\n";
  }
  return text;
}

// The settings as a run with none saved them.
const char kFresh[] =
    "[Selvarinth]\r\nyTextOffset=0\r\nTextColorIndex=64\r\nFont=0\r\nDivisor=0\r\nSkin=0\r\nAnalyser=0\r\n"
    "TrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\nAnalyserBackground=0\r\nSelvarinth=9\r\nOnTop=0\r\n"
    "DoubleSize=0\r\nUpdateSpeed=30\r\nTopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\nBlur=0\r\nMatrix=1\r\n"
    "Loudness=120\r\nBasePos=1\r\nSnapper=0\r\nx_pos=100\r\ny_pos=100\r\n"
    "[SelvarinthFonts]\r\nFontCount=0\r\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The other plug-ins' sections: from the first of them to our font list, if there is one.
std::string OthersOf(const std::string& text) {
  const size_t at = text.find("[OtherPlugin1]");
  if (at == std::string::npos) return {};
  const size_t fonts = text.find("[SelvarinthFonts]", at);
  return text.substr(at, fonts == std::string::npos ? std::string::npos : fonts - at);
}

class PluginSettingsWrite : public e2e::PluginTest {
 protected:
  HostRun RunLimited(long bytes) {
    std::filesystem::remove(Path("host.log"));
    HostRun run;
    run.process = e2e::RunVishostWrapped(e2e::FileSizeLimit(bytes),
                                         {"--frames", "3", "--log", e2e::WinPath(Path("host.log")),
                                          e2e::WinPath(PluginFolder() / "vis_kavex3.dll")},
                                         {}, Path(""));
    run.host = e2e::ReadEventLines(Path("host.log"));
    return run;
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PluginFolder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PluginSettingsWrite, AWriteThatDoesNotFitLeavesTheSharedFileWhole) {
  const std::string shared = SharedFile();
  ASSERT_EQ(shared.size(), 4891u);
  struct Case {
    const char* name;
    long limit;
  };
  // Below the file's size no rewrite fits; a little above it the first keys would fit, but the
  // settings are written as one change: all of them or none.
  const Case cases[] = {{"below the file's size", 1024}, {"a little above it", 5120}};
  for (const Case& c : cases) {
    {
      std::ofstream out(PluginFolder() / "plugin.ini", std::ios::binary | std::ios::trunc);
      out << shared;
    }
    HostRun run = RunLimited(c.limit);
    ASSERT_EQ(run.process.exitCode, 0) << c.name << "\n" << Describe(run);
    const std::string after = ReadIni();
    EXPECT_EQ(OthersOf(after), OthersOf(shared)) << c.name << ": the other plug-ins' sections";
    // The settings' keys as they were, none of the new ones alone (the short font list is a
    // write of its own, and may fit).
    EXPECT_EQ(after.rfind(kOurKeys, 0), 0u) << c.name << ": our own keys as they were";
    EXPECT_EQ(after.find("yTextOffset="), std::string::npos) << c.name;
    // No copy is left behind.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"plugin.ini", "vis_kavex3.dll"})) << c.name;
  }

  // With room again every key is saved, and the other sections are still whole.
  HostRun free = RunLimited(1 << 20);
  ASSERT_EQ(free.process.exitCode, 0) << Describe(free);
  const std::string after = ReadIni();
  EXPECT_EQ(OthersOf(after), OthersOf(shared));
  EXPECT_NE(after.find("Snapper=0\r\n"), std::string::npos) << after;
}

// Settings files that hold bytes no text editor would write: NUL bytes, control characters, bytes
// above 127, lines that are neither a section nor a key, a header without its bracket. The run
// adds the section (and the font list) at the end and keeps every byte before it.
TEST_F(PluginSettingsWrite, AFileWithNulBytesOrBinaryJunkGetsTheSectionAndKeepsEveryOtherByte) {
  using namespace std::string_literals;
  std::string junk;
  for (int c = 1; c < 256; ++c)
    if (c != '\r' && c != '\n' && c != '[' && c != '=') junk.push_back(static_cast<char>(c));
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"NUL bytes", "[Other]\r\nA=1\0\0\0tail\r\nB=2\r\n\0\0\0\0\r\n[Another]\r\nC=3\r\n"s},
      {"a NUL byte first", "\0[Other]\r\nA=1\r\n"s},
      {"binary junk", "[Other]\r\n" + junk + "\r\nA=" + junk + "\r\n[unclosed\r\n\x01\x02\x7F=\xFF\xFE\r\n"},
      {"binary junk at the end, no line end", "[Other]\r\nA=1\r\n" + junk + "\r\n" + junk.substr(0, 40)},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(PluginFolder() / "plugin.ini", std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    HostRun run = RunPlugin({"--frames", "3"});
    ASSERT_EQ(run.process.exitCode, 0) << c.name << "\n" << Describe(run);
    // A file that ended without a line end gets one before the new section.
    const std::string kept = c.text.back() == '\n' ? c.text : c.text + "\r\n";
    EXPECT_EQ(ReadIni(), kept + kFresh) << c.name;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"plugin.ini", "vis_kavex3.dll"})) << c.name;
  }
}

// A settings file that cannot be read whole cannot be rewritten with all it holds: a folder in
// its place, or a file larger than the plug-in rewrites. It is left as it is, the settings go to
// a file of their own in the user's folder, the run says so, and the next run reads them back
// from there.
TEST_F(PluginSettingsWrite, AFileThatCannotBeReadWholeIsLeftAndTheSettingsKeptInTheUsersFolder) {
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr);
  std::filesystem::path fallback;
  for (const auto& user :
       std::filesystem::directory_iterator(std::filesystem::path(prefix) / "drive_c" / "users")) {
    if (std::filesystem::is_directory(user.path() / "AppData" / "Roaming") &&
        user.path().filename() != "Public")
      fallback = user.path() / "AppData" / "Roaming" / "Selvarinth" / "plugin.ini";
  }
  ASSERT_FALSE(fallback.empty());
  const std::filesystem::path file = PluginFolder() / "plugin.ini";
  // 17 MiB of another plug-in's keys.
  std::string large = "[Other]\r\n";
  while (large.size() < (17u << 20)) large += "Key" + std::to_string(large.size()) + "=some value\r\n";
  struct Case {
    const char* name;
    bool folder;
  };
  const std::vector<std::string> capture = {"--host-rect",     "400,300,275,116",
                                            "--frames",        "4",
                                            "--capture-frame", "3",
                                            "--capture-file",  e2e::WinPath(Path("window.bmp"))};
  for (const Case& c : {Case{"a folder in its place", true}, Case{"a file of 17 MiB", false}}) {
    std::filesystem::remove_all(fallback.parent_path());
    std::filesystem::remove_all(file);
    if (c.folder) {
      std::filesystem::create_directory(file);
    } else {
      std::ofstream(file, std::ios::binary) << large;
    }
    auto leftAsItWas = [&] {
      return c.folder ? std::filesystem::is_directory(file) && std::filesystem::is_empty(file)
                      : ReadFile(file) == large;
    };

    HostRun first = RunPlugin(capture, Path(""), {{"WINEDEBUG", "-all,+debugstr"}});
    ASSERT_EQ(first.process.exitCode, 0) << c.name << "\n" << Describe(first);
    EXPECT_EQ(ReadFile(fallback), kFresh) << c.name;
    EXPECT_TRUE(leftAsItWas()) << c.name;
    EXPECT_NE(
        first.process.err.find("cannot be rewritten without losing what it holds; the settings are kept in"),
        std::string::npos)
        << c.name << "\n"
        << first.process.err.substr(0, 4000);

    std::ofstream(fallback, std::ios::binary | std::ios::trunc)
        << "[Selvarinth]\r\nx_pos=40\r\ny_pos=300\r\n";
    HostRun second = RunPlugin(capture);
    const std::string keptAgain = ReadFile(fallback);
    ASSERT_EQ(second.process.exitCode, 0) << c.name << "\n" << Describe(second);
    const std::vector<e2e::EventLine> captures = e2e::Only(second.host, {"capture"});
    ASSERT_EQ(captures.size(), 1u) << c.name << "\n" << Describe(second);
    EXPECT_EQ(captures[0]["rect"], "40,300,275,116") << c.name << ": read back from the user's folder";
    EXPECT_NE(keptAgain.find("x_pos=40\r\ny_pos=300\r\nyTextOffset=0\r\n"), std::string::npos)
        << c.name << "\n"
        << keptAgain;
    EXPECT_TRUE(leftAsItWas()) << c.name;
  }
  std::filesystem::remove_all(fallback.parent_path());
  std::filesystem::remove_all(file);
}

// Our section after NUL bytes and junk is read as it stands and written back in place.
TEST_F(PluginSettingsWrite, OurSectionAfterNulBytesIsReadAndRewrittenInPlace) {
  using namespace std::string_literals;
  const std::string before = "[Other]\r\nA=1\0\0\0tail\r\n\0\0\r\n\x01\xFF\r\n"s;
  const std::string after = "[Other2]\r\nB=2\0\r\n"s;
  {
    std::ofstream out(PluginFolder() / "plugin.ini", std::ios::binary | std::ios::trunc);
    out << before << "[Selvarinth]\r\nx_pos=40\r\ny_pos=300\r\nBlur=1\r\n" << after;
  }
  HostRun run = RunPlugin({"--host-rect", "400,300,275,116", "--frames", "4", "--capture-frame", "3",
                           "--capture-file", e2e::WinPath(Path("window.bmp"))});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::vector<e2e::EventLine> captures = e2e::Only(run.host, {"capture"});
  ASSERT_EQ(captures.size(), 1u) << Describe(run);
  EXPECT_EQ(captures[0]["rect"], "40,300,275,116");
  EXPECT_EQ(ReadIni(),
            before +
                "[Selvarinth]\r\nx_pos=40\r\ny_pos=300\r\nBlur=1\r\nyTextOffset=0\r\nTextColorIndex=64\r\n"
                "Font=0\r\nDivisor=0\r\nSkin=0\r\nAnalyser=0\r\nTrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\n"
                "AnalyserBackground=0\r\nSelvarinth=9\r\nOnTop=0\r\nDoubleSize=0\r\nUpdateSpeed=30\r\n"
                "TopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\nMatrix=1\r\nLoudness=120\r\nBasePos=1\r\n"
                "Snapper=0\r\n" +
                after + "[SelvarinthFonts]\r\nFontCount=0\r\n");
}

}  // namespace
