// Paints expected 3D-layout steps into a picture straight from the
// transcribed rectangle tables and the shade tables, independently of the
// renderer's own geometry and primitives.
#pragma once

#include <cstdint>

#include "ExpectedShades.h"
#include "RenderTestState.h"
#include "StepRectangles.h"

namespace selv::test {

enum class Look { kSolid, kOutline, kSkin, kSmooth };

// Step `step` of slot `slot` as the layout paints it: ceiling and floor steps
// cover h rows, wall steps h + 1.
inline void PaintStep(Picture& p, const SlotRectangles* table, int32_t slot, int32_t step, Look look,
                      uint8_t colour, bool flip = false, const uint8_t* skin = nullptr) {
  const SlotRectangles& s = table[slot - 1];
  const Rect r = s.steps[step - 1];
  const int32_t rows = s.wall ? r.h + 1 : r.h;
  switch (look) {
    case Look::kSolid:
      PaintSolid(p, r.x, r.y, r.w, rows, colour);
      break;
    case Look::kOutline:
      PaintOutline(p, r.x, r.y, r.w, rows, colour);
      break;
    case Look::kSkin:
      Paint(p, r.x, r.y, r.w, rows, [skin](int32_t c, int32_t y) { return skin[y * kFrameWidth + c]; });
      break;
    case Look::kSmooth:
      Paint(p, r.x, r.y, r.w, rows, [&](int32_t c, int32_t y) {
        return s.wall ? ExpectedColumnShade(c, flip) : ExpectedRowShade(y, flip);
      });
      break;
  }
}

// Threshold of step i.
inline int32_t StepThreshold(int32_t i, bool flip) { return flip ? 9 - i : i; }

}  // namespace selv::test
