// What a plug-in leaves behind after FreeLibrary is reported, disarmed, and fails --strict.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// Runs the probe plug-in once without leftovers and then with VIS_PROBE_LEAK set, and reads the
// host's event lines, its stderr and its exit code. A leaking run must report one window, one
// class and one timer for each load cycle. --strict does not change what is reported here, only
// the exit code, which becomes 4 instead of 0.
const std::vector<std::string> kLeftoverEvents = {"leftover-window", "leftover-class", "leftover-timer"};

class HostLeftovers : public e2e::HostTest {};

TEST_F(HostLeftovers, CleanPluginPassesStrict) {
  // Two cycles under --strict, so something left by the first unload would show as well as
  // something left by the last.
  HostRun run = RunProbe({"--strict", "--frames", "3", "--reload", "2"});
  EXPECT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_TRUE(Only(run.host, kLeftoverEvents).empty()) << Describe(run);
  EXPECT_EQ(run.process.err, "");
}

// cycles is how many times the plug-in is loaded: 1 without --reload, 2 with "--reload 2". It is
// the expected count of each kind of leftover line.
struct LeakCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  int cycles;
};

void PrintTo(const LeakCase& c, std::ostream* os) { *os << c.name; }

class HostLeaks : public e2e::HostTest, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(HostLeaks, WindowClassAndTimerAreReported) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--frames", "3"});
  HostRun run = RunProbe(args, {{"VIS_PROBE_LEAK", "1"}});
  EXPECT_EQ(run.process.exitCode, GetParam().exitCode) << Describe(run);

  std::vector<EventLine> windows = Only(run.host, {"leftover-window"});
  std::vector<EventLine> classes = Only(run.host, {"leftover-class"});
  std::vector<EventLine> timers = Only(run.host, {"leftover-timer"});
  // With "--reload 2" this expects exactly 2, so a leftover of the first cycle must not be
  // reported again after the second.
  ASSERT_EQ(windows.size(), static_cast<size_t>(GetParam().cycles)) << Describe(run);
  ASSERT_EQ(classes.size(), static_cast<size_t>(GetParam().cycles)) << Describe(run);
  ASSERT_EQ(timers.size(), static_cast<size_t>(GetParam().cycles)) << Describe(run);
  for (const EventLine& w : windows) {
    EXPECT_EQ(w["class"], "VisProbeWindow");
    EXPECT_EQ(w["title"], "Probe");
  }
  for (const EventLine& c : classes) EXPECT_EQ(c["name"], "VisProbeWindow");
  for (const EventLine& t : timers) EXPECT_EQ(t["hwnd"], "0x0") << "the probe's thread timer";
  // The report goes to stderr in the lenient runs too, although they exit with 0.
  EXPECT_NE(run.process.err.find("leftover-window"), std::string::npos) << Describe(run);
  // Every cycle ran to its end although the previous one left its class behind.
  EXPECT_EQ(Only(run.probe, {"quit"}).size(), static_cast<size_t>(GetParam().cycles));
  EXPECT_EQ(Only(run.host, {"exit"}).size(), 1u) << "the host survives the leftovers";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostLeaks,
                         ::testing::Values(LeakCase{"Lenient", {}, 0, 1},
                                           LeakCase{"LenientReload", {"--reload", "2"}, 0, 2},
                                           LeakCase{"Strict", {"--strict"}, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
