// A small bitmap font for text that the headless platform draws into
// pictures (the frame-rate stamp): 5 x 7 glyphs in a 6 x 9 cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"

namespace selv::posix {

constexpr int32_t kCellWidth = 6;
constexpr int32_t kCellHeight = 9;

// Rows of the glyph for c, top first, bit 4 the leftmost column; characters
// without a glyph draw as an empty cell.
const uint8_t* GlyphRows(char c);

// Draws text at (x, y) in ink on a filled cell background, clipped to the
// picture.
void DrawText(Picture8& picture, int32_t x, int32_t y, std::string_view text, uint8_t ink, uint8_t paper);

}  // namespace selv::posix
