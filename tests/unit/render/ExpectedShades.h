// The Smooth style's shade tables as the layout defines them, entry by entry,
// for checking what BuildShadeTables fills and what the Smooth steps paint.
#pragma once

#include <cstdint>

namespace selv::test {

// One stretch of a shade table, with both ends included. The functions take the table index
// itself, not the distance from first, so each formula subtracts its own start.
struct ShadeRun {
  int32_t first, last;
  int32_t (*edgeBright)(int32_t);    // Flip Drawing off
  int32_t (*centreBright)(int32_t);  // Flip Drawing on
};

// RowShade, rows 0..57; rows 58..115 mirror them.
inline const ShadeRun kRowShadeRuns[] = {
    {0, 2, [](int32_t) { return 128; }, [](int32_t) { return 146; }},
    {3, 12, [](int32_t r) { return 255 - (r - 3) / 3; }, [](int32_t r) { return 160 - (r - 3); }},
    {13, 19, [](int32_t r) { return 244 - (r - 13); }, [](int32_t r) { return 180 - (r - 13); }},
    {20, 24, [](int32_t r) { return 228 - (r - 20); }, [](int32_t r) { return 196 - (r - 20); }},
    {25, 28, [](int32_t r) { return 212 - (r - 25); }, [](int32_t r) { return 212 - (r - 25); }},
    {29, 32, [](int32_t r) { return 196 - (r - 29); }, [](int32_t r) { return 228 - (r - 29); }},
    {33, 35, [](int32_t r) { return 180 - (r - 33); }, [](int32_t r) { return 244 - (r - 33); }},
    {36, 38, [](int32_t r) { return 160 - (r - 36); }, [](int32_t r) { return 255 - (r - 36); }},
    {39, 45, [](int32_t r) { return 146 - (r - 39); }, [](int32_t r) { return 128 + (r - 39) / 3; }},
    {46, 57, [](int32_t) { return 0; }, [](int32_t) { return 0; }},
};

// ColumnShade, columns 0..137; columns 138..274 mirror them.
inline const ShadeRun kColumnShadeRuns[] = {
    {0, 2, [](int32_t) { return 128; }, [](int32_t) { return 146; }},
    {3, 13, [](int32_t c) { return 255 - (c - 3) / 3; }, [](int32_t c) { return 160 - (c - 3); }},
    {14, 20, [](int32_t c) { return 244 - (c - 14); }, [](int32_t c) { return 180 - (c - 14); }},
    {21, 27, [](int32_t c) { return 228 - (c - 21); }, [](int32_t c) { return 196 - (c - 21); }},
    {28, 33, [](int32_t c) { return 212 - (c - 28); }, [](int32_t c) { return 212 - (c - 28); }},
    {34, 39, [](int32_t c) { return 196 - (c - 34); }, [](int32_t c) { return 228 - (c - 34); }},
    {40, 45, [](int32_t c) { return 180 - (c - 40); }, [](int32_t c) { return 244 - (c - 40); }},
    {46, 51, [](int32_t c) { return 160 - (c - 46); }, [](int32_t c) { return 255 - (c - 46); }},
    {52, 62, [](int32_t c) { return 146 - (c - 52); }, [](int32_t c) { return 128 + (c - 52) / 3; }},
    {63, 137, [](int32_t) { return 0; }, [](int32_t) { return 0; }},
};

// Takes the first run that holds i; the runs of each table join without gaps or overlaps, so their
// order does not affect the result. count must equal the number of entries in runs.
inline int32_t ShadeFromRuns(const ShadeRun* runs, int32_t count, int32_t i, bool flip) {
  for (int32_t k = 0; k < count; ++k) {
    if (i >= runs[k].first && i <= runs[k].last)
      return flip ? runs[k].centreBright(i) : runs[k].edgeBright(i);
  }
  // Reached only for an index outside the runs. The callers' cast to a byte would make it 255,
  // which is also a valid shade, so they must pass indexes within the table.
  return -1;
}

// Rows 58..115 are looked up at 115 - r, so rows 57 and 58 share a value. Row 105 reads row 10:
// 255 - 7 / 3 = 253 with flip off, 160 - 7 = 153 with it on.
inline uint8_t ExpectedRowShade(int32_t r, bool flip) {
  return static_cast<uint8_t>(ShadeFromRuns(kRowShadeRuns, 10, r <= 57 ? r : 115 - r, flip));
}

// Columns past 137 are looked up at 274 - c. The count is odd, so column 137 is its own mirror,
// and column 264 reads column 10.
inline uint8_t ExpectedColumnShade(int32_t c, bool flip) {
  return static_cast<uint8_t>(ShadeFromRuns(kColumnShadeRuns, 10, c <= 137 ? c : 274 - c, flip));
}

}  // namespace selv::test
