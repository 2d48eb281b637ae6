// The real plug-in's window place under Wine on a display with two monitors (private-wine.sh:
// a primary of 1024 x 768 and a second of 1280 x 1024, both from 0,0): a place on the second
// monitor alone is kept, a place where no monitor is comes back onto the nearest one. With one
// monitor the same places give what PlacementFollowsTheSettings checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginRun.h"
#include "WrappedRun.h"

namespace {

using e2e::EventLine;
using e2e::Only;

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> options;
  const char* rect;
};

class PluginMonitors : public e2e::PluginTest {};

TEST_F(PluginMonitors, ASavedPlaceIsCheckedAgainstEveryMonitor) {
  const Case cases[] = {
      {"on the second monitor only", {{"x_pos", "1000"}, {"y_pos", "800"}}, "1000,800,275,116"},
      {"on both", {{"x_pos", "100"}, {"y_pos", "100"}}, "100,100,275,116"},
      // Nearer the second monitor's right edge than the first's: its middle across.
      {"right of both", {{"x_pos", "5000"}, {"y_pos", "100"}}, "503,100,275,116"},
      {"below both", {{"x_pos", "100"}, {"y_pos", "2000"}}, "100,454,275,116"},
      {"right of and above both", {{"x_pos", "5000"}, {"y_pos", "-3"}}, "503,454,275,116"},
      {"docked right of the host", {{"Snapper", "3"}}, "675,300,275,116"},
  };
  // One Wine session on the two-monitor display runs every case: its prefix is made for it.
  e2e::WineBatch batch(Path(""));
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "case" + std::to_string(n++);
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    for (const auto& [key, value] : c.options) SetOption(key, value);
    std::filesystem::rename(PluginFolder() / "plugin.ini", Path(id + ".ini"));
    batch.Shell("cp " + e2e::ShellQuoted(Path(id + ".ini").string()) + " " +
                e2e::ShellQuoted((PluginFolder() / "plugin.ini").string()));
    batch.Vishost(
        id, {"--host-rect", "400,300,275,116", "--frames", "4", "--capture-frame", "3", "--capture-file",
             e2e::WinPath(Path(id + ".bmp")), e2e::WinPath(PluginFolder() / "vis_kavex3.dll")});
  }
  const e2e::ProcessResult result = batch.Run({"--two-monitors"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  n = 0;
  for (const Case& c : cases) {
    const std::string id = "case" + std::to_string(n++);
    EXPECT_EQ(batch.ExitCode(id), 0) << c.name;
    const std::vector<EventLine> captures = Only(e2e::ReadEventLines(batch.Log(id)), {"capture"});
    ASSERT_EQ(captures.size(), 1u) << c.name << "\n" << result.err;
    EXPECT_EQ(captures[0]["rect"], c.rect) << c.name << ": " << captures[0].raw;
  }
}

}  // namespace
