// Draws the band table as the analyser, once per frame, in the layout the
// settings choose; on the compositor's request it first paints the analyser
// at full level, dimmed, into the background buffer.
#pragma once

#include "state/BandTable.h"
#include "state/RunFlags.h"
#include "state/Settings.h"
#include "render/FrameBuffers.h"
#include "render/Primitives.h"

namespace selv {

struct AnalyserContext {
  FrameBuffers& buffers;
  const ShadeTables& shades;
  BandTable& bands;
  RunFlags& flags;
  const Settings& settings;

  BlockContext Blocks() const { return {buffers, shades, settings, flags}; }
};

// Consumes ShadeRequest: runs the shading pass (background buffer, every
// band at full level, levels left at 0 afterwards, the old ones in
// SavedLevels), then draws the frame's analyser into the frame buffer.
void DrawAnalyser(AnalyserContext& ctx);

}  // namespace selv
