// The two records a visualisation plug-in shares with its host, laid out as the 32-bit
// plug-in ABI has them. The host only reads the header and fills its part of the module.
#pragma once

#include <windows.h>

#include <cstddef>

namespace vishost {

constexpr int kSpectrumValues = 576;
constexpr int kChannels = 2;

struct VisModule {
  char* description;
  HWND hwndParent;
  HINSTANCE hDllInstance;
  int sRate;
  int nCh;
  int latencyMs;
  int delayMs;
  int spectrumNch;
  int waveformNch;
  unsigned char spectrumData[kChannels][kSpectrumValues];
  unsigned char waveformData[kChannels][kSpectrumValues];
  void(__cdecl* Config)(VisModule* module);
  int(__cdecl* Init)(VisModule* module);
  int(__cdecl* Render)(VisModule* module);
  void(__cdecl* Quit)(VisModule* module);
  void* userData;
};

struct VisHeader {
  int version;
  char* description;
  VisModule*(__cdecl* getModule)(int index);
};

using GetHeaderFunction = VisHeader*(__cdecl*)();

constexpr const char* kHeaderExport = "winampVisGetHeader";

// The host is a 32-bit program; these are the offsets every plug-in was built against.
static_assert(sizeof(void*) == 4, "vishost must be built for 32-bit Windows");
static_assert(offsetof(VisModule, spectrumData) == 36);
static_assert(offsetof(VisModule, waveformData) == 1188);
static_assert(offsetof(VisModule, Config) == 2340);
static_assert(offsetof(VisModule, userData) == 2356);
static_assert(sizeof(VisModule) == 2360);
static_assert(sizeof(VisHeader) == 12);

}  // namespace vishost
