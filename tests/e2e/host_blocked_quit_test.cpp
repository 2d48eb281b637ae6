// A host whose main thread is blocked when the plug-in is told to quit: Quit comes from a second
// thread, FreeLibrary follows, and the main thread then pumps again. A plug-in that leaves its
// window behind crashes such a host; one that keeps its code loaded for the window does not.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

struct BlockedQuitCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int exitCode;
  bool pinned;
};

void PrintTo(const BlockedQuitCase& c, std::ostream* os) { *os << c.name; }

class HostBlockedQuit : public e2e::HostTest, public ::testing::WithParamInterface<BlockedQuitCase> {};

TEST_P(HostBlockedQuit, QuitComesFromAnotherThreadAndTheWindowOutlivesFreeLibrary) {
  const BlockedQuitCase& c = GetParam();
  std::vector<std::string> args = {"--quit-from-thread-while-blocked", "--frames", "3"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  HostRun run = RunProbe(args, c.env);
  ASSERT_EQ(run.process.exitCode, c.exitCode) << Describe(run);

  // Quit ran on a thread of its own, not on the one that called Init and owns the window.
  const std::vector<EventLine> init = Only(run.probe, {"init"});
  const std::vector<EventLine> quit = Only(run.probe, {"quit"});
  const std::vector<EventLine> quitThread = Only(run.host, {"quit-thread"});
  ASSERT_EQ(init.size(), 1u) << Describe(run);
  ASSERT_EQ(quit.size(), 1u) << Describe(run);
  ASSERT_EQ(quitThread.size(), 1u) << Describe(run);
  EXPECT_NE(quit[0]["tid"], init[0]["tid"]);
  EXPECT_EQ(quitThread[0]["tid"], quit[0]["tid"]);

  const std::vector<EventLine> unloaded = Only(run.host, {"unloaded"});
  ASSERT_EQ(unloaded.size(), 1u) << Describe(run);
  EXPECT_EQ(unloaded[0].Has("pinned"), c.pinned) << unloaded[0].raw;
  const std::vector<EventLine> crash = Only(run.host, {"crash"});
  if (!c.pinned) {
    // The window's next message runs code that is no longer there.
    ASSERT_EQ(crash.size(), 1u) << Describe(run);
    EXPECT_NE(crash[0]["message"].find("crash in the plug-in's window procedure after FreeLibrary"),
              std::string::npos)
        << crash[0].raw;
    return;
  }
  EXPECT_TRUE(crash.empty()) << Describe(run);
  EXPECT_EQ(Only(run.probe, {"pinned"}).size(), 1u) << Describe(run);
  const std::vector<EventLine> after = Only(run.host, {"after-unload"});
  ASSERT_EQ(after.size(), 1u) << Describe(run);
  EXPECT_EQ(after[0]["alive"], "1");
  EXPECT_GE(std::stoi(after[0]["messages"]), 1) << "messages reached the window after FreeLibrary";
  EXPECT_EQ(after[0]["alive-after-pump"], "1") << "the probe keeps its window";
  // The window that stayed is reported, marked as belonging to a library that is still loaded.
  const std::vector<EventLine> windows = Only(run.host, {"leftover-window"});
  ASSERT_EQ(windows.size(), 1u) << Describe(run);
  EXPECT_EQ(windows[0]["class"], "VisProbeWindow");
  EXPECT_EQ(windows[0]["pinned"], "1");
  EXPECT_EQ(Only(run.host, {"exit"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostBlockedQuit,
    ::testing::Values(
        BlockedQuitCase{"WindowLeftFreedOnTheWokenThread", {}, {}, 6, false},
        BlockedQuitCase{"WindowLeftFreedOnTheQuitThread", {"--free-library-on-quit-thread"}, {}, 6, false},
        BlockedQuitCase{"LibraryKeptFreedOnTheWokenThread", {}, {{"VIS_PROBE_PIN_IF_STUCK", "1"}}, 0, true},
        BlockedQuitCase{"LibraryKeptFreedOnTheQuitThread",
                        {"--free-library-on-quit-thread"},
                        {{"VIS_PROBE_PIN_IF_STUCK", "1"}},
                        0,
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
