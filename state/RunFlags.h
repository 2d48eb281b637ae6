// Requests and states passed between the parts of a run, one byte each.
#pragma once

#include <cstdint>

namespace selv {

constexpr int32_t kStripFullHeight = 14;
constexpr int32_t kStripShut = 2;

// What StripHit reports for a point of the window: a strip button, the
// strip's drag area, the rest of the window, or outside it.
enum StripCode : uint8_t {
  kStripNowhere = 0,
  AboutButton = 1,
  kStripDrag = 2,
  CloseButton = 3,
  PrevPresetButton = 4,
  DivisorButton = 5,
  NextPresetButton = 6,
  OnTopButton = 7,
  kStripElsewhere = 8,
};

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
