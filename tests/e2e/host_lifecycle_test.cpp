// vishost drives the probe plug-in under Wine: the order and threads of the callbacks, what the
// plug-in finds in its records, the spectrum frames, and every way a run ends.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Names;
using e2e::Only;

// Starts the host with the probe plug-in and reconstructs the run from two logs, the probe's
// callbacks and the host's own events. Most tests follow one path: build the arguments, call
// RunProbe, require exit code 0, then filter the lines by event name and compare their order or
// fields. Cycle gives the expected callback sequence of one load, and several tests index into the
// log on the strength of it. The tables vary one thing at a time: host window, spectrum file, end
// of the run, idle time or the order of destruction.
std::vector<std::string> Repeat(const std::string& name, int n) { return std::vector<std::string>(n, name); }

// Cycle(3) is attach, init, render, render, render, quit, detach. Render n therefore sits at index
// 1 + n and quit at index 2 + renders, which the first test relies on.
std::vector<std::string> Cycle(int renders) {
  std::vector<std::string> names = {"attach", "init"};
  for (const std::string& r : Repeat("render", renders)) names.push_back(r);
  names.insert(names.end(), {"quit", "detach"});
  return names;
}

class HostLifecycle : public e2e::HostTest {};

TEST_F(HostLifecycle, InitRendersAndQuitInOrderOnTheLoopThread) {
  HostRun run = RunProbe({"--frames", "5"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);

  // This must stay fatal and come before the indexing below: it proves that the log has 9 entries,
  // with init at 1, the renders at 2 to 6 and quit at 7.
  ASSERT_EQ(Names(run.probe), Cycle(5)) << Describe(run);
  const EventLine& init = run.probe[1];
  EXPECT_EQ(init["parent"], "set");
  EXPECT_EQ(init["instance"], "self") << "hDllInstance must be the plug-in's own module handle";
  EXPECT_EQ(init["srate"], "44100");
  EXPECT_EQ(init["nch"], "2");
  for (int n = 1; n <= 5; ++n) {
    const EventLine& render = run.probe[1 + n];
    // The probe numbers its renders from 1, so a skipped or repeated call shows here.
    EXPECT_EQ(render["n"], std::to_string(n));
    EXPECT_EQ(render["tid"], init["tid"]) << "Render must run on the thread that called Init";
    EXPECT_EQ(render["nch"], "2");
    EXPECT_EQ(render["spectrum"], "0,0,0,0") << "no spectrum file means silence";
  }
  EXPECT_EQ(run.probe[7]["tid"], init["tid"]) << "Quit on the Init thread";
  // The probe's own count at Quit, which shows that no Render came after the fifth.
  EXPECT_EQ(run.probe[7]["renders"], "5");

  EXPECT_EQ(Names(run.host), (std::vector<std::string>{"cycle", "loaded", "module", "init", "frames", "quit",
                                                       "unloaded", "exit"}));
  std::vector<EventLine> frames = Only(run.host, {"frames"});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]["count"], "5");
  EXPECT_EQ(frames[0]["end"], "frames");
  EXPECT_EQ(Only(run.host, {"loaded"})[0]["version"], "0x101");
  EXPECT_EQ(Only(run.host, {"module"})[0]["description"], "Probe module 0");
}

TEST_F(HostLifecycle, RenderThreadCallsRenderFromAnotherThread) {
  HostRun run = RunProbe({"--render-thread", "--frames", "5"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ASSERT_EQ(Names(run.probe), Cycle(5)) << Describe(run);
  // The indexes 1 and 2 are init and the first render, as the comparison with Cycle(5) has just
  // proved.
  const std::string& initThread = run.probe[1]["tid"];
  const std::string& renderThread = run.probe[2]["tid"];
  EXPECT_NE(renderThread, initThread);
  // Comparing every render with the first one's thread shows that a single thread does them all,
  // not just some thread other than Init's.
  for (const EventLine& render : Only(run.probe, {"render"})) EXPECT_EQ(render["tid"], renderThread);
  EXPECT_EQ(Only(run.probe, {"quit"})[0]["tid"], initThread) << "Quit stays on the message-loop thread";
  ASSERT_EQ(Only(run.host, {"render-thread"}).size(), 1u);
  EXPECT_EQ(Only(run.host, {"render-thread"})[0]["tid"], renderThread);
}

TEST_F(HostLifecycle, ReloadRunsTheWholeCycleAgain) {
  // "--reload 2" means two cycles in total, not two more after the first, so 14 callbacks are
  // expected.
  HostRun run = RunProbe({"--reload", "2", "--frames", "3"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  // The quit message that the first Quit posts must not end the second cycle early.
  std::vector<std::string> expected = Cycle(3);
  std::vector<std::string> second = Cycle(3);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Names(run.probe), expected) << Describe(run);
  EXPECT_EQ(Only(run.host, {"loaded"}).size(), 2u);
  EXPECT_EQ(Only(run.host, {"unloaded"}).size(), 2u);
  // The host counts frames for each cycle separately; a running total would give 6 in the second
  // one.
  for (const EventLine& frames : Only(run.host, {"frames"})) EXPECT_EQ(frames["count"], "3");
}

TEST_F(HostLifecycle, ConfigRunsBeforeInitAndItsMessageBoxIsClosed) {
  // The message box of Config blocks until it is answered, so without --auto-close-dialogs an
  // unattended run would stay there and never reach Init.
  HostRun run = RunProbe({"--config", "--auto-close-dialogs", "--frames", "1"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_EQ(Names(run.probe), (std::vector<std::string>{"attach", "config", "config-closed", "init", "render",
                                                        "quit", "detach"}))
      << Describe(run);
  EXPECT_EQ(Only(run.probe, {"config-closed"})[0]["result"], "1") << "closed with IDOK";
  std::vector<EventLine> closed = Only(run.host, {"dialog-closed"});
  ASSERT_EQ(closed.size(), 1u) << Describe(run);
  EXPECT_EQ(closed[0]["caption"], "Configure Probe");
  EXPECT_EQ(closed[0]["text"], "Probe settings");
}

// args holds only what differs from a plain run; the test adds the frame limit. rect and caption
// are compared as the probe logs them at Init, so they are what the plug-in itself sees of its
// parent.
struct InitCase {
  const char* name;
  std::vector<std::string> args;
  std::string module;
  std::string rect;  // left,top,right,bottom of the host window
  std::string caption;
};

void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class HostInitRecords : public e2e::HostTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(HostInitRecords, PluginSeesTheHostWindowAndModule) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--frames", "1"});
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  std::vector<EventLine> init = Only(run.probe, {"init"});
  ASSERT_EQ(init.size(), 1u) << Describe(run);
  EXPECT_EQ(init[0]["module"], GetParam().module);
  EXPECT_EQ(init[0]["rect"], GetParam().rect);
  EXPECT_EQ(init[0]["caption"], GetParam().caption);
  // Render has to get the same module as Init. SecondModule would show a host that starts module 1
  // but renders with module 0.
  EXPECT_EQ(Only(run.probe, {"render"})[0]["module"], GetParam().module);
}

// --host-rect takes left, top, width and height, while the probe logs edges: 10,20,300,140 becomes
// 10 + 300 = 310 on the right and 20 + 140 = 160 at the bottom. By the same sum the default window
// is 275 by 116.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostInitRecords,
    ::testing::Values(InitCase{"Defaults", {}, "0", "100,100,375,216", "Winamp"},
                      InitCase{"RectAndCaption",
                               {"--host-rect", "10,20,300,140", "--caption", "1. Artist - Song - Winamp"},
                               "0",
                               "10,20,310,160",
                               "1. Artist - Song - Winamp"},
                      InitCase{"SecondModule", {"--module", "1"}, "1", "100,100,375,216", "Winamp"}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame k (0-based) of the file: channel 0 starts k*10+1 and ends k*10+3, channel 1 starts
// k*10+2 and ends k*10+4; as the probe prints it, "first0,last0,first1,last1".
std::string SpecOf(int k) {
  // For example SpecOf(2) is "21,23,22,24".
  return std::to_string(k * 10 + 1) + "," + std::to_string(k * 10 + 3) + "," + std::to_string(k * 10 + 2) +
         "," + std::to_string(k * 10 + 4);
}

struct SpectrumCase {
  const char* name;
  bool loop;
  std::vector<std::string> expected;  // per render
};

void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

class HostSpectrum : public e2e::HostTest, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(HostSpectrum, FrameKFeedsTheKthRender) {
  {
    // The inner block closes the stream before the host is started; without it, buffered frames
    // could be absent from the file when the host reads it.
    std::ofstream out(Path("s.raw"), std::ios::binary);
    for (int k = 0; k < 3; ++k) {
      // A frame is 1152 bytes: 576 for channel 0, then 576 for channel 1. Index 575 is the last
      // byte of the first half and 1151 the last of the second. Giving the ends their own values
      // makes swapped channels or a shift by a byte visible in the four numbers the probe logs.
      std::string frame(576, static_cast<char>(k * 10 + 1));
      frame += std::string(576, static_cast<char>(k * 10 + 2));
      frame[575] = static_cast<char>(k * 10 + 3);
      frame[1151] = static_cast<char>(k * 10 + 4);
      out << frame;
    }
  }
  std::vector<std::string> args = {"--spectrum", e2e::WinPath(Path("s.raw")), "--frames", "5"};
  if (GetParam().loop) args.push_back("--loop");
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  std::vector<std::string> seen;
  for (const EventLine& render : Only(run.probe, {"render"})) seen.push_back(render["spectrum"]);
  EXPECT_EQ(seen, GetParam().expected);
}

// Three frames feed five renders, so the last two show what happens past the end: zeros without
// --loop, frames 0 and 1 again with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostSpectrum,
    ::testing::Values(
        SpectrumCase{"SilencePastTheEnd", false, {SpecOf(0), SpecOf(1), SpecOf(2), "0,0,0,0", "0,0,0,0"}},
        SpectrumCase{"LoopStartsOver", true, {SpecOf(0), SpecOf(1), SpecOf(2), SpecOf(0), SpecOf(1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// env steers the probe and args the host, so a case can let either side end the run. end is the
// reason the host logs in its frames line.
struct EndCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int renders;  // -1: at least one
  std::string end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class HostRunEnd : public e2e::HostTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HostRunEnd, EndsTheLoopAndStillQuits) {
  HostRun run = RunProbe(GetParam().args, GetParam().env);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  std::vector<EventLine> renders = Only(run.probe, {"render"});
  // How many frames fit into a time limit depends on the machine, so those cases use -1 and only
  // ask for some rendering.
  if (GetParam().renders >= 0)
    EXPECT_EQ(renders.size(), static_cast<size_t>(GetParam().renders)) << Describe(run);
  else
    EXPECT_FALSE(renders.empty()) << Describe(run);
  std::vector<EventLine> frames = Only(run.host, {"frames"});
  ASSERT_EQ(frames.size(), 1u) << Describe(run);
  EXPECT_EQ(frames[0]["end"], GetParam().end);
  // Compares the host's count with the renders the probe logged, which also checks the
  // time-limited cases, where no number is known beforehand.
  EXPECT_EQ(frames[0]["count"], std::to_string(renders.size()));
  std::vector<std::string> tail = {"quit", "detach"};
  std::vector<std::string> names = Names(run.probe);
  // Guards the end() - 2 below, which is invalid on a shorter list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), tail) << Describe(run);
}

// The limit of 1000 frames is there only to stop a run that misses its real end; a run that
// reached it would log "frames" instead. The render that returns non-zero still counts, so a
// result at 2 gives 2 renders. With zero frames nothing is drawn, yet quit and detach must still
// follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostRunEnd,
    ::testing::Values(
        EndCase{"PluginPostsQuit", {"--frames", "1000"}, {{"VIS_PROBE_QUIT_AT", "3"}}, 3, "quit-message"},
        EndCase{"PluginPostsQuitFromRenderThread",
                {"--render-thread", "--frames", "1000"},
                {{"VIS_PROBE_QUIT_AT", "3"}},
                3,
                "quit-message"},
        EndCase{
            "RenderReturnsNonZero", {"--frames", "1000"}, {{"VIS_PROBE_RESULT_AT", "2"}}, 2, "render-result"},
        EndCase{"RenderThreadRenderReturnsNonZero",
                {"--render-thread", "--frames", "1000"},
                {{"VIS_PROBE_RESULT_AT", "2"}},
                2,
                "render-result"},
        EndCase{"TimeLimit", {"--seconds", "0.3"}, {}, -1, "time"},
        EndCase{"TimeLimitRenderThread", {"--render-thread", "--seconds", "0.3"}, {}, -1, "time"},
        EndCase{"ZeroFrames", {"--frames", "0"}, {}, 0, "frames"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IdleCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class HostIdle : public e2e::HostTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(HostIdle, StopsRenderingButKeepsPumpingSoThePluginTimerRuns) {
  std::vector<std::string> args = GetParam().args;
  // The time limit is what ends this run: rendering stops after 2 frames, but the loop has to go
  // on until the second is over.
  args.insert(args.end(), {"--idle-after", "2", "--seconds", "1"});
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_EQ(Only(run.probe, {"render"}).size(), 2u) << Describe(run);
  int ticksAfterLastRender = 0;
  // The comparison adds 1 for a tick logged after the second render and 0 for an earlier one.
  // Ticks from before that would prove nothing about the idle time.
  for (const EventLine& tick : run.probeTimers) ticksAfterLastRender += tick["renders"] == "2";
  // The probe's timer ticks every 50 ms; the second of idle time leaves room for many.
  EXPECT_GE(ticksAfterLastRender, 1) << Describe(run);
  EXPECT_EQ(Only(run.host, {"frames"})[0]["end"], "time");
}

// Runs with both kinds of rendering, since the loop must keep pumping whether the renders came
// from its own thread or another.
INSTANTIATE_TEST_SUITE_P(Cases, HostIdle,
                         ::testing::Values(IdleCase{"MainThread", {}},
                                           IdleCase{"RenderThread", {"--render-thread"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// parentAtQuit is the state of the host window as the probe finds it inside Quit: "alive" or
// "gone".
struct DestroyCase {
  const char* name;
  std::vector<std::string> args;
  std::string parentAtQuit;
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class HostDestroyFirst : public e2e::HostTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(HostDestroyFirst, HostWindowAtQuit) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--frames", "2"});
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  std::vector<EventLine> quit = Only(run.probe, {"quit"});
  // Quit must be called exactly once even when the host window has been destroyed before it; the
  // fatal check also covers the index below.
  ASSERT_EQ(quit.size(), 1u) << Describe(run);
  EXPECT_EQ(quit[0]["parent"], GetParam().parentAtQuit);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostDestroyFirst,
                         ::testing::Values(DestroyCase{"Default", {}, "alive"},
                                           DestroyCase{"DestroyHostFirst", {"--destroy-host-first"}, "gone"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
