// An 8-bit picture in memory, with the built-in face for the text the core
// draws into it (the frame-rate stamp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace selv::posix {

// An 8-bit picture in memory.
class MemoryPicture final : public Picture8 {
 public:
  MemoryPicture(int32_t width, int32_t height);
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  uint8_t* Row(int32_t y) override {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  const uint8_t* Row(int32_t y) const override {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  void SetColourTable(const PaletteEntry (&colours)[256]) override;
  const PaletteEntry* ColourTable() const override { return colours_; }
  void DrawTextOpaque(int32_t x, int32_t y, std::string_view text) override;
  Rect TextBox(int32_t x, int32_t y, std::string_view text) override;

 private:
  // The text's cells inside the picture: columns x0..x1 - 1, rows y0..y1 - 1.
  struct Cells {
    int32_t x0, x1, y0, y1;
  };
  Cells BoxOf(int32_t x, int32_t y, size_t length) const;

  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
  PaletteEntry colours_[256] = {};

  // Text is drawn in the colour-table entries nearest to black and white,
  // looked up on the first text after a change of the table.
  bool textColoursKnown_ = false;
  uint8_t ink_ = 0;
  uint8_t paper_ = 0;
  // The last short text drawn (the frame-rate stamp): its place, its
  // characters and its pixels, which the text's cells cover whole. The same
  // text again copies them.
  static constexpr size_t kKeptTextChars = 16;
  static constexpr size_t kKeptTextPixels = kKeptTextChars * 6 * 9;
  bool keptValid_ = false;
  int32_t keptX_ = 0;
  int32_t keptY_ = 0;
  size_t keptLength_ = 0;
  char keptText_[kKeptTextChars] = {};
  uint8_t keptPixels_[kKeptTextPixels] = {};
};

}  // namespace selv::posix
