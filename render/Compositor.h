// The start of every frame: slides the overlay strip, regenerates the
// palette and rebuilds the background on request, draws the border and lays
// the background (or the fading trail) into the frame buffer.
#pragma once

#include <cstdint>

#include "palette/Palette.h"
#include "platform/Platform.h"
#include "render/FrameBuffers.h"
#include "render/ShadeTables.h"
#include "state/BandTable.h"
#include "state/RunFlags.h"
#include "state/Settings.h"

namespace selv {

struct CompositorContext {
  FrameBuffers& buffers;
  // Rebuilt with the palette.
  ShadeTables& shades;
  // The Shaded background draws the analyser at full level.
  BandTable& bands;
  // The strip's slide and the requests, consumed.
  RunFlags& flags;
  const Settings& settings;
  PaletteState& palette;
  // Reads the palette presets.
  Platform& platform;
  // Takes a new palette; null before the run has one.
  Picture8* displayBitmap;
  // The Skin style's pictures; null: none.
  const Picture8* skin;
  const Picture8* backSkin;
  // Where the requested palette's preset is read from.
  PresetFiles presets;
};

// Composes the frame's start. True once the strip has shut at the end of
// the exit animation: the visualisation then ends.
bool ComposeFrame(const CompositorContext& context);

// The dotted background pattern, drawn into the background buffer; its dots
// are single pixels in the Wireframe style and 2 x 2 blocks otherwise.
void DrawDottedPattern(FrameBuffers& buffers, bool wireframe);

// The window's two-pixel border in the background buffer; its brightness
// follows the strip's height.
void DrawBorder(FrameBuffers& buffers, int32_t stripHeight);

// The trail rule: bright pixels fade by 7 per frame along their ramp, the
// rest take the background's value. The banner box is left to the banner.
void ApplyTrail(FrameBuffers& buffers);

}  // namespace selv
