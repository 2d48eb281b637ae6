// Text with a system font in a one-byte-a-pixel picture: an 8-bit GDI
// bitmap whose colour table is black at entry 0 and white everywhere else,
// drawn on with a non-antialiased font in white, so ink is non-zero and
// everything else 0. Texts are UTF-8, drawn and measured with the wide calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace selv::win32 {

class GdiText final : public TextPicture {
 public:
  GdiText();
  ~GdiText() override;
  GdiText(const GdiText&) = delete;
  GdiText& operator=(const GdiText&) = delete;

  void Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) override;
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void Clear() override;
  int32_t TextWidth(std::string_view text) override;
  void DrawText(int32_t x, int32_t y, std::string_view text) override;
  const uint8_t* Row(int32_t y) const override;

  // The face the system chose for the font in use; empty before Prepare.
  std::string FaceName() const;

 private:
  struct Gdi;  // the device context, bitmap and font, kept out of this header
  std::unique_ptr<Gdi> gdi_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace selv::win32
