// Scripted input (--events) under Wine: the probe logs the mouse, key and WM_COPYDATA messages
// its window gets, with the number of Renders so far, so each one is checked to arrive before
// the right Render with the right coordinates, buttons, cursor and Ctrl state.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// The probe's window is 64 x 48.
constexpr int kProbeWidth = 64;
constexpr int kProbeHeight = 48;

// Frame 0 is before the first Render; several events of a frame apply in file order.
constexpr const char* kScript =
    "# frame kind args\n"
    "0 move 10 12\n"
    "\n"
    "1 down 20 21\n"
    "1 move 25 22\n"
    "2 up 30 23\n"
    "2 rdown 5 6\n"
    "3 rup 7 8\n"
    "3 move -3 50\n"
    "3 key 65\n"
    "4 key 112 ctrl\n"
    "4 key 37\n"
    "5 menu speed.fast\n"
    "6 leave\n";

// The probe's input and render lines in order, in a short form; the cursor of a leave is
// checked on its own, as it depends on the screen.
std::vector<std::string> InputAndRenders(const HostRun& run) {
  std::vector<std::string> seen;
  for (const EventLine& line : run.probe) {
    if (line.event == "render") {
      seen.push_back("render " + line["n"]);
    } else if (line.event == "mouse" && line["msg"] == "leave") {
      seen.push_back("leave renders=" + line["renders"]);
    } else if (line.event == "mouse") {
      seen.push_back(line["msg"] + " " + line["x"] + "," + line["y"] + " wparam=" + line["wparam"] +
                     " cursor=" + line["cursor"] + " renders=" + line["renders"]);
    } else if (line.event == "key") {
      seen.push_back("key " + line["vk"] + " ctrl=" + line["ctrl"] + " renders=" + line["renders"]);
    } else if (line.event == "copydata") {
      seen.push_back("copydata " + line["id"] + " " + line["name"] + " bytes=" + line["bytes"] +
                     " renders=" + line["renders"]);
    }
  }
  return seen;
}

struct ThreadCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class HostEvents : public e2e::HostTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(HostEvents, ProbeGetsEachMessageBeforeItsRender) {
  // A run that leaves the cursor where the next probe window opens: the host must park it first,
  // or the new window gets a mouse move of the system's before the script's.
  { std::ofstream(Path("events.txt"), std::ios::binary) << "0 move 10 10\n"; }
  HostRun before = RunProbe({"--events", e2e::WinPath(Path("events.txt")), "--frames", "1"});
  ASSERT_EQ(before.process.exitCode, 0) << Describe(before);

  { std::ofstream(Path("events.txt"), std::ios::binary) << kScript; }
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--events", e2e::WinPath(Path("events.txt")), "--frames", "8"});
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);

  // Pressed buttons show in wParam of later messages, as the system reports them; the cursor
  // stands where the message says; Ctrl reads as held for its key only.
  EXPECT_EQ(InputAndRenders(run), (std::vector<std::string>{
                                      "move 10,12 wparam=0x0 cursor=10,12 renders=0",
                                      "render 1",
                                      "down 20,21 wparam=0x1 cursor=20,21 renders=1",
                                      "move 25,22 wparam=0x1 cursor=25,22 renders=1",
                                      "render 2",
                                      "up 30,23 wparam=0x0 cursor=30,23 renders=2",
                                      "rdown 5,6 wparam=0x2 cursor=5,6 renders=2",
                                      "render 3",
                                      "rup 7,8 wparam=0x0 cursor=7,8 renders=3",
                                      "move -3,50 wparam=0x0 cursor=-3,50 renders=3",
                                      "key 65 ctrl=0 renders=3",
                                      "render 4",
                                      "key 112 ctrl=1 renders=4",
                                      "key 37 ctrl=0 renders=4",
                                      "render 5",
                                      "copydata 0x554e4d53 speed.fast bytes=10 renders=5",
                                      "render 6",
                                      "leave renders=6",
                                      "render 7",
                                      "render 8",
                                  }))
      << Describe(run);
  for (const EventLine& mouse : Only(run.probe, {"mouse"})) EXPECT_EQ(mouse["ctrl"], "0") << mouse.raw;

  // The key messages carry a repeat count of 1 and a scan code; the arrow key is an extended one.
  std::vector<EventLine> keys = Only(run.probe, {"key"});
  ASSERT_EQ(keys.size(), 3u) << Describe(run);
  for (const EventLine& key : keys) {
    unsigned long lParam = std::stoul(key["lparam"], nullptr, 16);
    EXPECT_EQ(lParam & 0xffff, 1u) << key.raw;
    EXPECT_NE((lParam >> 16) & 0xff, 0u) << key.raw;
    EXPECT_EQ((lParam >> 24) & 1, key["vk"] == "37" ? 1u : 0u) << key.raw;
  }

  // The real cursor left the window for the leave.
  std::vector<EventLine> leave = Only(run.probe, {"mouse"});
  ASSERT_FALSE(leave.empty());
  ASSERT_EQ(leave.back()["msg"], "leave");
  int x = 0;
  int y = 0;
  ASSERT_EQ(std::sscanf(leave.back()["cursor"].c_str(), "%d,%d", &x, &y), 2) << leave.back().raw;
  EXPECT_FALSE(x >= 0 && x < kProbeWidth && y >= 0 && y < kProbeHeight) << leave.back().raw;

  // One host line per event, with the frame it came before.
  std::vector<std::string> logged;
  for (const EventLine& event : Only(run.host, {"event"}))
    logged.push_back(event["frame"] + " " + event["kind"]);
  EXPECT_EQ(logged, (std::vector<std::string>{"0 move", "1 down", "1 move", "2 up", "2 rdown", "3 rup",
                                              "3 move", "3 key", "4 key", "4 key", "5 menu", "6 leave"}))
      << Describe(run);
  std::vector<EventLine> menu = Only(run.host, {"event"});
  EXPECT_EQ(menu[10]["name"], "speed.fast");
  EXPECT_EQ(menu[10]["result"], "1") << "the probe answers the menu message";
  EXPECT_TRUE(Only(run.host, {"event-not-reached", "error"}).empty()) << Describe(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostEvents,
                         ::testing::Values(ThreadCase{"MainThread", {}},
                                           ThreadCase{"RenderThread", {"--render-thread"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NotDoneCase {
  const char* name;
  std::string script;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  const char* message;              // a part of stderr
  std::vector<std::string> logged;  // the host's event lines, "EVENT frame=.. kind=.. [line=..]"
  int probeInput;                   // input messages the probe got
};

void PrintTo(const NotDoneCase& c, std::ostream* os) { *os << c.name; }

class HostEventsNotDone : public e2e::HostTest, public ::testing::WithParamInterface<NotDoneCase> {};

TEST_P(HostEventsNotDone, ExitFiveAndLogged) {
  { std::ofstream(Path("events.txt"), std::ios::binary) << GetParam().script; }
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--events", e2e::WinPath(Path("events.txt"))});
  HostRun run = RunProbe(args, GetParam().env);
  EXPECT_EQ(run.process.exitCode, 5) << Describe(run);
  EXPECT_NE(run.process.err.find(GetParam().message), std::string::npos) << Describe(run);
  std::vector<std::string> logged;
  for (const EventLine& line : Only(run.host, {"event", "event-not-reached"})) {
    std::string text = line.event + " frame=" + line["frame"] + " kind=" + line["kind"];
    if (line.Has("line")) text += " line=" + line["line"];
    logged.push_back(text);
  }
  EXPECT_EQ(logged, GetParam().logged) << Describe(run);
  EXPECT_EQ(Only(run.probe, {"mouse", "key", "copydata"}).size(), static_cast<size_t>(GetParam().probeInput))
      << Describe(run);
  // The run itself still ends in order.
  EXPECT_EQ(Only(run.probe, {"quit"}).size(), 1u) << Describe(run);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostEventsNotDone,
    ::testing::Values(
        NotDoneCase{"FramesEndFirst",
                    "0 move 1 1\n2 key 65\n5 leave\n",
                    {"--frames", "2"},
                    {},
                    "2 event(s) not applied, from line 2 (frame 2): the run ended after 2 frame(s)",
                    {"event frame=0 kind=move", "event-not-reached frame=2 kind=key line=2",
                     "event-not-reached frame=5 kind=leave line=3"},
                    1},
        NotDoneCase{"IdleStopsRendering",
                    "1 key 65\n3 key 66\n",
                    {"--idle-after", "2", "--seconds", "0.5"},
                    {},
                    "1 event(s) not applied, from line 2 (frame 3)",
                    {"event frame=1 kind=key", "event-not-reached frame=3 kind=key line=2"},
                    1},
        NotDoneCase{"NoPluginWindow",
                    "1 move 2 3\n1 menu x\n",
                    {"--frames", "3"},
                    {{"VIS_PROBE_NO_WINDOW", "1"}},
                    "the event of line 1 (frame 1) has no plug-in window to go to",
                    {"event frame=1 kind=move line=1", "event frame=1 kind=menu line=2"},
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFileCase {
  const char* name;
  std::optional<std::string> script;  // none: the file does not exist
  const char* message;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class HostEventsBadFile : public e2e::HostTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(HostEventsBadFile, ExitTwoBeforeThePluginLoads) {
  if (GetParam().script) std::ofstream(Path("events.txt"), std::ios::binary) << *GetParam().script;
  HostRun run = RunProbe({"--events", e2e::WinPath(Path("events.txt")), "--frames", "3"});
  EXPECT_EQ(run.process.exitCode, 2) << Describe(run);
  EXPECT_EQ(run.process.err.rfind("vishost: ", 0), 0u) << Describe(run);
  EXPECT_NE(run.process.err.find(GetParam().message), std::string::npos) << Describe(run);
  EXPECT_TRUE(run.probe.empty()) << "the plug-in must not be loaded\n" << Describe(run);
  EXPECT_TRUE(Only(run.host, {"loaded"}).empty()) << Describe(run);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostEventsBadFile,
    ::testing::Values(BadFileCase{"Missing", std::nullopt, "cannot open the events file"},
                      BadFileCase{"UnknownKind", "0 move 1 2\n1 wiggle 3\n",
                                  "line 2 \"1 wiggle 3\": unknown event kind \"wiggle\""},
                      BadFileCase{"OutOfOrder", "4 key 65\r\n2 key 66\r\n",
                                  "line 2 \"2 key 66\": frame 2 comes after frame 4"},
                      BadFileCase{"MissingArgument", "# c\n0 down 5\n",
                                  "line 2 \"0 down 5\": down takes X Y"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Where the X server's pointer is, "x:X y:Y ..." as xdotool says it.
std::string PointerOnTheScreen(const std::filesystem::path& dir) {
  const e2e::ProcessResult where =
      e2e::RunProcess({"xdotool", "getmouselocation"}, {}, dir, std::chrono::seconds(10));
  return where.out.substr(0, where.out.find(" screen"));
}

// A scripted run parks the real pointer in the screen's far corner, so no
// window it opens opens under the pointer, wherever another program (here
// the X server's own client) left it, and however often in one Wine session.
class HostParksThePointer : public e2e::HostTest {};

TEST_F(HostParksThePointer, WhereverAnotherProgramLeftIt) {
  std::ofstream(Path("events.txt")) << "2 key 65\n";
  // A scripted run, twice in one session, and a run whose frames are
  // captured (the strip would slide in under the pointer).
  const std::vector<std::vector<std::string>> runs = {
      {"--events", e2e::WinPath(Path("events.txt")), "--frames", "3"},
      {"--events", e2e::WinPath(Path("events.txt")), "--frames", "3"},
      {"--frames", "3", "--capture-frame", "2", "--capture-file", e2e::WinPath(Path("shot.bmp"))},
  };
  for (size_t run = 0; run < runs.size(); ++run) {
    const e2e::ProcessResult moved =
        e2e::RunProcess({"xdotool", "mousemove", "512", "384"}, {}, Path(""), std::chrono::seconds(10));
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    ASSERT_EQ(PointerOnTheScreen(Path("")), "x:512 y:384");
    const HostRun host = RunProbe(runs[run]);
    ASSERT_EQ(host.process.exitCode, 0) << e2e::Describe(host);
    EXPECT_EQ(PointerOnTheScreen(Path("")), "x:1023 y:767") << "run " << run;
  }
}

}  // namespace
