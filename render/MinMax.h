// The smaller and the larger of two 32-bit signed integers, used for the
// clamps of the renderers, the compositor and the palette generator.
#pragma once

#include <cstdint>

namespace selv {

constexpr int32_t Min(int32_t a, int32_t b) { return b < a ? b : a; }
constexpr int32_t Max(int32_t a, int32_t b) { return b > a ? b : a; }

}  // namespace selv
