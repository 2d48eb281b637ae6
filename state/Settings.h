// The options that survive from one run to the next, section [Selvarinth] of
// "plugin.ini": the record every subsystem reads (the settings file itself is
// the plug-in's, in state/SettingsFile).
#pragma once

#include <cstdint>

namespace selv {

// The values of the settings that choose among a few looks, as stored in
// "plugin.ini". A value read from the file is one of these (a value the
// file holds that is none of them is read as the first).

// Settings::Analyser: the 3D box of lit steps, or the flat "Original" bars.
enum AnalyserLayout : uint8_t { kLayout3D = 0, kLayoutOriginal = 1 };
// Settings::AnalyserBar.
enum BarStyle : uint8_t { kStyleSmooth = 0, kStyleLed = 1, kStyleWireframe = 2, kStyleSkin = 3 };
// Settings::PeakBar: none, then "Fallen" / "Star Wars" in the 3D layout and
// "Faded" / "Fallen" in the Original layout.
enum PeakMode : uint8_t { kPeaksNone = 0, kPeaksFirstMode = 1, kPeaksSecondMode = 2 };
// Settings::DockSide (key "Snapper"): the side of the host's window the
// display window sticks to.
enum DockEdge : uint8_t { kDockFree = 0, kDockLeft = 1, kDockAbove = 2, kDockRight = 3, kDockBelow = 4 };
// Settings::AnalyserBackground.
enum Background : uint8_t { kBackgroundFlat = 0, kBackgroundShaded = 1, kBackgroundDotted = 2 };
// Settings::BasePos, the menu's frequency position: "Lower" (the bands high,
// middle, low), "Side" (interleaved), "Upper" (low, middle, high).
enum FrequencyPosition : uint8_t { kFrequenciesLower = 0, kFrequenciesSide = 1, kFrequenciesUpper = 2 };

struct Settings {
  uint8_t PalettePreset = 9;  // key "Selvarinth"
  int32_t Font = 0;
  int32_t Skin = 0;
  int32_t TextOffsetY = 0;
  uint8_t Divisor = 0;
  uint8_t TextColorIndex = 64;
  BarStyle AnalyserBar = kStyleSmooth;
  PeakMode PeakBar = kPeaksSecondMode;
  DockEdge DockSide = kDockFree;  // key "Snapper"
  Background AnalyserBackground = kBackgroundFlat;
  FrequencyPosition BasePos = kFrequenciesSide;
  AnalyserLayout Analyser = kLayout3D;
  bool Matrix = true;
  bool Slinky = false;
  bool DoubleSize = false;
  bool Blur = false;
  bool CapsOnly = false;
  bool OnTop = false;
  bool TopToBottom = false;
  bool TrueText = false;
  int32_t Loudness = 120;
  int32_t PositionX = 100;
  int32_t PositionY = 100;
};

inline constexpr const char* kSettingsSection = "Selvarinth";

}  // namespace selv
