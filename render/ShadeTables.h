// Fills the Smooth style's colour tables for the current Flip Drawing state.
#pragma once

#include "render/FrameBuffers.h"

namespace selv {

// RowShade and ColumnShade, symmetric about the picture's centre lines.
void BuildShadeTables(ShadeTables& shades, bool topToBottom);

}  // namespace selv
