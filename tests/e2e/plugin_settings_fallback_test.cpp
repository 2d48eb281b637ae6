// Where the real plug-in keeps its settings under Wine when its own folder cannot be written (a
// read-only mount, in a Wine session of its own): the host's settings folder when the host names
// one, else the user's application-data folder; the next run reads them back from there. A host
// that answers the question with something that is not a text does no harm, and a folder that
// can be written keeps the settings as before.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PluginRun.h"
#include "WrappedRun.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

const char kFreshSettings[] =
    "[Selvarinth]\r\nyTextOffset=0\r\nTextColorIndex=64\r\nFont=0\r\nDivisor=0\r\nSkin=0\r\nAnalyser=0\r\n"
    "TrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\nAnalyserBackground=0\r\nSelvarinth=9\r\nOnTop=0\r\n"
    "DoubleSize=0\r\nUpdateSpeed=30\r\nTopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\nBlur=0\r\nMatrix=1\r\n"
    "Loudness=120\r\nBasePos=1\r\nSnapper=0\r\nx_pos=100\r\ny_pos=100\r\n"
    "[SelvarinthFonts]\r\nFontCount=0\r\n";

// Settings that put the window somewhere else than the fresh ones, to see that they are read.
const char kMovedSettings[] = "[Selvarinth]\\r\\nx_pos=40\\r\\ny_pos=300\\r\\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PluginSettingsFallback : public e2e::PluginTest {
 protected:
  std::filesystem::path HostFolder() const { return Path("host-settings"); }
  std::filesystem::path Kept(const std::string& name) const { return Path("kept-" + name); }

  // A run of four frames with a capture after the third.
  std::vector<std::string> RunArgs(std::vector<std::string> args) const {
    args.insert(args.end(), {"--host-rect", "400,300,275,116", "--frames", "4", "--capture-frame", "3",
                             "--capture-file", e2e::WinPath(Path("window.bmp"))});
    return args;
  }
  // The same with the plug-in, for a batch run.
  std::vector<std::string> PlugInRun(std::vector<std::string> args) const {
    args = RunArgs(args);
    args.push_back(e2e::WinPath(PluginFolder() / "vis_kavex3.dll"));
    return args;
  }

  static std::string Rect(const std::filesystem::path& log) {
    const std::vector<EventLine> captures = Only(e2e::ReadEventLines(log), {"capture"});
    return captures.size() == 1 ? captures[0]["rect"] : "no capture";
  }
};

TEST_F(PluginSettingsFallback, TheHostsFolderOrElseTheUsersWhenThePlugInsFolderIsReadOnly) {
  std::filesystem::create_directories(HostFolder());
  const std::filesystem::path prefix = Path("prefix");
  // The user's application-data folder in the session's prefix.
  const std::string userFile = "\"$(echo " + e2e::ShellQuoted(prefix.string()) +
                               "/drive_c/users/*/AppData/Roaming)\"/Selvarinth/plugin.ini";
  const std::filesystem::path hostFile = HostFolder() / "Plugins" / "plugin.ini";
  const std::string listPluginFolder = "ls -A " + e2e::ShellQuoted(PluginFolder().string()) + " >";

  e2e::WineBatch batch(Path(""));
  // The host names its folder: the settings go there, and come back from there.
  batch.Vishost("host", PlugInRun({"--ini-directory", e2e::WinPath(HostFolder())}));
  batch.Keep(hostFile, Kept("host.ini"));
  batch.Shell(listPluginFolder + e2e::ShellQuoted(Kept("host.ls").string()));
  batch.Shell("printf '" + std::string(kMovedSettings) + "' >" + e2e::ShellQuoted(hostFile.string()));
  batch.Vishost("host-again", PlugInRun({"--ini-directory", e2e::WinPath(HostFolder())}));
  batch.Keep(hostFile, Kept("host-again.ini"));
  // A host that does not know the question answers 0; one that answers garbage must not bring
  // the plug-in down: an address that cannot be read, a text that runs into memory that cannot.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"zero", "no answer"},
      {"bad-pointer", "an address that cannot be read"},
      {"unterminated", "a text without its end"}};
  for (const auto& [answer, name] : answers) {
    batch.Shell("rm -f " + userFile);
    batch.Vishost(answer, PlugInRun({"--ini-directory-answer", answer}));
    batch.Shell("cp " + userFile + " " + e2e::ShellQuoted(Kept(answer + ".ini").string()) + " || :");
    batch.Shell(listPluginFolder + e2e::ShellQuoted(Kept(answer + ".ls").string()));
  }
  batch.Shell("printf '" + std::string(kMovedSettings) + "' >" + userFile);
  batch.Vishost("user-again", PlugInRun({}));

  const e2e::ProcessResult result =
      batch.Run({"--read-only", PluginFolder().string(), "--prefix", prefix.string()});
  if (result.exitCode == e2e::kPrivateWineUnavailable) GTEST_SKIP() << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  for (const char* run : {"host", "host-again", "zero", "bad-pointer", "unterminated", "user-again"})
    EXPECT_EQ(batch.ExitCode(run), 0) << run << "\n" << ReadFile(batch.Log(run));
  EXPECT_EQ(ReadFile(Kept("host.ini")), kFreshSettings);
  const std::vector<EventLine> asked = Only(e2e::ReadEventLines(batch.Log("host")), {"host-ipc"});
  ASSERT_FALSE(asked.empty()) << "the plug-in did not ask the host";
  for (const EventLine& question : asked) {
    EXPECT_EQ(question["lparam"], "335");
    EXPECT_EQ(question["answer"], "text");
  }
  EXPECT_EQ(Rect(batch.Log("host-again")), "40,300,275,116") << "read back from the host's folder";
  for (const auto& [answer, name] : answers) {
    EXPECT_EQ(ReadFile(Kept(answer + ".ini")), kFreshSettings) << name;
    EXPECT_FALSE(Only(e2e::ReadEventLines(batch.Log(answer)), {"host-ipc"}).empty()) << name;
    EXPECT_EQ(ReadFile(Kept(answer + ".ls")), "vis_kavex3.dll\n") << name << ": the plug-in's folder";
  }
  EXPECT_EQ(ReadFile(Kept("host.ls")), "vis_kavex3.dll\n") << "the plug-in's folder";
  EXPECT_EQ(Rect(batch.Log("user-again")), "40,300,275,116") << "read back from the user's folder";
  // The host's folder got nothing from the runs whose host named none.
  EXPECT_NE(ReadFile(Kept("host-again.ini")).find("x_pos=40\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(hostFile), ReadFile(Kept("host-again.ini")));
}

TEST_F(PluginSettingsFallback, AFolderThatCanBeWrittenKeepsTheSettings) {
  std::filesystem::create_directories(HostFolder());
  HostRun run = RunPlugin(RunArgs({"--ini-directory", e2e::WinPath(HostFolder())}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_EQ(ReadIni(), kFreshSettings);
  EXPECT_TRUE(std::filesystem::is_empty(HostFolder()));
  // The host is not even asked.
  EXPECT_TRUE(Only(run.host, {"host-ipc"}).empty()) << Describe(run);
}

}  // namespace
