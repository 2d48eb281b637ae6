// Where each step of each slot of the 3D layout lies. A slot is a strip of 8
// steps from the centre (step 1) to the picture's edge (step 8); slots 1..4
// are the ceiling's left half, 5..8 the left wall, 9..12 the floor's left
// half, and 13..24 mirror 1..12 on the right half.
#pragma once

#include <array>
#include <cstdint>

#include "render/FrameBuffers.h"

namespace selv {

constexpr int32_t kSlots3D = 24;
constexpr int32_t kStepsPerSlot = 8;

// A step as passed to its primitive: top-left pixel, width, height parameter.
struct StepRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  friend constexpr bool operator==(const StepRect&, const StepRect&) = default;
};

// Wall slots are drawn with DrawSideBlock, the others with DrawBlock.
constexpr bool IsWallSlot(int32_t slot) { return (slot >= 5 && slot <= 8) || (slot >= 17 && slot <= 20); }

namespace step_geometry {

constexpr StepRect Mirror(StepRect r) { return {kFrameWidth - r.x - r.w, r.y, r.w, r.h}; }

constexpr bool Valid(int32_t slot, int32_t i) {
  return slot >= 1 && slot <= kSlots3D && i >= 1 && i <= kStepsPerSlot;
}

// Smooth style: rows and height of ceiling step i; they grow towards the edge.
constexpr int32_t kSmoothY[kStepsPerSlot + 1] = {0, 39, 36, 33, 29, 25, 20, 13, 4};
constexpr int32_t kSmoothH[kStepsPerSlot + 1] = {0, 2, 2, 2, 3, 3, 4, 6, 8};

// Smooth style, left wall slots 5..8: the perspective gives no simple rule.
constexpr StepRect kSmoothWall[4][kStepsPerSlot] = {
    {{52, 39, 4, 10},
     {46, 37, 5, 12},
     {40, 35, 5, 13},
     {34, 33, 5, 14},
     {28, 29, 5, 16},
     {22, 25, 5, 18},
     {15, 20, 6, 20},
     {6, 13, 8, 23}},
    {{52, 51, 4, 6},
     {46, 51, 5, 6},
     {40, 50, 5, 7},
     {34, 49, 5, 8},
     {28, 47, 5, 10},
     {22, 45, 5, 12},
     {15, 42, 6, 15},
     {6, 38, 8, 19}},
    {{52, 59, 4, 5},
     {46, 59, 5, 5},
     {40, 59, 5, 6},
     {34, 59, 5, 7},
     {28, 59, 5, 9},
     {22, 59, 5, 11},
     {15, 59, 6, 14},
     {6, 59, 8, 18}},
    {{52, 66, 4, 10},
     {46, 66, 5, 12},
     {40, 67, 5, 13},
     {34, 68, 5, 14},
     {28, 70, 5, 16},
     {22, 72, 5, 18},
     {15, 75, 6, 20},
     {6, 79, 8, 23}},
};

// Smooth ceiling slot 1..4, step i.
constexpr StepRect SmoothCeiling(int32_t slot, int32_t i) {
  const int32_t y = kSmoothY[i];
  const int32_t h = kSmoothH[i];
  switch (slot) {
    case 1:
      return {122 - i, y, 15 + i, h};
    case 2:
      return {105 - 2 * i, y, 16 + i, h};
    case 3:
      return {87 - 4 * i, y, 17 + 2 * i, h};
    default:
      return {64 - 6 * i, y, 22 + 2 * i, h};
  }
}

// Block styles, ceiling slot 1..4 or wall slot 5..8, step i.
constexpr StepRect BlockLeft(int32_t slot, int32_t i) {
  switch (slot) {
    case 1:
      return {122 - i, 43 - 5 * i, 15 + i, 4};
    case 2:
      return {102 - 2 * i, 43 - 5 * i, 18 + i, 4};
    case 3:
      return {84 - 4 * i, 43 - 5 * i, 16 + 2 * i, 4};
    case 4:
      return {60 - 6 * i, 43 - 5 * i, 22 + 2 * i, 4};
    case 5:
      return {51 - 6 * i, 45 - 5 * i, 5, 4 + 3 * i};
    case 6:
      return {51 - 6 * i, 52 - 2 * i, 5, 4 + 2 * i};
    case 7:
      return {51 - 6 * i, 59, 5, 4 + 2 * i};
    default:
      return {51 - 6 * i, 66 + 2 * i, 5, 4 + 3 * i};
  }
}

}  // namespace step_geometry

// Step i of slot s in the Smooth style (perspective: steps grow towards the
// edge, one free row or column between neighbours). Out of range: empty.
constexpr StepRect SmoothStep(int32_t slot, int32_t i) {
  using namespace step_geometry;
  if (!Valid(slot, i)) return {};
  if (slot > 12) return Mirror(SmoothStep(slot - 12, i));
  if (slot <= 4) return SmoothCeiling(slot, i);
  if (slot <= 8) return kSmoothWall[slot - 5][i - 1];
  // The floor mirrors the ceiling about the horizontal centre; slot 12 lies
  // under slot 1, slot 9 under slot 4.
  const StepRect up = SmoothCeiling(13 - slot, i);
  return {up.x, kFrameHeight - up.y - up.h, up.w, up.h};
}

// Step i of slot s in the LED, Wireframe and Skin styles (uniform: ceiling
// and floor steps 4 rows high, wall steps 5 columns wide). Out of range: empty.
constexpr StepRect BlockStep(int32_t slot, int32_t i) {
  using namespace step_geometry;
  if (!Valid(slot, i)) return {};
  if (slot > 12) return Mirror(BlockStep(slot - 12, i));
  if (slot <= 8) return BlockLeft(slot, i);
  const StepRect up = BlockLeft(13 - slot, i);
  return {up.x, 69 + 5 * i, up.w, 4};
}

// All rectangles of one style, computed at compile time: [slot - 1][step - 1].
using StepTable = std::array<std::array<StepRect, kStepsPerSlot>, kSlots3D>;

template <StepRect (*Step)(int32_t, int32_t)>
constexpr StepTable MakeStepTable() {
  StepTable table{};
  for (int32_t s = 1; s <= kSlots3D; ++s) {
    for (int32_t i = 1; i <= kStepsPerSlot; ++i) table[s - 1][i - 1] = Step(s, i);
  }
  return table;
}

inline constexpr StepTable kSmoothSteps = MakeStepTable<SmoothStep>();
inline constexpr StepTable kBlockSteps = MakeStepTable<BlockStep>();

// Whether no two steps of a table share a pixel, with the extra row a wall
// step is drawn with: then the order the steps are drawn in never shows.
// Steps outside the frame count as sharing.
constexpr bool StepsDisjoint(const StepTable& table) {
  std::array<bool, kFrameBytes> taken{};
  for (int32_t s = 0; s < kSlots3D; ++s) {
    for (const StepRect& r : table[static_cast<size_t>(s)]) {
      const int32_t rows = r.h + (IsWallSlot(s + 1) ? 1 : 0);
      if (r.x < 0 || r.x + r.w > kFrameWidth || r.y < 0 || r.y + rows > kFrameHeight) return false;
      for (int32_t y = r.y; y < r.y + rows; ++y) {
        for (int32_t x = r.x; x < r.x + r.w; ++x) {
          bool& pixel = taken[static_cast<size_t>(y * kFrameWidth + x)];
          if (pixel) return false;
          pixel = true;
        }
      }
    }
  }
  return true;
}

}  // namespace selv
