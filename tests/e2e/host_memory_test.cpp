// The host's memory lines: after Init, the frames and FreeLibrary of every cycle, and every N
// frames, each with every figure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// Gets its result from one probe run of two cycles with four frames each: every memory line of the
// host's log becomes a short place name, and the whole list is compared in order, so a line that
// is absent, extra or out of turn fails.
class HostMemory : public e2e::HostTest {};

TEST_F(HostMemory, LinesAfterInitTheFramesAndFreeLibraryOfEachCycleAndEveryNFrames) {
  HostRun run = RunProbe({"--reload", "2", "--frames", "4", "--memory-every", "2"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  std::vector<std::string> where;
  for (const EventLine& line : Only(run.host, {"memory"})) {
    where.push_back(line.Has("frame") ? "frame " + line["frame"] : line["cycle"] + " " + line["at"]);
    // std::stoull throws when the text does not begin with a number, so an empty figure fails with
    // its key and raw line.
    for (const char* key :
         {"private", "committed", "heap", "heap-blocks", "working-set", "handles", "gdi", "user"})
      EXPECT_NO_THROW(std::stoull(line[key])) << key << " in " << line.raw;
    EXPECT_GT(std::stoull(line["committed"]), 0u) << line.raw;
    EXPECT_GT(std::stoull(line["heap"]), 0u) << line.raw;
  }
  // Frame numbers start again in the second cycle.
  const std::vector<std::string> expected = {"1 init", "frame 2", "frame 4", "1 frames", "1 unloaded",
                                             "2 init", "frame 2", "frame 4", "2 frames", "2 unloaded"};
  EXPECT_EQ(where, expected) << Describe(run);
}

}  // namespace
