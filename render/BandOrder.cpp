#include "render/BandOrder.h"

namespace selv {

namespace {

// 3D layout, one channel's twelve slots; the second channel adds 12.
constexpr uint8_t k3DOrder[3][12] = {
    {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},  // Hi - Med - Lo
    {12, 11, 10, 9, 4, 3, 2, 1, 5, 6, 7, 8},  // Interleaved: ceiling high, wall low, floor middle
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},  // Low - Med - Hi
};

}  // namespace

void FillBandOrder(BandTable& bands, AnalyserLayout layout, FrequencyPosition position) {
  const int32_t pos = position > kFrequenciesUpper ? kFrequenciesSide : position;
  uint8_t* order = bands.BandOrder;
  if (layout == kLayout3D) {
    for (int32_t s = 0; s < 12; ++s) {
      order[s + 1] = k3DOrder[pos][s];
      order[s + 13] = static_cast<uint8_t>(k3DOrder[pos][s] + 12);
    }
    return;
  }
  for (int32_t s = 1; s <= 16; ++s) {
    switch (pos) {
      case kFrequenciesLower:  // lowest bands of both channels meet in the middle
        order[s] = static_cast<uint8_t>(17 - s);
        order[s + 16] = static_cast<uint8_t>(16 + s);
        break;
      case kFrequenciesUpper:  // lowest bands at both edges
        order[s] = static_cast<uint8_t>(s);
        order[s + 16] = static_cast<uint8_t>(33 - s);
        break;
      default:  // the channels alternate band by band, low to high
        order[2 * s - 1] = static_cast<uint8_t>(s);
        order[2 * s] = static_cast<uint8_t>(s + 16);
        break;
    }
  }
}

}  // namespace selv
