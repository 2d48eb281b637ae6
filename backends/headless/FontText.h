// Text with an installed font in a one-byte-a-pixel picture: fontconfig
// chooses the font file for a face name, FreeType renders its glyphs
// monochrome, so every pixel is 0 or 255 as with non-antialiased GDI text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace selv::headless {

// The family names of the fonts fontconfig knows (the system's
// configuration), each once, in no particular order.
std::vector<std::string> InstalledFamilyNames();

class FontText final : public TextPicture {
 public:
  // configFile: a fontconfig configuration to match face names against
  // instead of the system's (empty: the system's).
  explicit FontText(std::string configFile = {});
  ~FontText() override;
  FontText(const FontText&) = delete;
  FontText& operator=(const FontText&) = delete;

  void Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) override;
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void Clear() override;
  int32_t TextWidth(std::string_view text) override;
  void DrawText(int32_t x, int32_t y, std::string_view text) override;
  const uint8_t* Row(int32_t y) const override;

  // Family and style of the font in use, e.g. "Liberation Sans Regular";
  // empty when no font could be loaded.
  std::string FaceDescription() const;

 private:
  struct Font;  // fontconfig, FreeType and the rendered glyphs
  // Sets the text whole, at height y, into the strip below; false when
  // the strip would be too large to keep.
  bool SetStrip(int32_t y, std::string_view text);
  // Ink of the text at (x, y) laid glyph by glyph.
  void DrawGlyphs(int32_t x, int32_t y, std::string_view text);

  std::unique_ptr<Font> font_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Zeroed lazily: Clear only marks them blank, and a scrolling title's
  // window from the strip is then laid over the zeros in the same pass.
  // They are made blank when first drawn on or read (hence mutable).
  mutable std::vector<uint8_t> pixels_;
  mutable bool blank_ = false;
  void Settle() const;
  // The last text drawn, set whole in a strip as high as the picture: the
  // same text at the same height is drawn again (as a scrolling banner
  // does, at another x) by copying the strip's ink. stripOrigin_ is the
  // strip column of the text's pen origin.
  bool stripValid_ = false;
  std::string stripText_;
  int32_t stripY_ = 0;
  int64_t stripOrigin_ = 0;
  int64_t stripWidth_ = 0;
  std::vector<uint8_t> strip_;
};

}  // namespace selv::headless
