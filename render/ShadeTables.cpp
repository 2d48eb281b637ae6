#include "render/ShadeTables.h"

#include <cstdint>

namespace selv {
namespace {

// Each table half is cut into ten runs, one per Smooth step plus the edge
// run before step 8 and the unused run at the centre. Within a run the value
// is base + slope * ((i - first) / divisor).
constexpr int32_t kRuns = 10;

struct RunShade {
  int32_t base;
  int32_t slope;
  int32_t divisor;
};

// First row (ceiling) and first column (left wall) of each run, from the edge.
constexpr int32_t kRowRunStart[kRuns] = {0, 3, 13, 20, 25, 29, 33, 36, 39, 46};
constexpr int32_t kColumnRunStart[kRuns] = {0, 3, 14, 21, 28, 34, 40, 46, 52, 63};

// Bright at the edge, fading towards the centre.
constexpr RunShade kEdgeBright[kRuns] = {
    {128, 0, 1},  {255, -1, 3}, {244, -1, 1}, {228, -1, 1}, {212, -1, 1},
    {196, -1, 1}, {180, -1, 1}, {160, -1, 1}, {146, -1, 1}, {0, 0, 1},
};
// Flip Drawing: the same ramp runs the other way, bright at the centre.
constexpr RunShade kCentreBright[kRuns] = {
    {146, 0, 1},  {160, -1, 1}, {180, -1, 1}, {196, -1, 1}, {212, -1, 1},
    {228, -1, 1}, {244, -1, 1}, {255, -1, 1}, {128, 1, 3},  {0, 0, 1},
};

// Fills entries 0..half-1 from the runs and mirrors them onto the far half.
void FillTable(uint8_t* table, int32_t size, int32_t half, const int32_t* starts, const RunShade* runs) {
  int32_t run = 0;
  for (int32_t i = 0; i < half; ++i) {
    while (run + 1 < kRuns && i >= starts[run + 1]) ++run;
    const RunShade& r = runs[run];
    table[i] = static_cast<uint8_t>(r.base + r.slope * ((i - starts[run]) / r.divisor));
    table[size - 1 - i] = table[i];
  }
}

}  // namespace

void BuildShadeTables(ShadeTables& shades, bool topToBottom) {
  const RunShade* runs = topToBottom ? kCentreBright : kEdgeBright;
  FillTable(shades.RowShade, kFrameHeight, kFrameHeight / 2, kRowRunStart, runs);
  FillTable(shades.ColumnShade, kFrameWidth, (kFrameWidth + 1) / 2, kColumnRunStart, runs);
}

}  // namespace selv
