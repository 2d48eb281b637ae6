// An 8-bit device-independent bitmap, rows top first, with its own memory
// device context so it can be drawn on and copied to a window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

namespace selv::win32 {

// BITMAPINFO with room for the whole colour table.
struct Info8 {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The description of a top-down 8-bit bitmap of the size, every colour black.
inline Info8 TopDownInfo8(int32_t width, int32_t height) {
  Info8 info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top-down rows
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 256;
  return info;
}

// Bytes from one row of an 8-bit bitmap of the width to the next.
constexpr size_t Dib8Stride(int32_t width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

class DibPicture final : public Picture8 {
 public:
  DibPicture(int32_t width, int32_t height);
  ~DibPicture() override;
  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  uint8_t* Row(int32_t y) override { return bits_ + static_cast<size_t>(y) * stride_; }
  const uint8_t* Row(int32_t y) const override { return bits_ + static_cast<size_t>(y) * stride_; }
  void SetColourTable(const PaletteEntry (&colours)[256]) override;
  const PaletteEntry* ColourTable() const override { return colours_; }
  void DrawTextOpaque(int32_t x, int32_t y, std::string_view text) override;
  Rect TextBox(int32_t x, int32_t y, std::string_view text) override;

  HDC Dc() const { return dc_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t stride_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint8_t* bits_ = nullptr;
  PaletteEntry colours_[256] = {};
};

}  // namespace selv::win32
