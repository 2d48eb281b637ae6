#include "backends/posix/FontText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/Utf8.h"

namespace selv::posix {

namespace {

// Pictures larger than this on a side are cut to it.
constexpr int32_t kMaxSide = 4096;
// Font sizes in points are kept within this range.
constexpr int32_t kMinPoints = 1;
constexpr int32_t kMaxPoints = 400;
// A face name holds at most this many bytes, as in the system's font records.
constexpr size_t kMaxFaceName = 31;
// Texts are measured and drawn up to this many bytes.
constexpr size_t kMaxTextBytes = size_t{1} << 20;
constexpr uint8_t kInk = 255;

// The eight pixels of each byte of a glyph's bits: kInk where the bit is
// set, the top bit the leftmost pixel.
struct InkOfByte {
  uint8_t bytes[256][8];
};
constexpr InkOfByte MakeInkOfByte() {
  InkOfByte table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int j = 0; j < 8; ++j) table.bytes[byte][j] = (byte & (0x80 >> j)) != 0 ? kInk : 0;
  }
  return table;
}
constexpr InkOfByte kInkOfByte = MakeInkOfByte();

// A face name's bytes are read as Windows-1252, as the system's font
// records hold them.
uint32_t CodePoint(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// Fonts that fill in glyphs the chosen face lacks are opened up to this many.
constexpr size_t kMaxFallbackFaces = 24;

// The face name as the system's font record keeps it: up to the first zero
// byte and at most kMaxFaceName bytes.
std::string FaceNameRecord(std::string_view name) {
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  return std::string(name.substr(0, kMaxFaceName));
}

// Em size in pixels at 96 dots per inch, rounded as MulDiv rounds.
int32_t EmPixels(int32_t points) {
  const int32_t p = std::clamp(points, kMinPoints, kMaxPoints);
  return (p * 96 + 36) / 72;
}

// One rendered glyph: ink bits packed eight to a byte, leftmost pixel in the
// top bit, rows top first.
struct Glyph {
  FT_UInt index = 0;
  int32_t advance = 0;
  int32_t left = 0;  // ink's left edge from the pen
  int32_t top = 0;   // ink's top edge above the baseline
  int32_t width = 0;
  int32_t rows = 0;
  int32_t pitch = 0;
  size_t offset = 0;  // of the first row in Font::bits
};

}  // namespace

struct FontText::Font {
  std::string configFile;
  bool configLoaded = false;
  // A configuration of its own, so that nothing depends on (or is left in)
  // fontconfig's process-wide one.
  FcConfig* config = nullptr;
  FT_Library library = nullptr;

  // The last request, so that preparing it again costs nothing.
  bool requested = false;
  std::string requestName;
  std::string requestFamily;
  int32_t requestEm = 0;

  // The face in use at its size.
  FT_Face face = nullptr;
  std::string faceFile;
  int faceIndex = 0;
  int32_t em = 0;
  int32_t ascender = 0;

  // Faces that fill in the characters the face lacks: fontconfig's fonts
  // for the family in its order of preference, read when a character first
  // needs one, and those of them opened at the face's size.
  bool fallbackSorted = false;
  FcFontSet* fallbackFonts = nullptr;
  struct Fallback {
    int font;  // in fallbackFonts
    FT_Face face;
  };
  std::vector<Fallback> fallbacks;

  // The glyphs rendered so far: those of the first 256 codes in a table,
  // the others by code point. Each is rendered when a text first holds it.
  Glyph low[256];
  bool lowRendered[256] = {};
  std::unordered_map<uint32_t, Glyph> high;
  std::vector<uint8_t> bits;

  ~Font() {
    DropFace();
    if (library != nullptr) FT_Done_FreeType(library);
    if (config != nullptr) FcConfigDestroy(config);
  }

  // Loads the configuration on first use; false when it cannot be read.
  bool LoadConfig() {
    if (configLoaded) return config != nullptr;
    configLoaded = true;
    if (configFile.empty()) {
      config = FcInitLoadConfigAndFonts();
      return config != nullptr;
    }
    config = FcConfigCreate();
    if (config == nullptr) return false;
    const FcChar8* file = reinterpret_cast<const FcChar8*>(configFile.c_str());
    if (FcConfigParseAndLoad(config, file, FcFalse) != FcTrue || FcConfigBuildFonts(config) != FcTrue) {
      FcConfigDestroy(config);
      config = nullptr;
      return false;
    }
    return true;
  }

  // The family's pattern as fontconfig completes it for matching; null when
  // there is no configuration.
  FcPattern* FamilyPattern(const std::string& family) {
    if (!LoadConfig()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
  }

  static std::string FamilyOf(const std::string& name) {
    std::string family;
    for (char c : name) AppendUtf8(family, CodePoint(static_cast<uint8_t>(c)));
    return family.empty() ? "sans-serif" : family;
  }

  // The font file (and face index in it) that fontconfig offers for the name.
  bool Match(const std::string& family, std::string& file, int& index) {
    FcPattern* pattern = FamilyPattern(family);
    if (pattern == nullptr) return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
      file = reinterpret_cast<const char*>(path);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return found;
  }

  // Forgets every glyph rendered (the face or its size changed).
  void DropGlyphs() {
    bits.clear();
    high.clear();
    for (bool& rendered : lowRendered) rendered = false;
  }

  void DropFallbacks() {
    for (const Fallback& f : fallbacks) FT_Done_Face(f.face);
    fallbacks.clear();
    if (fallbackFonts != nullptr) FcFontSetDestroy(fallbackFonts);
    fallbackFonts = nullptr;
    fallbackSorted = false;
  }

  void DropFace() {
    DropFallbacks();
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
    faceFile.clear();
    em = 0;
    ascender = 0;
    DropGlyphs();
  }

  bool OpenFile(const std::string& file, int index, FT_Face& opened) {
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return false;
    }
    if (FT_New_Face(library, file.c_str(), index, &opened) != 0) {
      opened = nullptr;
      return false;
    }
    // Unicode where the font has it; symbol fonts keep their own map.
    if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(opened, FT_ENCODING_MS_SYMBOL);
    return true;
  }

  bool OpenFace(const std::string& file, int index) {
    if (face != nullptr && file == faceFile && index == faceIndex) {
      // The same face for another family name: its fallbacks may differ.
      DropFallbacks();
      DropGlyphs();
      return true;
    }
    DropFace();
    if (!OpenFile(file, index, face)) return false;
    faceFile = file;
    faceIndex = index;
    return true;
  }

  static bool SetSize(FT_Face f, int32_t pixels) {
    if (FT_IS_SCALABLE(f)) return FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels)) == 0;
    // A bitmap-only font: the strike nearest the size.
    if (f->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i) {
      if (std::abs(f->available_sizes[i].height - pixels) <
          std::abs(f->available_sizes[best].height - pixels))
        best = i;
    }
    return FT_Select_Size(f, best) == 0;
  }

  // The glyph of the code in the face; 0 when the face has none.
  static FT_UInt GlyphIndex(FT_Face f, uint32_t code) {
    if (f->charmap != nullptr && f->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
      if (code >= 256) return 0;
      const FT_UInt index = FT_Get_Char_Index(f, 0xF000u + code);
      if (index != 0) return index;
    }
    return FT_Get_Char_Index(f, code);
  }

  // The first of fontconfig's fonts for the family, after the face, that
  // has the code, opened at the face's size; null for none.
  FT_Face FallbackFor(uint32_t code, FT_UInt& index) {
    if (!fallbackSorted) {
      fallbackSorted = true;
      FcPattern* pattern = FamilyPattern(requestFamily);
      if (pattern != nullptr) {
        FcResult result = FcResultNoMatch;
        fallbackFonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
      }
    }
    for (const Fallback& f : fallbacks) {
      if ((index = GlyphIndex(f.face, code)) != 0) return f.face;
    }
    if (fallbackFonts == nullptr || fallbacks.size() >= kMaxFallbackFaces) return nullptr;
    for (int k = 0; k < fallbackFonts->nfont; ++k) {
      FcPattern* font = fallbackFonts->fonts[k];
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || chars == nullptr ||
          !FcCharSetHasChar(chars, code))
        continue;
      if (std::any_of(fallbacks.begin(), fallbacks.end(), [&](const Fallback& f) { return f.font == k; }))
        continue;
      FcChar8* path = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) continue;
      int fileIndex = 0;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &fileIndex) != FcResultMatch) fileIndex = 0;
      const std::string file = reinterpret_cast<const char*>(path);
      if (file == faceFile && fileIndex == faceIndex) continue;
      FT_Face opened = nullptr;
      if (!OpenFile(file, fileIndex, opened)) continue;
      if (!SetSize(opened, em)) {
        FT_Done_Face(opened);
        continue;
      }
      fallbacks.push_back(Fallback{k, opened});
      if ((index = GlyphIndex(opened, code)) != 0) return opened;
      if (fallbacks.size() >= kMaxFallbackFaces) return nullptr;
    }
    return nullptr;
  }

  // Renders the glyph of the code: from the face when it has it, else from
  // the first fallback that has it, else the face's missing-glyph shape.
  void Render(uint32_t code, Glyph& g) {
    g = Glyph{};
    FT_Face f = face;
    g.index = GlyphIndex(face, code);
    if (g.index == 0) {
      FT_UInt index = 0;
      if (FT_Face fallback = FallbackFor(code, index); fallback != nullptr) {
        f = fallback;
        g.index = index;
      }
    }
    // A colour font (emoji) holds pictures of fixed strikes, one of 109
    // pixels, say: the glyph is its picture's coverage, scaled to the line's
    // size as any other glyph has it.
    const bool colour = FT_HAS_COLOR(f) && !FT_IS_SCALABLE(f);
    if (FT_Load_Glyph(f, g.index, colour ? FT_LOAD_COLOR : FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = f->glyph;
    const double scale = colour && f->size->metrics.y_ppem > 0 && em > 0
                             ? static_cast<double>(em) / f->size->metrics.y_ppem
                             : 1.0;
    g.advance = colour
                    ? static_cast<int32_t>(std::lround(static_cast<double>(slot->advance.x) / 64.0 * scale))
                    : static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool bgra = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if ((!mono && !bgra && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) || bitmap.width == 0 || bitmap.rows == 0)
      return;
    const int32_t sourceWidth = static_cast<int32_t>(bitmap.width);
    const int32_t sourceRows = static_cast<int32_t>(bitmap.rows);
    const int32_t sourcePitch = std::abs(bitmap.pitch);
    // A negative pitch stores the bottom row first.
    const auto sourceRow = [&](int32_t r) {
      return bitmap.buffer + static_cast<size_t>(bitmap.pitch < 0 ? sourceRows - 1 - r : r) *
                                 static_cast<size_t>(sourcePitch);
    };
    // The coverage of a source pixel, 0..255: a colour picture's alpha.
    const auto coverage = [&](int32_t c, int32_t r) -> unsigned {
      const unsigned char* row = sourceRow(r);
      if (mono) return (row[c >> 3] & (0x80 >> (c & 7))) != 0 ? 255 : 0;
      if (bgra) return row[4 * c + 3];
      return row[c];
    };
    g.left = static_cast<int32_t>(std::lround(slot->bitmap_left * scale));
    g.top = static_cast<int32_t>(std::lround(slot->bitmap_top * scale));
    g.width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(sourceWidth * scale)));
    g.rows = std::max<int32_t>(1, static_cast<int32_t>(std::lround(sourceRows * scale)));
    g.pitch = (g.width + 7) / 8;
    g.offset = bits.size();
    bits.resize(bits.size() + static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows), 0);
    for (int32_t r = 0; r < g.rows; ++r) {
      uint8_t* target = bits.data() + g.offset + static_cast<size_t>(r) * static_cast<size_t>(g.pitch);
      if (mono && scale == 1.0) {
        std::memcpy(target, sourceRow(r), static_cast<size_t>(g.pitch));
        continue;
      }
      // Each target pixel covers a box of source pixels: ink where their
      // mean coverage reaches half (embedded grey bitmaps pixel for pixel).
      const int32_t top = std::min(sourceRows - 1, static_cast<int32_t>(r / scale));
      const int32_t bottom = std::clamp(static_cast<int32_t>((r + 1) / scale), top + 1, sourceRows);
      for (int32_t c = 0; c < g.width; ++c) {
        const int32_t left = std::min(sourceWidth - 1, static_cast<int32_t>(c / scale));
        const int32_t right = std::clamp(static_cast<int32_t>((c + 1) / scale), left + 1, sourceWidth);
        unsigned sum = 0;
        for (int32_t y = top; y < bottom; ++y)
          for (int32_t x = left; x < right; ++x) sum += coverage(x, y);
        const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
        if (2 * sum >= 255 * count) target[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
      }
    }
  }

  const Glyph& GlyphOf(uint32_t code) {
    if (code < 256) {
      if (!lowRendered[code]) {
        Render(code, low[code]);
        lowRendered[code] = true;
      }
      return low[code];
    }
    const auto found = high.find(code);
    if (found != high.end()) return found->second;
    Glyph& g = high[code];
    Render(code, g);
    return g;
  }

  void Prepare(const std::string& name, int32_t pixels) {
    if (requested && name == requestName && pixels == requestEm) return;
    requested = true;
    requestName = name;
    requestFamily = FamilyOf(name);
    requestEm = pixels;
    std::string file;
    int index = 0;
    if (!Match(requestFamily, file, index) || !OpenFace(file, index)) {
      DropFace();
      return;
    }
    if (pixels == em) return;
    if (!SetSize(face, pixels)) {
      DropFace();
      return;
    }
    em = pixels;
    ascender = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    DropGlyphs();
  }

  // Walks the UTF-8 text as it is set: calls visit(glyph, pen) for each
  // character with the pen position of its origin; returns the pen after
  // the last glyph. A byte that is not UTF-8 is its Windows-1252 character.
  // Glyphs follow their advances without kerning, as the system's text
  // output on Windows sets them, so both platforms measure alike; a
  // combining mark has no advance in its font and lies over its letter.
  template <typename Visit>
  int64_t Set(int64_t pen, std::string_view text, Visit visit) {
    if (face == nullptr) return pen;
    text = text.substr(0, kMaxTextBytes);
    for (size_t at = 0; at < text.size();) {
      const Utf8Char c = DecodeUtf8(text, at);
      at += c.length;
      const Glyph& g = GlyphOf(DrawnCodePoint(c));
      visit(g, pen);
      pen += g.advance;
    }
    return pen;
  }
};

std::string ListedFamilyName(const std::vector<FamilyName>& names) {
  std::string listed;
  for (const FamilyName& n : names) {
    if (n.language == names.front().language) listed = n.name;
  }
  return listed;
}

std::vector<std::string> InstalledFamilyNames(const std::string& configFile) {
  std::vector<std::string> names;
  FcConfig* config = nullptr;
  if (configFile.empty()) {
    config = FcInitLoadConfigAndFonts();
  } else if ((config = FcConfigCreate()) != nullptr &&
             (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcFalse) !=
                  FcTrue ||
              FcConfigBuildFonts(config) != FcTrue)) {
    FcConfigDestroy(config);
    config = nullptr;
  }
  if (config == nullptr) return names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts =
      (pattern != nullptr && objects != nullptr) ? FcFontList(config, pattern, objects) : nullptr;
  if (fonts != nullptr) {
    std::vector<FamilyName> families;
    for (int i = 0; i < fonts->nfont; ++i) {
      families.clear();
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        if (family == nullptr) continue;
        FcChar8* language = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &language) != FcResultMatch)
          language = nullptr;
        families.push_back(FamilyName{reinterpret_cast<const char*>(family),
                                      language != nullptr ? reinterpret_cast<const char*>(language) : ""});
      }
      std::string name = ListedFamilyName(families);
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    }
    FcFontSetDestroy(fonts);
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return names;
}

FontText::FontText(std::string configFile) : font_(std::make_unique<Font>()) {
  font_->configFile = std::move(configFile);
}

FontText::~FontText() = default;

void FontText::Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) {
  const int32_t w = std::clamp(width, 0, kMaxSide);
  const int32_t h = std::clamp(height, 0, kMaxSide);
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
  font_->Prepare(FaceNameRecord(faceName), EmPixels(points));
  stripValid_ = false;
}

void FontText::Clear() { blank_ = true; }

void FontText::Settle() const {
  if (!blank_) return;
  blank_ = false;
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
}

int32_t FontText::TextWidth(std::string_view text) {
  const int64_t width = font_->Set(0, text, [](const Glyph&, int64_t) {});
  return static_cast<int32_t>(std::clamp<int64_t>(width, 0, std::numeric_limits<int32_t>::max()));
}

void FontText::DrawText(int32_t x, int32_t y, std::string_view text) {
  if (pixels_.empty()) return;
  if (!(stripValid_ && y == stripY_ && text == stripText_) && !SetStrip(y, text)) {
    Settle();
    DrawGlyphs(x, y, text);
    return;
  }
  // Picture column k shows strip column k - x + stripOrigin_.
  const int64_t shift = stripOrigin_ - int64_t{x};
  const int64_t first = std::max<int64_t>(0, -shift);
  const int64_t end = std::min<int64_t>(width_, stripWidth_ - shift);
  if (first >= end) {
    Settle();
    return;
  }
  const size_t columns = static_cast<size_t>(end - first);
  const bool blank = blank_;
  blank_ = false;
  for (int32_t r = 0; r < height_; ++r) {
    uint8_t* row = pixels_.data() + static_cast<size_t>(r) * static_cast<size_t>(width_);
    uint8_t* target = row + first;
    const uint8_t* source = strip_.data() + static_cast<size_t>(r) * static_cast<size_t>(stripWidth_) +
                            static_cast<size_t>(first + shift);
    if (blank) {
      // The cleared row in one pass: zeros around the strip's columns.
      std::memset(row, 0, static_cast<size_t>(first));
      std::memcpy(target, source, columns);
      std::memset(target + columns, 0, static_cast<size_t>(width_ - end));
      continue;
    }
    // Pixels are 0 or kInk: ink is laid by an or.
    for (size_t c = 0; c < columns; ++c) target[c] |= source[c];
  }
}

bool FontText::SetStrip(int32_t y, std::string_view text) {
  // A strip larger than this is not kept; such a text is drawn glyph by glyph.
  constexpr int64_t kMaxStripBytes = int64_t{8} << 20;
  stripValid_ = false;
  // The columns the text's ink takes, from its pen origin.
  int64_t left = 0, right = 0;
  bool inked = false;
  font_->Set(0, text, [&](const Glyph& g, int64_t pen) {
    if (g.width <= 0 || g.rows <= 0) return;
    left = inked ? std::min(left, pen + g.left) : pen + g.left;
    right = inked ? std::max(right, pen + g.left + g.width) : pen + g.left + g.width;
    inked = true;
  });
  const int64_t width = inked ? right - left : 0;
  if (width * height_ > kMaxStripBytes) return false;
  stripText_.assign(text.data(), text.size());
  stripY_ = y;
  stripOrigin_ = -left;
  stripWidth_ = width;
  strip_.assign(static_cast<size_t>(width) * static_cast<size_t>(height_), 0);
  const int64_t baseline = int64_t{y} + font_->ascender;
  font_->Set(stripOrigin_, text, [&](const Glyph& g, int64_t pen) {
    if (g.width <= 0 || g.rows <= 0) return;
    const uint8_t* bits = font_->bits.data();
    const int64_t column = pen + g.left, top = baseline - g.top;
    const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(g.rows, height_ - top);
    for (int64_t r = r0; r < r1; ++r) {
      const uint8_t* source = bits + g.offset + static_cast<size_t>(r) * static_cast<size_t>(g.pitch);
      uint8_t* target =
          strip_.data() + static_cast<size_t>(top + r) * static_cast<size_t>(stripWidth_) + column;
      for (int64_t c = 0; c < g.width; ++c) {
        if (source[c >> 3] & (0x80 >> (c & 7))) target[c] = kInk;
      }
    }
  });
  stripValid_ = true;
  return true;
}

void FontText::DrawGlyphs(int32_t x, int32_t y, std::string_view text) {
  const int64_t baseline = int64_t{y} + font_->ascender;
  font_->Set(x, text, [&](const Glyph& g, int64_t pen) {
    // Rendering a glyph may move the bits: the pointer is taken per glyph.
    const uint8_t* bits = font_->bits.data();
    const int64_t left = pen + g.left, top = baseline - g.top;
    // The part of the glyph's box inside the picture, in glyph coordinates.
    const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min<int64_t>(g.width, width_ - left);
    const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(g.rows, height_ - top);
    // Most glyphs of a long text lie wholly outside the picture.
    if (c0 >= c1) return;
    for (int64_t r = r0; r < r1; ++r) {
      const uint8_t* source = bits + g.offset + static_cast<size_t>(r) * static_cast<size_t>(g.pitch);
      uint8_t* target = pixels_.data() + static_cast<size_t>(top + r) * static_cast<size_t>(width_) + left;
      int64_t c = c0;
      // Pixels are 0 or kInk (all ones), so ink is laid by an or, and
      // eight columns of a whole byte at once.
      for (; c < c1 && (c & 7) != 0; ++c)
        target[c] |= static_cast<uint8_t>(-((source[c >> 3] >> (7 - (c & 7))) & 1));
      for (; c + 8 <= c1; c += 8) {
        const uint8_t byte = source[c >> 3];
        if (byte == 0) continue;
        uint64_t ink, under;
        std::memcpy(&ink, kInkOfByte.bytes[byte], 8);
        std::memcpy(&under, target + c, 8);
        under |= ink;
        std::memcpy(target + c, &under, 8);
      }
      for (; c < c1; ++c) target[c] |= static_cast<uint8_t>(-((source[c >> 3] >> (7 - (c & 7))) & 1));
    }
  });
}

const uint8_t* FontText::Row(int32_t y) const {
  if (y < 0 || y >= height_) return nullptr;
  Settle();
  return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

std::string FontText::FaceDescription() const {
  const FT_Face face = font_->face;
  if (face == nullptr) return {};
  std::string text = face->family_name != nullptr ? face->family_name : "";
  if (face->style_name != nullptr) text += std::string(text.empty() ? "" : " ") + face->style_name;
  return text;
}

}  // namespace selv::posix
