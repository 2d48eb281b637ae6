/*
 * Compares the step rectangles of the 3D layout with full expected tables, one for Smooth and one
 * shared by the other three styles. Each rectangle can be had from a function or from a constant
 * table, and both are held against the same expected value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>

#include "StepRectangles.h"
#include "render/StepGeometry.h"

namespace selv {

// Readable failure messages.
void PrintTo(const StepRect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

using test::kBlockRectangles;
using test::kSmoothRectangles;

struct StyleGeometry {
  const char* style;
  const test::SlotRectangles* rows;
  StepRect (*step)(int32_t, int32_t);
  const StepTable& table;
};

TEST(StepGeometryTest, EveryStepMatchesTheFullTables) {
  const StyleGeometry styles[] = {{"Smooth", kSmoothRectangles, SmoothStep, kSmoothSteps},
                                  {"LED, Wireframe, Skin", kBlockRectangles, BlockStep, kBlockSteps}};
  for (const StyleGeometry& g : styles) {
    for (int32_t k = 0; k < kSlots3D; ++k) {
      const test::SlotRectangles& row = g.rows[k];
      // Slots and steps count from 1, arrays from 0. A mismatch stops the test, because the later
      // indexes are built from row.slot.
      ASSERT_EQ(row.slot, k + 1);
      EXPECT_EQ(IsWallSlot(row.slot), row.wall) << g.style << " slot " << row.slot;
      for (int32_t i = 1; i <= kStepsPerSlot; ++i) {
        const test::Rect r = row.steps[i - 1];
        const StepRect want{r.x, r.y, r.w, r.h};
        EXPECT_EQ(g.step(row.slot, i), want) << g.style << " slot " << row.slot << " step " << i;
        EXPECT_EQ(g.table[row.slot - 1][i - 1], want) << g.style << " slot " << row.slot << " step " << i;
      }
    }
  }
}

TEST(StepGeometryTest, OutOfRangeSlotsAndStepsAreEmpty) {
  for (const auto& [slot, step] : {std::pair{0, 1}, {25, 1}, {1, 0}, {1, 9}, {-3, 4}}) {
    EXPECT_EQ(SmoothStep(slot, step), StepRect{}) << slot << " " << step;
    EXPECT_EQ(BlockStep(slot, step), StepRect{}) << slot << " " << step;
  }
}

TEST(StepGeometryTest, EveryStepLiesInsideTheLayoutsArea) {
  for (const StepTable* table : {&kSmoothSteps, &kBlockSteps}) {
    for (int32_t s = 1; s <= kSlots3D; ++s) {
      for (const StepRect& r : (*table)[s - 1]) {
        // A wall step reaches one row further, as DrawSideBlock paints it: y = 40 with h = 7 ends
        // on row 47, not 46. The limits below leave three free pixels on each side of the 275 by
        // 116 picture.
        const int32_t last = r.y + r.h - (IsWallSlot(s) ? 0 : 1);
        EXPECT_GE(r.x, 3);
        EXPECT_LE(r.x + r.w - 1, 271);
        EXPECT_GE(r.y, 3);
        EXPECT_LE(last, 112);
      }
    }
  }
}

}  // namespace
}  // namespace selv
