/*
 * Keeps an 8-bit picture in memory and draws opaque text into it, black on white as near as the
 * colour table allows. The two colour entries are looked up at the first text after a table
 * change. The pixels of the last short text are kept as well, so drawing the same text at the same
 * place again is a copy instead of a new rendering.
 */
#include "backends/posix/MemoryPicture.h"

#include <algorithm>
#include <cstring>

#include "backends/posix/BuiltInFont.h"

namespace selv::posix {

// The pixel count uses the clamped members, so width_ and height_ must be declared before pixels_.
MemoryPicture::MemoryPicture(int32_t width, int32_t height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

void MemoryPicture::SetColourTable(const PaletteEntry (&colours)[256]) {
  std::memcpy(colours_, colours, sizeof(colours_));
  // Both the text colours and the kept pixels are entry numbers chosen under the old table.
  textColoursKnown_ = false;
  keptValid_ = false;
}

namespace {

// The colour-table entry nearest to a colour, as the system picks one for
// text drawn into an 8-bit picture.
uint8_t NearestEntry(const PaletteEntry (&colours)[256], int red, int green, int blue) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = colours[i].red - red, dg = colours[i].green - green, db = colours[i].blue - blue;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison gives a tie to the lowest entry.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

// Sums are 64-bit so that a far-off x cannot overflow. Both edges are clamped, so text wholly
// outside gives an empty box: at width 100, x = 120 makes both 100.
MemoryPicture::Cells MemoryPicture::BoxOf(int32_t x, int32_t y, size_t length) const {
  const int64_t right = int64_t{x} + static_cast<int64_t>(length) * kCellWidth;
  const int64_t bottom = int64_t{y} + kCellHeight;
  return Cells{static_cast<int32_t>(std::clamp<int64_t>(x, 0, width_)),
               static_cast<int32_t>(std::clamp<int64_t>(right, 0, width_)),
               static_cast<int32_t>(std::clamp<int64_t>(y, 0, height_)),
               static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, height_))};
}

Rect MemoryPicture::TextBox(int32_t x, int32_t y, std::string_view text) {
  const Cells box = BoxOf(x, y, text.size());
  return Rect{box.x0, box.y0, box.x1, box.y1};
}

void MemoryPicture::DrawTextOpaque(int32_t x, int32_t y, std::string_view text) {
  // A picture's default canvas writes black text on white.
  if (!textColoursKnown_) {
    ink_ = NearestEntry(colours_, 0, 0, 0);
    paper_ = NearestEntry(colours_, 255, 255, 255);
    textColoursKnown_ = true;
    keptValid_ = false;
  }
  // Text too long to keep leaves the earlier kept text valid.
  if (text.size() > kKeptTextChars) {
    DrawText(*this, x, y, text, ink_, paper_);
    return;
  }
  const Cells box = BoxOf(x, y, text.size());
  const size_t columns = static_cast<size_t>(box.x1 - box.x0);
  const bool same =
      keptValid_ && keptX_ == x && keptY_ == y && text == std::string_view(keptText_, keptLength_);
  if (!same) DrawText(*this, x, y, text, ink_, paper_);
  for (int32_t r = box.y0; r < box.y1; ++r) {
    uint8_t* row = Row(r) + box.x0;
    // Kept rows are packed at the clipped width: with 24 columns, the third row starts at 48.
    uint8_t* kept = keptPixels_ + static_cast<size_t>(r - box.y0) * columns;
    if (same) {
      std::memcpy(row, kept, columns);
    } else {
      std::memcpy(kept, row, columns);
    }
  }
  if (same) return;
  keptValid_ = true;
  keptX_ = x;
  keptY_ = y;
  keptLength_ = text.size();
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!text.empty()) std::memcpy(keptText_, text.data(), text.size());
}

}  // namespace selv::posix
