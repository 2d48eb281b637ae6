// Text with an installed font in a one-byte-a-pixel picture: fontconfig
// chooses the font file for a face name, FreeType renders its glyphs
// monochrome, so every pixel is 0 or 255 as with non-antialiased GDI text.
// A character the face has no glyph for is drawn from the first of
// fontconfig's fonts for the face name that has one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace selv::posix {

// One of the family names fontconfig gives a font, in the language it is in.
struct FamilyName {
  std::string name;
  std::string language;
};

// The family a font is listed under by the system's font list on Windows,
// from fontconfig's family names of the font in their order: the font's own
// family name record, which fontconfig lists last among the names in the
// language of the first, after the family that groups widths and weights
// ("DejaVu Sans Condensed" and "DejaVu Sans Light" are families of their
// own, while bold and oblique faces fold into "DejaVu Sans"). Empty for none.
std::string ListedFamilyName(const std::vector<FamilyName>& names);

// The families of the fonts fontconfig knows, as the system's font list on
// Windows names them (ListedFamilyName), each once, in no particular order.
// configFile: a fontconfig configuration to read instead of the system's.
std::vector<std::string> InstalledFamilyNames(const std::string& configFile = {});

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

}  // namespace selv::posix
