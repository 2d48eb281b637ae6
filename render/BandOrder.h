// Which band each display slot shows, for each layout and frequency position.
#pragma once

#include <cstdint>

#include "state/BandTable.h"
#include "state/Settings.h"

namespace selv {

// Fills BandOrder for the layout (the 3D layout with 24 slots, Original with
// 32) and the frequency position. The 3D layout leaves slots 25..32 as they
// are; a position past the last is taken as "Side".
void FillBandOrder(BandTable& bands, AnalyserLayout layout, FrequencyPosition position);

}  // namespace selv
