// The real plug-in's settings writes under Wine when the file cannot be written in full (a file
// size limit stands in for a full disk): the system rewrites the whole shared file for every
// key and would cut it where the space ends, with the other plug-ins' sections; the plug-in's
// writes keep the file whole, with every key that fitted.

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
