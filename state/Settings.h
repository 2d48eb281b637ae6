// The options that survive from one run to the next, section [Selvarinth] of
// "plugin.ini": the record every subsystem reads (the settings file itself is
// the plug-in's, in state/SettingsFile).
#pragma once

#include <cstdint>

namespace selv {

struct Settings {
  uint8_t PalettePreset = 9;  // key "Selvarinth"
  int32_t Font = 0;
  int32_t Skin = 0;
  int32_t yTextOffset = 0;
  uint8_t Divisor = 0;
  uint8_t TextColorIndex = 64;
  uint8_t AnalyserBar = 0;         // 0 Smooth, 1 LED, 2 Wireframe, 3 Skin
  uint8_t PeakBar = 2;             // 0 None, 1 Fallen, 2 Star Wars
  uint8_t DockSide = 0;            // key "Snapper": 0 free, 1 left, 2 above, 3 right, 4 below
  uint8_t AnalyserBackground = 0;  // 0 Flat, 1 Shaded, 2 Dotted
  uint8_t BasePos = 1;             // 0 Hi - Med - Lo, 1 Interleaved, 2 Low - Med - Hi
  uint8_t Analyser = 0;            // 0 the 3D layout, 1 Original
  bool Matrix = true;
  bool Slinky = false;
  bool DoubleSize = false;
  bool Blur = false;
  bool CapsOnly = false;
  bool OnTop = false;
  bool TopToBottom = false;
  bool TrueText = false;
  int32_t Loudness = 120;
  int32_t x_pos = 100;
  int32_t y_pos = 100;
};

inline constexpr const char* kSettingsSection = "Selvarinth";

}  // namespace selv
