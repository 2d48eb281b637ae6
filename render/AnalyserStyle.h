// Values of the settings that choose how the analyser looks.
#pragma once

#include <cstdint>

namespace selv {

// Settings::Analyser
constexpr uint8_t kLayout3D = 0;
constexpr uint8_t kLayoutOriginal = 1;

// Settings::AnalyserBar
constexpr uint8_t kStyleSmooth = 0;
constexpr uint8_t kStyleLed = 1;
constexpr uint8_t kStyleWireframe = 2;
constexpr uint8_t kStyleSkin = 3;

// Settings::PeakBar: None, then "Fallen" / "Star Wars" in the 3D layout and
// "Faded" / "Fallen" in the Original layout.
constexpr uint8_t kPeaksNone = 0;
constexpr uint8_t kPeaksFirstMode = 1;
constexpr uint8_t kPeaksSecondMode = 2;

}  // namespace selv
