/*
 * Copies the pixels under the text box into a packed buffer before the text overwrites them, and
 * later copies them back using the box and flag Draw left.
 */
#include "render/FpsStamp.h"

#include <algorithm>
#include <cstring>

namespace selv {

void FpsStamp::Draw(Picture8& picture, int32_t x, int32_t y, std::string_view text, bool keep) {
  // Without `keep` the empty box leaves kept_ false, so a later Lift does nothing.
  box_ = keep ? picture.TextBox(x, y, text) : Rect{};
  const size_t columns = static_cast<size_t>(std::max(box_.Width(), 0));
  const size_t rows = static_cast<size_t>(std::max(box_.Height(), 0));
  // A box cut to a picture of the frame's size always fits.
  kept_ = columns * rows > 0 && columns * rows <= under_.size();
  for (size_t r = 0; kept_ && r < rows; ++r) {
    const uint8_t* from = picture.Row(box_.top + static_cast<int32_t>(r)) + box_.left;
    // Rows are packed without gaps: in a 20-pixel-wide box, row 2 starts at byte 40.
    std::memcpy(under_.data() + r * columns, from, columns);
  }
  picture.DrawTextOpaque(x, y, text);
}

void FpsStamp::Lift(Picture8& picture) {
  if (!kept_) return;
  // Cleared so that a second Lift cannot paste old pixels over a newer frame.
  kept_ = false;
  const size_t columns = static_cast<size_t>(box_.Width());
  for (int32_t r = 0; r < box_.Height(); ++r) {
    std::memcpy(picture.Row(box_.top + r) + box_.left, under_.data() + static_cast<size_t>(r) * columns,
                columns);
  }
}

}  // namespace selv
