// Requests and states passed between the parts of a run, one byte each.
#pragma once

#include <cstdint>

namespace selv {

constexpr int32_t kStripFullHeight = 14;
constexpr int32_t kStripShut = 2;

struct RunFlags {
  bool Closing = false;
  bool ExitRequested = false;
  bool HostIdle = false;
  bool SkipTimerFrame = false;
  bool RefreshRequested = false;
  bool PaletteRequested = false;
  bool SizeChanged = false;
  bool StripRequested = false;
  bool StripPressed = false;
  bool BannerFontChanged = false;
  bool ShadeRequest = false;
  bool ShadingPass = false;
  uint8_t StripHit = 0;
  int32_t StripHeight = kStripShut;
};

}  // namespace selv
