// The real plug-in told to quit from another thread while the thread that owns its window is
// blocked: the hand-over to that thread times out, the library stays loaded for the window, the
// settings are saved, and once that thread pumps again the window goes (after FreeLibrary,
// whichever thread calls it) without bringing the host down.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginRun.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

class PluginBlockedQuit : public e2e::PluginTest {};

TEST_F(PluginBlockedQuit, TheHostSurvivesAndTheSettingsAreSaved) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"FreeLibrary on the woken thread", {}},
      {"FreeLibrary on the Quit thread", {"--free-library-on-quit-thread"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    SetOption("x_pos", "40");
    SetOption("y_pos", "300");
    SetOption("Blur", "1");
    std::vector<std::string> args = {"--quit-from-thread-while-blocked", "--frames", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    HostRun run = RunPlugin(args);
    ASSERT_EQ(run.process.exitCode, 0) << c.name << "\n" << Describe(run);
    EXPECT_TRUE(Only(run.host, {"crash"}).empty()) << c.name;
    const std::vector<EventLine> quit = Only(run.host, {"quit-thread"});
    ASSERT_EQ(quit.size(), 1u) << c.name;
    // Quit waited for the window's thread and gave up.
    EXPECT_GE(std::stoi(quit[0]["ms"]), 4000) << c.name << ": " << quit[0].raw;
    const std::vector<EventLine> unloaded = Only(run.host, {"unloaded"});
    ASSERT_EQ(unloaded.size(), 1u) << c.name;
    EXPECT_EQ(unloaded[0]["pinned"], "1") << c.name << ": the library keeps its code for the window";
    const std::vector<EventLine> after = Only(run.host, {"after-unload"});
    ASSERT_EQ(after.size(), 1u) << c.name;
    // The window was still there after FreeLibrary; its thread let it go as soon as it pumped
    // again, and nothing of it is left.
    EXPECT_EQ(after[0]["alive"], "1") << c.name;
    EXPECT_EQ(after[0]["alive-after-pump"], "0") << c.name << ": " << after[0].raw;
    EXPECT_TRUE(Only(run.host, {"leftover-window"}).empty()) << c.name << "\n" << Describe(run);
    EXPECT_EQ(
        ReadIni(),
        "[Selvarinth]\r\nx_pos=40\r\ny_pos=300\r\nBlur=1\r\nyTextOffset=0\r\nTextColorIndex=64\r\nFont=0\r\n"
        "Divisor=0\r\nSkin=0\r\nAnalyser=0\r\nTrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\n"
        "AnalyserBackground=0\r\nSelvarinth=9\r\nOnTop=0\r\nDoubleSize=0\r\nUpdateSpeed=30\r\n"
        "TopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\nMatrix=1\r\nLoudness=120\r\nBasePos=1\r\nSnapper=0\r\n"
        "[SelvarinthFonts]\r\nFontCount=0\r\n")
        << c.name;
  }
}

}  // namespace
