// Turns the host's spectrum into band levels and peak markers.
#pragma once

#include <cstdint>

#include "state/BandTable.h"
#include "state/Settings.h"

namespace selv {

// spectrum: the host's two channels of 576 values; only the first 288 of
// each are read. With nCh other than 2 both halves read channel 0.
void AnalyseSpectrum(BandTable& bands, const uint8_t (&spectrum)[2][576], int32_t nCh,
                     const Settings& settings);

// The level a band value gives: 0 for silence, else the logarithmic loudness
// (40 units per doubling, shifted by the volume response) scaled onto
// 0..maxLevel.
int32_t BandLevelFor(double bandValue, int32_t loudness, int32_t maxLevel);

}  // namespace selv
