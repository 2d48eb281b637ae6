// Which band each display slot shows, for each layout and frequency position.
#pragma once

#include <cstdint>

#include "state/BandTable.h"

namespace selv {

// Fills BandOrder for the layout (0 the 3D layout with 24 slots, 1 Original
// with 32) and the frequency position (0 Hi - Med - Lo, 1 Interleaved,
// 2 Low - Med - Hi). The 3D layout leaves slots 25..32 as they are.
void FillBandOrder(BandTable& bands, uint8_t analyser, uint8_t basePos);

}  // namespace selv
