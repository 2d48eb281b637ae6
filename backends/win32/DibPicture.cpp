/*
 * Keeps an 8-bit picture whose pixels two sides write: callers directly through the row pointers,
 * and GDI through the memory context in which the bitmap stays selected. The colour table is held
 * twice, as a plain copy to hand back and inside the bitmap for GDI.
 */
#include "backends/win32/DibPicture.h"

#include <algorithm>
#include <string>

namespace selv::win32 {

DibPicture::DibPicture(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;  // an empty picture has no bitmap
  Info8 info = TopDownInfo8(width, height);
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc_ == nullptr || bitmap_ == nullptr || bits == nullptr) {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    return;
  }
  // The size and pixel pointer are set only from here on, so a failed creation leaves a picture of
  // 0 x 0.
  previous_ = SelectObject(dc_, bitmap_);
  width_ = width;
  height_ = height;
  stride_ = Dib8Stride(width);
  bits_ = static_cast<uint8_t*>(bits);
}

DibPicture::~DibPicture() {
  if (dc_ != nullptr) {
    // GDI does not delete a bitmap that is still selected, so the earlier one goes back first.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
}

void DibPicture::SetColourTable(const PaletteEntry (&colours)[256]) {
  RGBQUAD table[256];
  for (int i = 0; i < 256; ++i) {
    colours_[i] = colours[i];
    table[i] = RGBQUAD{colours[i].blue, colours[i].green, colours[i].red, 0};
  }
  if (dc_ != nullptr) SetDIBColorTable(dc_, 0, 256, table);
}

void DibPicture::DrawTextOpaque(int32_t x, int32_t y, std::string_view text) {
  if (dc_ == nullptr) return;
  // The context's own font and colours, cell background filled.
  SetBkMode(dc_, OPAQUE);
  const std::string z(text);
  TextOutA(dc_, x, y, z.c_str(), static_cast<int>(z.size()));
  // GDI may batch its drawing; the flush puts the text in the pixels before they are read
  // directly.
  GdiFlush();
}

Rect DibPicture::TextBox(int32_t x, int32_t y, std::string_view text) {
  SIZE extent{};
  if (dc_ == nullptr || text.empty()) return Rect{};
  const std::string z(text);
  if (!GetTextExtentPoint32A(dc_, z.c_str(), static_cast<int>(z.size()), &extent)) return Rect{};
  // Summed in 64 bits, then cut to the picture: x = -5 with a 40 pixel text in a width of 30 gives
  // 0 to 30.
  auto cut = [](int64_t v, int32_t end) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, end)); };
  return Rect{cut(x, width_), cut(y, height_), cut(int64_t{x} + extent.cx, width_),
              cut(int64_t{y} + extent.cy, height_)};
}

}  // namespace selv::win32
