// The cost of one frame in the shipped DLL, run as a host runs it: every
// Render call timed with the performance counter, each followed by a batch
// of copies of the 31,900-byte frame timed the same way in the same
// process, for every layout, style, background and effect, with the peak
// modes and True-Text. Prints per combination the median and the 99th
// percentile of the frame's time as a ratio to the median copy, then the
// worst and the median combination, and what the presentation costs by
// itself: the picture expanded to 32-bit pixels and the system's copy of
// it into the window.
//
// The frame's own cost ends at the window's picture. The system's copy of
// that picture onto the screen (BitBlt or StretchBlt into the window, under
// Wine a trip to the X server) is timed apart: the DLL's import entries for
// those two functions are pointed at timing wrappers, and their time is
// reported beside the frame's, not in it.
//
//   selv_dll_bench.exe [DLL] [--frames N] [--only TEXT]
//
// --only keeps the combinations whose name holds TEXT (a profiler's run).
// The DLL (default vis_kavex3.dll beside this program) is copied into a
// folder of its own under the temporary folder, where its settings file
// is written before each run, beside one skin for the Skin style (without
// one the style falls back to Smooth).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PixelExpand.h"
#include "tests/e2e/BmpFile.h"
#include "tools/vishost/VisRecords.h"

namespace {

constexpr int kFrameBytes = 275 * 116;
constexpr int kCopiesPerSample = 16;
constexpr int kSettleFrames = 30;

const char* const kLongCaption =
    "1. The Extraordinarily Long-Named Orchestra of Everything - A Song Whose Title Never "
    "Seems to End, Part Two (Extended Remix) - Winamp";

double Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart);
}

// Time spent in the system's copies into a window since the last look.
double systemCopyTicks = 0;
decltype(&BitBlt) realBitBlt = nullptr;
decltype(&StretchBlt) realStretchBlt = nullptr;

BOOL WINAPI TimedBitBlt(HDC to, int x, int y, int w, int h, HDC from, int x1, int y1, DWORD rop) {
  const double start = Ticks();
  const BOOL done = realBitBlt(to, x, y, w, h, from, x1, y1, rop);
  systemCopyTicks += Ticks() - start;
  return done;
}

BOOL WINAPI TimedStretchBlt(HDC to, int x, int y, int w, int h, HDC from, int x1, int y1, int w1, int h1,
                            DWORD rop) {
  const double start = Ticks();
  const BOOL done = realStretchBlt(to, x, y, w, h, from, x1, y1, w1, h1, rop);
  systemCopyTicks += Ticks() - start;
  return done;
}

// Points the module's import entries that hold `real` at `wrapper`; how
// many there were.
int RedirectImport(HMODULE module, void* real, void* wrapper) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return 0;
  int redirected = 0;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); entry->u1.Function != 0;
         ++entry) {
      if (reinterpret_cast<void*>(entry->u1.Function) != real) continue;
      DWORD old = 0;
      if (!VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), PAGE_READWRITE, &old)) continue;
      entry->u1.Function = reinterpret_cast<decltype(entry->u1.Function)>(wrapper);
      VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), old, &old);
      ++redirected;
    }
  }
  return redirected;
}

uint8_t copyFrom[kFrameBytes];
uint8_t copyTo[kFrameBytes];

// Time of one copy of the frame, from a batch of them.
double CopyTime() {
  const double start = Ticks();
  for (int i = 0; i < kCopiesPerSample; ++i) {
    copyFrom[i] = static_cast<uint8_t>(copyTo[kFrameBytes - 1 - i] + 1);
    std::memcpy(copyTo, copyFrom, sizeof copyTo);
  }
  return (Ticks() - start) / kCopiesPerSample;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcA(window, message, w, l);
}

struct Combination {
  std::string name;
  std::vector<std::pair<const char*, std::string>> settings;
  // Shown at double size: four times the picture to present, so reported on
  // its own line and not among the frames the worst and median are taken of.
  bool doubleSize = false;
};

struct Result {
  std::string name;
  // The frame up to the window's picture.
  double median;
  double p99;
  // The system's copy into the window, and the whole Render call.
  double systemCopy;
  double whole;
};

}  // namespace

int main(int argc, char** argv) {
  std::string dll;
  int frames = 300;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(10, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      dll = argv[i];
    }
  }
  char path[MAX_PATH];
  if (dll.empty()) {
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    dll = path;
    dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "vis_kavex3.dll";
  }
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "selv-dll-bench\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = folder + "vis_kavex3.dll";
  const std::string ini = folder + "plugin.ini";
  if (!CopyFileA(dll.c_str(), copy.c_str(), FALSE)) {
    std::fprintf(stderr, "selv_dll_bench: cannot copy %s\n", dll.c_str());
    return 1;
  }
  e2e::InstallSkin(folder);
  HMODULE library = LoadLibraryA(copy.c_str());
  if (library == nullptr) {
    std::fprintf(stderr, "selv_dll_bench: cannot load %s\n", copy.c_str());
    return 1;
  }
  HMODULE gdi = GetModuleHandleA("gdi32.dll");
  realBitBlt = reinterpret_cast<decltype(&BitBlt)>(reinterpret_cast<void*>(GetProcAddress(gdi, "BitBlt")));
  realStretchBlt =
      reinterpret_cast<decltype(&StretchBlt)>(reinterpret_cast<void*>(GetProcAddress(gdi, "StretchBlt")));
  if (realBitBlt == nullptr || realStretchBlt == nullptr ||
      RedirectImport(library, reinterpret_cast<void*>(realBitBlt), reinterpret_cast<void*>(TimedBitBlt)) ==
          0) {
    std::fprintf(stderr, "selv_dll_bench: cannot time the system's copies of %s\n", copy.c_str());
    return 1;
  }
  RedirectImport(library, reinterpret_cast<void*>(realStretchBlt), reinterpret_cast<void*>(TimedStretchBlt));
  auto getHeader = reinterpret_cast<vishost::GetHeaderFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, vishost::kHeaderExport)));
  vishost::VisModule* module = getHeader != nullptr ? getHeader()->getModule(0) : nullptr;
  if (module == nullptr) {
    std::fprintf(stderr, "selv_dll_bench: %s exports no module\n", copy.c_str());
    return 1;
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "SelvDllBenchHost";
  RegisterClassA(&windowClass);
  HWND host = CreateWindowA("SelvDllBenchHost", kLongCaption, WS_OVERLAPPEDWINDOW, 100, 100, 275, 116,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(host, SW_SHOWNOACTIVATE);

  const char* const layouts[] = {"3D", "Original"};
  const char* const styles[] = {"Smooth", "LED", "Wireframe", "Skin"};
  const char* const backgrounds[] = {"Flat", "Shaded", "Dotted"};
  const char* const effects[] = {"plain", "blur", "slinky", "flip"};
  std::vector<Combination> combinations;
  for (int a = 0; a < 2; ++a) {
    for (int bar = 0; bar < 4; ++bar) {
      for (int bg = 0; bg < 3; ++bg) {
        for (int e = 0; e < 4; ++e) {
          for (int extra = 0; extra < 3; ++extra) {
            // Peak mode 1, peak mode 2, and peak mode 2 with True-Text.
            Combination c;
            c.name = std::string(layouts[a]) + " " + styles[bar] + " " + backgrounds[bg] + " " + effects[e] +
                     (extra == 0   ? ", peaks 1"
                      : extra == 1 ? ", peaks 2"
                                   : ", True-Text, peaks 2");
            c.settings = {{"Analyser", std::to_string(a)},
                          {"AnalyserBar", std::to_string(bar)},
                          {"AnalyserBackground", std::to_string(bg)},
                          {"Blur", e == 1 ? "1" : "0"},
                          {"Slinky", e == 2 ? "1" : "0"},
                          {"TopToBottom", e == 3 ? "1" : "0"},
                          {"PeakBar", extra == 0 ? "1" : "2"},
                          {"TrueText", extra == 2 ? "1" : "0"},
                          {"Matrix", "1"},
                          {"Snapper", "0"}};
            combinations.push_back(c);
          }
        }
      }
    }
  }

  // Both layouts at double size.
  for (int a = 0; a < 2; ++a) {
    Combination c;
    c.name = std::string(layouts[a]) + " Smooth Flat plain, peaks 2, double size";
    c.settings = {{"Analyser", std::to_string(a)},
                  {"PeakBar", "2"},
                  {"DoubleSize", "1"},
                  {"Matrix", "1"},
                  {"Snapper", "0"}};
    c.doubleSize = true;
    combinations.push_back(c);
  }

  // The presentation's part of every frame, timed the same way: the
  // 8-bit picture expanded into 32-bit pixels (the DLL's own loop) and the
  // system's copy of those into the window through the window's own
  // device context, as the DLL's window does.
  double expandMedian = 0;
  double blitMedian = 0;
  {
    WNDCLASSA ownDcClass = windowClass;
    ownDcClass.style = CS_OWNDC;
    ownDcClass.lpszClassName = "SelvDllBenchPicture";
    RegisterClassA(&ownDcClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "SelvDllBenchPicture", "", WS_POPUP | WS_VISIBLE, 400,
                                  100, 275, 116, nullptr, nullptr, windowClass.hInstance, nullptr);
    HDC windowDc = GetDC(window);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 275;
    header.biHeight = -116;
    header.biPlanes = 1;
    header.biBitCount = 32;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP dib =
        CreateDIBSection(memory, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    std::vector<uint8_t> indices(276 * 116);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 | 128;
    std::vector<double> expands, blits, copies;
    for (int k = 0; k < kSettleFrames + frames; ++k) {
      Pump();
      std::memset(indices.data(), k & 0xFF, indices.size());
      const double start = Ticks();
      for (int y = 0; y < 116; ++y)
        selv::ExpandRow(indices.data() + y * 276, 275, colours, static_cast<uint32_t*>(bits) + y * 275);
      const double expanded = Ticks();
      BitBlt(windowDc, 0, 0, 275, 116, memory, 0, 0, SRCCOPY);
      const double end = Ticks();
      const double copyTime = CopyTime();
      if (k >= kSettleFrames) {
        expands.push_back(expanded - start);
        blits.push_back(end - expanded);
        copies.push_back(copyTime);
      }
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    DestroyWindow(window);
    UnregisterClassA("SelvDllBenchPicture", windowClass.hInstance);
    expandMedian = Percentile(expands, 0.5) / Percentile(copies, 0.5);
    blitMedian = Percentile(blits, 0.5) / Percentile(copies, 0.5);
  }

  std::vector<Result> results, doubled;
  std::printf(
      "| combination | frame to the window's picture, ratio to one frame copy (median) | 99th percentile | "
      "the system's copy into the window (median) | whole Render call (median) |\n|---|---|---|---|---|\n");
  for (const Combination& c : combinations) {
    if (c.name.find(only) == std::string::npos) continue;
    DeleteFileA(ini.c_str());
    for (const auto& [key, value] : c.settings)
      WritePrivateProfileStringA("Selvarinth", key, value.c_str(), ini.c_str());
    module->hwndParent = host;
    module->hDllInstance = library;
    module->sRate = 44100;
    module->nCh = 2;
    if (module->Init(module) != 0) {
      std::fprintf(stderr, "selv_dll_bench: Init failed for %s\n", c.name.c_str());
      return 1;
    }
    std::vector<double> renders, systemCopies, wholes, copies;
    renders.reserve(static_cast<size_t>(frames));
    systemCopies.reserve(static_cast<size_t>(frames));
    wholes.reserve(static_cast<size_t>(frames));
    copies.reserve(static_cast<size_t>(frames));
    for (int k = 0; k < kSettleFrames + frames; ++k) {
      for (int ch = 0; ch < vishost::kChannels; ++ch) {
        for (int i = 0; i < vishost::kSpectrumValues; ++i) {
          module->spectrumData[ch][i] =
              static_cast<unsigned char>((i * (ch ? 53 : 37) + (k % 16) * (ch ? 17 : 91)) % 256);
        }
      }
      Pump();
      systemCopyTicks = 0;
      const double start = Ticks();
      module->Render(module);
      const double whole = Ticks() - start;
      const double systemCopy = systemCopyTicks;
      const double copyTime = CopyTime();
      if (k >= kSettleFrames) {
        renders.push_back(whole - systemCopy);
        systemCopies.push_back(systemCopy);
        wholes.push_back(whole);
        copies.push_back(copyTime);
      }
    }
    module->Quit(module);
    Pump();
    const double copyMedian = Percentile(copies, 0.5);
    const Result r{c.name, Percentile(renders, 0.5) / copyMedian, Percentile(renders, 0.99) / copyMedian,
                   Percentile(systemCopies, 0.5) / copyMedian, Percentile(wholes, 0.5) / copyMedian};
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", r.name.c_str(), r.median, r.p99, r.systemCopy,
                r.whole);
    std::fflush(stdout);
    (c.doubleSize ? doubled : results).push_back(r);
  }
  DestroyWindow(host);
  if (results.empty() && doubled.empty()) {
    std::fprintf(stderr, "selv_dll_bench: no combination holds \"%s\"\n", only.c_str());
    return 1;
  }
  if (!results.empty()) {
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.median > b.median; });
    std::printf("\nDLL worst frames (ratio to one frame copy):\n");
    for (size_t i = 0; i < std::min<size_t>(results.size(), 10); ++i) {
      std::printf("  %5.1f  %s\n", results[i].median, results[i].name.c_str());
    }
    // The Skin style under Blur, where every lit pixel of the skin fades
    // each frame and nearly the whole picture is expanded anew.
    std::printf("Skin with Blur (ratio to one frame copy):\n");
    for (const Result& r : results) {
      if (r.name.find("Skin") != std::string::npos && r.name.find(" blur") != std::string::npos)
        std::printf("  %5.1f  %s\n", r.median, r.name.c_str());
    }
    std::printf("DLL worst frame: %.1f copies (%s); median frame: %.1f copies; %zu combinations\n",
                results.front().median, results.front().name.c_str(), results[results.size() / 2].median,
                results.size());
    std::vector<double> wholes;
    for (const Result& r : results) wholes.push_back(r.whole);
    std::printf("with the system's copy into the window: worst %.1f copies, median %.1f copies\n",
                Percentile(wholes, 1.0), Percentile(wholes, 0.5));
  }
  std::printf(
      "of which the picture expanded to 32-bit pixels: %.1f copies, and put into the window (BitBlt): %.1f "
      "copies\n",
      expandMedian, blitMedian);
  for (const Result& r : doubled) {
    std::printf("at double size: %.1f copies, with the system's copy into the window %.1f (%s)\n", r.median,
                r.whole, r.name.c_str());
  }
  return 0;
}
