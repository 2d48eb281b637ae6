// The two records of the host's visualisation plug-in interface (header
// version 0x101), laid out field for field as a 32-bit host expects them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selv {

struct winampVisModule;

using VisConfigFn = void (*)(winampVisModule*);
using VisInitFn = int (*)(winampVisModule*);
using VisRenderFn = int (*)(winampVisModule*);
using VisQuitFn = void (*)(winampVisModule*);

struct winampVisModule {
  const char* description;
  void* hwndParent;
  void* hDllInstance;
  int32_t sRate;
  int32_t nCh;
  int32_t latencyMs;
  int32_t delayMs;
  int32_t spectrumNch;
  int32_t waveformNch;
  uint8_t spectrumData[2][576];
  uint8_t waveformData[2][576];
  VisConfigFn Config;
  VisInitFn Init;
  VisRenderFn Render;
  VisQuitFn Quit;
  void* userData;
};

struct winampVisHeader {
  int32_t version;
  const char* description;
  winampVisModule* (*getModule)(int32_t);
};

constexpr int32_t kVisHeaderVersion = 0x101;

}  // namespace selv
