// The cost of one whole frame (compose, analyse, draw, banner, strip, FPS
// stamp, copy to the window's picture) for every layout, style, background
// and effect, with the options users turn on besides (peak modes, True-Text
// with a long title, the strip open or sliding, the FPS stamp), as a ratio
// to one copy of the 31,900-byte frame; the cost of a background rebuild;
// and the heap allocations a frame makes.
//
// Frames and reference copies are timed in alternating batches, so the
// machine's noise hits both alike; each benchmark's ratio is the median of
// the batch ratios. The end of the report names the worst combination.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "bench/AllocationCounter.h"
#include "platform/BlockCopy.h"
#include "plugin/Plugin.h"
#include "plugin/Run.h"
#include "pluginstate/PluginState.h"
#include "window/Menu.h"
#include "window/PluginWindow.h"

namespace selv::bench {
namespace {

NativeHandle const kHost = reinterpret_cast<NativeHandle>(0x10);

// A title far wider than the banner, so that it scrolls in either font.
constexpr const char* kLongCaption =
    "1. The Extraordinarily Long-Named Orchestra of Everything - A Song Whose Title Never "
    "Seems to End, Part Two (Extended Remix) - Winamp";

enum class StripMode { Shut, Open, Sliding };

struct Options {
  uint8_t analyser = 0;
  uint8_t bar = 0;
  uint8_t background = 0;
  int effect = 0;  // 0 plain, 1 blur, 2 slinky, 3 flip
  uint8_t peaks = 0;
  bool trueText = false;
  bool longTitle = false;
  StripMode strip = StripMode::Shut;
  bool fps = false;
};

// A plug-in on the headless platform, started with the given options and a
// spectrum that moves every band.
struct Bench {
  explicit Bench(const Options& o) : options(o) {
    dir = std::filesystem::temp_directory_path() / "selv-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "plugin.ini");
    platform.SetPluginDir(dir);
    platform.SetProfileDir(dir);
    platform.HostWindow(kHost).rect = Rect{100, 100, 375, 216};
    platform.HostWindow(kHost).caption = o.longTitle ? kLongCaption : "1. Artist - Song - Winamp";
    module.hwndParent = kHost;
    module.delayMs = 30;
    module.nCh = 2;
    plugin = std::make_unique<Plugin>(platform, module);
    state = &plugin->state;
    StartRun(*plugin);
    Settings& s = state->settings;
    s.Analyser = static_cast<AnalyserLayout>(o.analyser);
    s.AnalyserBar = static_cast<BarStyle>(o.bar);
    s.AnalyserBackground = static_cast<Background>(o.background);
    s.Blur = o.effect == 1;
    s.Slinky = o.effect == 2;
    s.TopToBottom = o.effect == 3;
    s.PeakBar = static_cast<PeakMode>(o.peaks);
    s.TrueText = o.trueText;
    s.Matrix = true;
    plugin->display->ShowFpsItem->SetChecked(o.fps);
    state->flags.StripRequested = o.strip != StripMode::Shut;
    // The pointer over a button, which lights it in the open strip.
    state->flags.StripHit = o.strip == StripMode::Shut ? uint8_t{kStripElsewhere} : uint8_t{CloseButton};
    state->flags.RefreshRequested = true;
    state->flags.PaletteRequested = true;
    for (int k = 0; k < 16; ++k) {
      for (int i = 0; i < 576; ++i) {
        spectra[k][0][i] = static_cast<uint8_t>((i * 37 + k * 91) % 256);
        spectra[k][1][i] = static_cast<uint8_t>((i * 53 + k * 17) % 256);
      }
    }
    // Settle: palette, background, strip fully open, first present.
    for (int k = 0; k < 20; ++k) Frame(k);
  }
  void Frame(int k) {
    if (options.strip == StripMode::Sliding) {
      // In and out all the time: the strip's height changes every frame.
      RunFlags& f = state->flags;
      if (f.StripHeight >= kStripFullHeight) f.StripRequested = false;
      if (f.StripHeight <= kStripShut) f.StripRequested = true;
    }
    std::memcpy(state->input.spectrum, spectra[k % 16], sizeof(state->input.spectrum));
    state->input.nCh = 2;
    platform.AdvanceClock(30);
    Render(*plugin);
  }
  Options options;
  std::filesystem::path dir;
  headless::HeadlessPlatform platform;
  winampVisModule module{};
  std::unique_ptr<Plugin> plugin;
  PluginState* state = nullptr;
  uint8_t spectra[16][2][576];
};

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 16;
constexpr int kWarmUpBatches = 32;

uint8_t copyFrom[kFrameBytes];
uint8_t copyTo[kFrameBytes];

// The reference: kBatch copies of one frame; nanoseconds taken.
double CopyBatch() {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kBatch; ++i) {
    benchmark::DoNotOptimize(copyFrom);
    std::memcpy(copyTo, copyFrom, sizeof(copyTo));
    benchmark::DoNotOptimize(copyTo);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile99(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Runs `batch` (kBatch units of work, returning its nanoseconds) against
// the reference copy in alternation; reports the time per unit and the
// median and 99th-percentile ratios.
template <typename Batch>
void Measure(benchmark::State& s, Batch batch) {
  std::vector<double> ratios;
  ratios.reserve(1 << 16);
  // Untimed batches first: caches, branch history and the clock settle.
  for (int i = 0; i < kWarmUpBatches; ++i) {
    batch();
    CopyBatch();
  }
  for (auto _ : s) {
    const double work = batch();
    const double copy = CopyBatch();
    s.SetIterationTime(work / kBatch * 1e-9);
    if (copy > 0 && ratios.size() < ratios.capacity()) ratios.push_back(work / copy);
  }
  std::vector<double> sorted = ratios;
  s.counters["ratio"] = Median(sorted);
  s.counters["p99"] = Percentile99(sorted);
}

void CopyFrame(benchmark::State& s) {
  Measure(s, [] { return CopyBatch(); });
}

// A frame copied the way the plug-in copies its frames, into a target 8
// bytes past its source modulo 4096, where the C library's own copy can be
// many times slower than the reference.
void CopyFrameNearPageAlias(benchmark::State& s) {
  static uint8_t arena[kFrameBytes + 2 * 4096 + kFrameBytes];
  const uint8_t* const from = arena;
  uint8_t* const to = arena + kFrameBytes + 4096 - kFrameBytes % 4096 + 8;
  Measure(s, [&] {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(arena);
      CopyBlock(to, from, kFrameBytes);
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  });
}

// The plug-in of the last frame benchmark, kept while the library runs the
// same benchmark again: starting one (settings, fonts) costs far more than
// measuring it.
Bench& BenchFor(const Options& o) {
  static std::unique_ptr<Bench> last;
  static const void* lastKey = nullptr;
  if (!last || lastKey != &o) {
    last.reset();
    last = std::make_unique<Bench>(o);
    lastKey = &o;
  }
  return *last;
}

void OneFrame(benchmark::State& s, const Options* o) {
  Bench& b = BenchFor(*o);
  int k = 0;
  uint64_t allocations = 0;
  Measure(s, [&] {
    const uint64_t before = AllocationCount();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) b.Frame(k++);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    allocations += AllocationCount() - before;
    return ns;
  });
  s.counters["allocs/frame"] = k > 0 ? static_cast<double>(allocations) / k : 0.0;
}

void BackgroundRebuild(benchmark::State& s, const Options* o) {
  Bench& b = BenchFor(*o);
  Measure(s, [&] {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      b.state->flags.RefreshRequested = true;
      b.plugin->display->Compose();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  });
}

const char* const kLayouts[] = {"3D", "Original"};
const char* const kStyles[] = {"Smooth", "LED", "Wireframe", "Skin"};
const char* const kBackgrounds[] = {"Flat", "Shaded", "Dotted"};
const char* const kEffects[] = {"plain", "blur", "slinky", "flip"};

// What is turned on besides the four base options, and how it is named.
struct Extras {
  const char* name;
  uint8_t peaks;
  bool trueText;
  bool longTitle;
  StripMode strip;
  bool fps;
};

constexpr Extras kExtras[] = {
    {"peaks 0", 0, false, false, StripMode::Shut, false},
    {"peaks 1", 1, false, false, StripMode::Shut, false},
    {"peaks 2", 2, false, false, StripMode::Shut, false},
    {"long title, strip open, FPS, peaks 1", 1, false, true, StripMode::Open, true},
    {"True-Text, strip open, FPS, peaks 1", 1, true, true, StripMode::Open, true},
    {"True-Text, strip open, FPS, peaks 2", 2, true, true, StripMode::Open, true},
    {"True-Text, strip sliding, FPS, peaks 2", 2, true, true, StripMode::Sliding, true},
};

// Each benchmark's options, at a fixed address for as long as the program runs.
const Options* Keep(const Options& o) {
  static std::vector<std::unique_ptr<Options>> kept;
  kept.push_back(std::make_unique<Options>(o));
  return kept.back().get();
}

// A fixed number of batches: every benchmark gets as many samples, and none
// is started again to find a count. --batches=N sets another (a profiler's
// run wants more).
int batches = 96;

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* b) {
  return b->UseManualTime()->Iterations(batches);
}

void Register() {
  Configure(benchmark::RegisterBenchmark("copy of one frame (reference)", CopyFrame));
  Configure(benchmark::RegisterBenchmark("copy of one frame, 8 bytes past its source modulo 4096",
                                         CopyFrameNearPageAlias));
  for (uint8_t a = 0; a < 2; ++a) {
    for (uint8_t bar = 0; bar < 4; ++bar) {
      for (uint8_t bg = 0; bg < 3; ++bg) {
        for (int e = 0; e < 4; ++e) {
          for (const Extras& x : kExtras) {
            const std::string name = std::string("frame ") + kLayouts[a] + " " + kStyles[bar] + " " +
                                     kBackgrounds[bg] + " " + kEffects[e] + ", " + x.name;
            const Options* o = Keep(Options{a, bar, bg, e, x.peaks, x.trueText, x.longTitle, x.strip, x.fps});
            Configure(benchmark::RegisterBenchmark(name.c_str(), OneFrame, o));
          }
        }
      }
    }
  }
  for (uint8_t a = 0; a < 2; ++a) {
    for (uint8_t bar = 0; bar < 3; ++bar) {
      const std::string name =
          std::string("background rebuild ") + kLayouts[a] + " " + kStyles[bar] + " Shaded";
      Options o;
      o.analyser = a;
      o.bar = bar;
      o.background = 1;
      Configure(benchmark::RegisterBenchmark(name.c_str(), BackgroundRebuild, Keep(o)));
    }
  }
  Options dotted;
  dotted.background = 2;
  Configure(benchmark::RegisterBenchmark("background rebuild 3D Smooth Dotted", BackgroundRebuild, Keep(dotted)));
}

// Prints the usual report, then a table of each benchmark's median and
// 99th-percentile ratios to the reference copy, and the worst and median
// frame.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto counter = [&](const char* name) {
        const auto it = r.counters.find(name);
        return it == r.counters.end() ? -1.0 : it->second.value;
      };
      // The name as registered, without the run's settings after the slash.
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find('/'));
      rows_.push_back(Row{name, r.GetAdjustedRealTime(), counter("ratio"), counter("p99"),
                          counter("allocs/frame")});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\n| benchmark | ns | ratio to one frame copy (median) | 99th percentile | heap allocations per "
        "frame |\n|---|---|---|---|---|\n");
    std::vector<const Row*> frames;
    for (const Row& r : rows_) {
      std::printf("| %s | %.0f | %.1f | %.1f | %s |\n", r.name.c_str(), r.nanoseconds, r.ratio, r.p99,
                  r.allocations < 0 ? "" : std::to_string(static_cast<int>(r.allocations + 0.5)).c_str());
      if (r.name.rfind("frame ", 0) == 0) frames.push_back(&r);
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end(), [](const Row* a, const Row* b) { return a->ratio > b->ratio; });
    std::printf("\nworst frames (ratio to one frame copy):\n");
    for (size_t i = 0; i < std::min<size_t>(frames.size(), 10); ++i) {
      std::printf("  %5.1f  %s\n", frames[i]->ratio, frames[i]->name.c_str());
    }
    std::printf("worst frame: %.1f copies (%s); median frame: %.1f copies; %zu combinations\n",
                frames.front()->ratio, frames.front()->name.c_str(), frames[frames.size() / 2]->ratio,
                frames.size());
  }

 private:
  struct Row {
    std::string name;
    double nanoseconds;
    double ratio;
    double p99;
    double allocations;
  };
  std::vector<Row> rows_;
};

}  // namespace
}  // namespace selv::bench

int main(int argc, char** argv) {
  // The bench's own option, taken out before the library reads the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--batches=", 0) == 0) {
      selv::bench::batches = std::max(1, std::atoi(argument.c_str() + 10));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  selv::bench::Register();
  benchmark::Initialize(&argc, argv);
  selv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
