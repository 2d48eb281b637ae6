// The dialog's state as scripted runs write it down: one JSON text with
// every control, and the palette preview as an 8-bit indexed PNG. Both
// platforms fill the same record and format it here, so their dumps can be
// compared byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/Controls.h"
#include "platform/Platform.h"

namespace selv {

class ConfigDialog;

struct ControlSnapshot {
  std::string name;
  ControlKind kind = ControlKind::Label;
  bool visible = false;  // showing: visible on a visible parent
  std::string caption;   // line breaks as "\n"
  // List boxes.
  std::vector<std::string> items;
  std::vector<size_t> selected;
  int32_t itemIndex = -1;
  // Spin edits.
  std::string text;
  // Swatches and the mixed-colour box.
  Rgb colour;
  // The slider.
  int32_t position = 0;
  // Labels: the face name of the font.
  std::string face;
  // Glow buttons.
  bool hover = false;
  bool pressed = false;
};

struct DialogSnapshot {
  bool showing = false;
  std::vector<ControlSnapshot> controls;
  // Targets handed to the shell so far, in order.
  std::vector<std::string> shellRequests;
};

// The record as the model holds it.
DialogSnapshot SnapshotOf(const ConfigDialog& dialog);

// The JSON text: keys in a fixed order, one control a line.
std::string DialogJson(const DialogSnapshot& snapshot);

// "#rrggbb".
std::string HexColour(Rgb colour);

// The picture as an 8-bit indexed PNG: its colour table as the palette, its
// bytes as the indexes.
std::vector<uint8_t> IndexedPngBytes(const Picture8& picture);

}  // namespace selv
