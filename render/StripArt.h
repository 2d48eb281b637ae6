// The overlay strip's caption picture: the name "Selvarinth" in four shades,
// drawn onto the strip's band as it opens.
#pragma once

#include <cstdint>

namespace selv {

constexpr int32_t kStripArtRows = 9;
constexpr int32_t kStripArtColumns = 145;

// Row 0 at the top. Each character is a blank (transparent) or a shade from
// '0' (darkest) to '3' (lightest).
extern const char* const StripArt[kStripArtRows];

}  // namespace selv
