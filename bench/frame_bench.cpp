// The cost of one frame for every layout, style, background and effect, as a
// ratio to one copy of the 31,900-byte frame measured in the same run; the
// cost of a background rebuild; and the heap allocations a frame makes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "plugin/FrameDriver.h"
#include "plugin/PluginState.h"
#include "plugin/Run.h"
#include "render/Compositor.h"

namespace selv::bench {
namespace {

NativeHandle const kHost = reinterpret_cast<NativeHandle>(0x10);

// A plug-in on the headless platform, started with the given options and a
// spectrum that moves every band.
struct Bench {
  Bench(uint8_t analyser, uint8_t bar, uint8_t background, int effect) {
    dir = std::filesystem::temp_directory_path() / "selv-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "plugin.ini");
    platform.SetPluginDir(dir);
    platform.SetProfileDir(dir);
    platform.HostWindow(kHost).rect = Rect{100, 100, 375, 216};
    platform.HostWindow(kHost).caption = "1. Artist - Song - Winamp";
    module.hwndParent = kHost;
    module.delayMs = 30;
    module.nCh = 2;
    state = std::make_unique<PluginState>(platform, module);
    StartRun(*state);
    Settings& s = state->settings;
    s.Analyser = analyser;
    s.AnalyserBar = bar;
    s.AnalyserBackground = background;
    s.Blur = effect == 1;
    s.Slinky = effect == 2;
    s.TopToBottom = effect == 3;
    state->flags.RefreshRequested = true;
    for (int k = 0; k < 16; ++k) {
      for (int i = 0; i < 576; ++i) {
        spectra[k][0][i] = static_cast<uint8_t>((i * 37 + k * 91) % 256);
        spectra[k][1][i] = static_cast<uint8_t>((i * 53 + k * 17) % 256);
      }
    }
    for (int k = 0; k < 20; ++k) Frame(k);  // settle: palette, background, first present
  }
  void Frame(int k) {
    std::memcpy(state->input.spectrum, spectra[k % 16], sizeof(state->input.spectrum));
    state->input.nCh = 2;
    Render(*state);
  }
  std::filesystem::path dir;
  headless::HeadlessPlatform platform;
  winampVisModule module{};
  std::unique_ptr<PluginState> state;
  uint8_t spectra[16][2][576];
};

void CopyFrame(benchmark::State& s) {
  static uint8_t from[31900], to[31900];
  for (auto _ : s) {
    std::memcpy(to, from, sizeof(to));
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
}

void OneFrame(benchmark::State& s, uint8_t analyser, uint8_t bar, uint8_t background, int effect) {
  Bench b(analyser, bar, background, effect);
  int k = 0;
  const uint64_t before = AllocationCount();
  for (auto _ : s) b.Frame(k++);
  s.counters["allocs/frame"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(k);
}

void BackgroundRebuild(benchmark::State& s, uint8_t analyser, uint8_t bar, uint8_t background) {
  Bench b(analyser, bar, background, 0);
  for (auto _ : s) {
    b.state->flags.RefreshRequested = true;
    ComposeFrame(*b.state);
  }
}

const char* const kLayouts[] = {"3D", "Original"};
const char* const kStyles[] = {"Smooth", "LED", "Wireframe", "Skin"};
const char* const kBackgrounds[] = {"Flat", "Shaded", "Dotted"};
const char* const kEffects[] = {"plain", "blur", "slinky", "flip"};

void Register() {
  benchmark::RegisterBenchmark("copy of one frame (reference)", CopyFrame);
  for (uint8_t a = 0; a < 2; ++a) {
    for (uint8_t bar = 0; bar < 4; ++bar) {
      for (uint8_t bg = 0; bg < 3; ++bg) {
        for (int e = 0; e < 4; ++e) {
          const std::string name = std::string("frame ") + kLayouts[a] + " " + kStyles[bar] + " " +
                                   kBackgrounds[bg] + " " + kEffects[e];
          benchmark::RegisterBenchmark(name.c_str(), OneFrame, a, bar, bg, e);
        }
      }
    }
  }
  for (uint8_t a = 0; a < 2; ++a) {
    for (uint8_t bar = 0; bar < 3; ++bar) {
      const std::string name =
          std::string("background rebuild ") + kLayouts[a] + " " + kStyles[bar] + " Shaded";
      benchmark::RegisterBenchmark(name.c_str(), BackgroundRebuild, a, bar, uint8_t{1});
    }
  }
  benchmark::RegisterBenchmark("background rebuild 3D Smooth Dotted", BackgroundRebuild, uint8_t{0},
                               uint8_t{0}, uint8_t{2});
}

// Prints the usual report, then a table of each benchmark's time as a ratio
// to the reference copy of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      rows_.push_back(Row{r.benchmark_name(), r.GetAdjustedRealTime(),
                          r.counters.count("allocs/frame") ? r.counters.at("allocs/frame").value : -1.0});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double reference = 0;
    for (const Row& r : rows_) {
      if (r.name.find("reference") != std::string::npos) reference = r.nanoseconds;
    }
    if (reference <= 0) return;
    std::printf(
        "\n| benchmark | ns | ratio to one frame copy | heap allocations per frame |\n|---|---|---|---|\n");
    for (const Row& r : rows_) {
      std::printf("| %s | %.0f | %.1f | %s |\n", r.name.c_str(), r.nanoseconds, r.nanoseconds / reference,
                  r.allocations < 0 ? "" : std::to_string(static_cast<int>(r.allocations + 0.5)).c_str());
    }
  }

 private:
  struct Row {
    std::string name;
    double nanoseconds;
    double allocations;
  };
  std::vector<Row> rows_;
};

}  // namespace
}  // namespace selv::bench

int main(int argc, char** argv) {
  selv::bench::Register();
  benchmark::Initialize(&argc, argv);
  selv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
