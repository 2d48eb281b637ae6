// Memory across loads: the real plug-in loaded, run and unloaded again and again in one process
// beside a plug-in that does nothing, which shows what the system itself keeps per cycle.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PluginRun.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// Heap bytes in use and committed private bytes after each cycle's FreeLibrary.
struct Series {
  std::vector<int64_t> heap;
  std::vector<int64_t> committed;
};

Series AfterUnload(const HostRun& run) {
  Series series;
  for (const EventLine& line : Only(run.host, {"memory"})) {
    if (line["at"] != "unloaded") continue;
    series.heap.push_back(std::stoll(line["heap"]));
    series.committed.push_back(std::stoll(line["committed"]));
  }
  return series;
}

std::string Show(const std::vector<int64_t>& values) {
  std::string text;
  for (int64_t v : values) text += std::to_string(v) + " ";
  return text;
}

class PluginMemory : public e2e::PluginTest {};

TEST_F(PluginMemory, LoadingRunningAndUnloadingKeepsNoMoreThanTheSystemDoes) {
  constexpr int kCycles = 12;
  // The first cycles fill the system's caches (fonts, classes, the settings file).
  constexpr int kWarmUp = 3;
  const std::vector<std::string> args = {"--reload", std::to_string(kCycles), "--frames", "5",
                                         "--log-memory"};
  HostRun ours = RunPlugin(args);
  ASSERT_EQ(ours.process.exitCode, 0) << Describe(ours);
  std::vector<std::string> noopArgs = args;
  noopArgs.insert(noopArgs.end(),
                  {"--log", e2e::WinPath(Path("noop.log")), e2e::WinPath(e2e::Win32Dir() / "vis_noop.dll")});
  HostRun noop;
  noop.process = e2e::RunVishost(noopArgs, {}, Path(""));
  noop.host = e2e::ReadEventLines(Path("noop.log"));
  ASSERT_EQ(noop.process.exitCode, 0) << Describe(noop);

  const Series a = AfterUnload(ours);
  const Series b = AfterUnload(noop);
  ASSERT_EQ(a.heap.size(), static_cast<size_t>(kCycles)) << Describe(ours);
  ASSERT_EQ(b.heap.size(), static_cast<size_t>(kCycles)) << Describe(noop);
  const int64_t cycles = kCycles - kWarmUp;
  const int64_t heapPerCycle = (a.heap.back() - a.heap[kWarmUp - 1]) / cycles;
  const int64_t noopHeapPerCycle = (b.heap.back() - b.heap[kWarmUp - 1]) / cycles;
  // A picture, a buffer of a frame, the font list or the C++ runtime's exception pool left behind
  // per cycle is many kilobytes; the thread library linked into the DLL keeps a few hundred bytes
  // of its own per load.
  EXPECT_LT(heapPerCycle, noopHeapPerCycle + 1024)
      << "heap in use after each unload, ours: " << Show(a.heap) << "\nthe no-op plug-in's: " << Show(b.heap);
  // Pictures live outside the heaps; the heap itself grows in steps of 64 KB.
  EXPECT_LE(a.committed.back() - a.committed[kWarmUp - 1],
            b.committed.back() - b.committed[kWarmUp - 1] + 65536)
      << "committed private bytes after each unload, ours: " << Show(a.committed)
      << "\nthe no-op plug-in's: " << Show(b.committed);
}

}  // namespace
