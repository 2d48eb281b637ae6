#include <ft2build.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include FT_FREETYPE_H

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/FontText.h"
#include "platform/Utf8.h"

namespace selv::posix {
namespace {

// The banner's picture and font size.
constexpr int32_t kWidth = 161;
constexpr int32_t kHeight = 32;
constexpr int32_t kPoints = 18;

std::vector<uint8_t> Pixels(const TextPicture& picture) {
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < picture.Height(); ++y)
    pixels.insert(pixels.end(), picture.Row(y), picture.Row(y) + picture.Width());
  return pixels;
}

struct Ink {
  int count = 0;
  int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;  // inclusive bounds
  bool onlyZeroOr255 = true;
};

Ink InkOf(const TextPicture& picture) {
  Ink ink;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const uint8_t p = picture.Row(y)[x];
      if (p == 0) continue;
      if (p != 255) ink.onlyZeroOr255 = false;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// A fresh picture with the text drawn once.
std::vector<uint8_t> Render(std::string_view face, std::string_view text, int32_t x = 0, int32_t y = 2,
                            int32_t width = kWidth, int32_t height = kHeight) {
  FontText picture;
  picture.Prepare(width, height, face, kPoints);
  picture.Clear();
  picture.DrawText(x, y, text);
  return Pixels(picture);
}

int InkCount(const std::vector<uint8_t>& pixels) {
  int n = 0;
  for (uint8_t p : pixels) n += p != 0;
  return n;
}

TEST(FontTextTest, EmptyUntilPrepared) {
  FontText picture;
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_EQ(picture.TextWidth("Selvarinth"), 0);
  picture.Clear();
  picture.DrawText(0, 0, "Selvarinth");  // nothing to draw into
  EXPECT_EQ(picture.Row(0), nullptr);
}

TEST(FontTextTest, PlatformOffersFontText) {
  headless::HeadlessPlatform platform;
  std::unique_ptr<TextPicture> picture = platform.CreateTextPicture();
  ASSERT_NE(picture, nullptr);
  picture->Prepare(kWidth, kHeight, "", kPoints);
  picture->Clear();
  picture->DrawText(0, 2, "Selvarinth");
  EXPECT_EQ(picture->Width(), kWidth);
  EXPECT_EQ(picture->Height(), kHeight);
  EXPECT_GT(InkOf(*picture).count, 200);
}

// Installed faces, the default face, and names no font has: all give
// monochrome ink inside the measured width and the text cell.
class FontTextFaces : public ::testing::TestWithParam<const char*> {};

TEST_P(FontTextFaces, InkLiesInsideTheMeasuredCell) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, GetParam(), kPoints);
  EXPECT_FALSE(picture.FaceDescription().empty()) << "fontconfig found no font at all";
  picture.Clear();
  const int32_t y = 2;
  picture.DrawText(0, y, "Selvarinth");
  const int32_t width = picture.TextWidth("Selvarinth");
  const Ink ink = InkOf(picture);
  // Ten letters at a 24-pixel em hold a few hundred pixels of ink.
  EXPECT_GT(ink.count, 200) << picture.FaceDescription();
  EXPECT_TRUE(ink.onlyZeroOr255);
  // Ten letters are between 3 and 20 pixels wide each at this size.
  EXPECT_GT(width, 30);
  EXPECT_LT(width, 200);
  EXPECT_GE(ink.left, 0);
  EXPECT_LE(ink.left, 3);
  EXPECT_LE(ink.right, width);
  EXPECT_GE(ink.right, width - 6);
  // No descender in the text: the ink ends at the baseline, within the em
  // below the cell's top, and starts below the cell's top.
  EXPECT_GT(ink.top, y);
  EXPECT_GT(ink.bottom, y + 12);
  EXPECT_LE(ink.bottom, y + 24);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontTextFaces,
                         ::testing::Values("", "Arial", "Liberation Sans", "DejaVu Sans", "Liberation Serif",
                                           "Times New Roman", "Courier New", "No Such Face Qwxz",
                                           "\xff\xfe\x80 odd bytes",
                                           "A face name far longer than any font record can hold",
                                           "-:=*?[]{}"));

TEST(FontTextTest, CellTopLeftIsTheDrawingPosition) {
  // With the cell's top at row 0 nothing is cut off; moving the position
  // moves the ink by exactly as much.
  const std::vector<uint8_t> atOrigin = Render("", "Selvarinth", 0, 0);
  const std::vector<uint8_t> moved = Render("", "Selvarinth", 5, 4);
  EXPECT_EQ(InkCount(atOrigin), InkCount(moved));
  for (int32_t y = 0; y + 4 < kHeight; ++y)
    for (int32_t x = 0; x + 5 < kWidth; ++x)
      ASSERT_EQ(atOrigin[y * kWidth + x], moved[(y + 4) * kWidth + x + 5]) << x << "," << y;
}

TEST(FontTextTest, WiderTextMeasuresWider) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  const struct {
    const char* narrow;
    const char* wide;
  } cases[] = {
      {"i", "W"}, {"a", "aa"}, {"Sel", "Selvarinth"}, {"", "."}, {"Selvarinth", "Selvarinth Selvarinth"}};
  for (const auto& c : cases) {
    EXPECT_LT(picture.TextWidth(c.narrow), picture.TextWidth(c.wide)) << c.narrow << " / " << c.wide;
  }
  // Twice the size, about twice the width.
  const int32_t at18 = picture.TextWidth("Selvarinth");
  picture.Prepare(kWidth, kHeight, "", 2 * kPoints);
  const int32_t at36 = picture.TextWidth("Selvarinth");
  EXPECT_GE(at36, 2 * at18 - 10);
  EXPECT_LE(at36, 2 * at18 + 10);
}

TEST(FontTextTest, WidthIsTheSumOfAdvancesWithoutKerning) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "Liberation Sans", kPoints);
  ASSERT_EQ(picture.FaceDescription(), "Liberation Sans Regular") << "the set-up installs fonts-liberation";
  // "AV" is a kerned pair in this face; text is set without kerning, as the
  // system's text output on Windows sets it.
  EXPECT_EQ(picture.TextWidth("AV"), picture.TextWidth("A") + picture.TextWidth("V"));
  EXPECT_EQ(picture.TextWidth("ab"), picture.TextWidth("a") + picture.TextWidth("b"));
  // The second glyph of "ab" sits where "a" ends.
  picture.Clear();
  picture.DrawText(0, 2, "ab");
  const std::vector<uint8_t> together = Pixels(picture);
  picture.Clear();
  picture.DrawText(0, 2, "a");
  picture.DrawText(picture.TextWidth("a"), 2, "b");
  EXPECT_EQ(Pixels(picture), together);
}

// Liberation Sans has Arial's metrics: advances (per 1000 of the em) S 667,
// e 556, l 222, v 500, a 556, r 333, i 222, n 556, t 278, h 556; capital
// height 716, ascent 905. At 18 points and 96 dpi the em is 24 pixels.
TEST(FontTextTest, EighteenPointsIsATwentyFourPixelEm) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "Liberation Sans", kPoints);
  ASSERT_EQ(picture.FaceDescription(), "Liberation Sans Regular") << "the set-up installs fonts-liberation";
  // Unhinted 106.7 pixels; hinting moves each advance by less than a pixel.
  const int32_t width = picture.TextWidth("Selvarinth");
  EXPECT_GE(width, 102);
  EXPECT_LE(width, 111);
  picture.Clear();
  const int32_t y = 3;
  picture.DrawText(0, y, "H");
  const Ink ink = InkOf(picture);
  // 17.2 pixels of capital height, standing on the baseline 21.7 pixels
  // below the cell's top.
  EXPECT_GE(ink.bottom - ink.top + 1, 16);
  EXPECT_LE(ink.bottom - ink.top + 1, 18);
  EXPECT_GE(ink.bottom + 1, y + 21);
  EXPECT_LE(ink.bottom + 1, y + 22);
}

// A colour emoji from the emoji font (fixed pictures of 109 pixels) is drawn
// at the line's size, as its picture's coverage: the 24-pixel em scales the
// dancer's 136-pixel advance to 30 pixels, and its ink stands within the
// line instead of a blob larger than the banner.
TEST(FontTextTest, AColourEmojiIsDrawnAtTheLinesSize) {
  const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face emoji = nullptr;
  if (FT_New_Face(library, kEmojiFont, 0, &emoji) != 0) {
    FT_Done_FreeType(library);
    FAIL() << "no colour emoji font (./run setup installs fonts-noto-color-emoji)";
  }
  ASSERT_GT(emoji->num_fixed_sizes, 0);
  ASSERT_EQ(FT_Select_Size(emoji, 0), 0);
  const double scale = 24.0 / emoji->size->metrics.y_ppem;
  ASSERT_EQ(FT_Load_Glyph(emoji, FT_Get_Char_Index(emoji, 0x1F483), FT_LOAD_COLOR), 0);
  const int32_t advance = static_cast<int32_t>(std::lround(emoji->glyph->advance.x / 64.0 * scale));
  const int32_t rows = static_cast<int32_t>(std::lround(emoji->glyph->bitmap.rows * scale));
  FT_Done_Face(emoji);
  FT_Done_FreeType(library);

  FontText picture;
  picture.Prepare(400, 48, "Liberation Sans", kPoints);
  const int32_t a = picture.TextWidth("A");
  EXPECT_EQ(picture.TextWidth("A\xf0\x9f\x92\x83") - a, advance);  // U+1F483 DANCER
  picture.Clear();
  picture.DrawText(0, 8, "\xf0\x9f\x92\x83");
  const Ink ink = InkOf(picture);
  ASSERT_GT(ink.count, 100) << "the dancer has no ink";
  EXPECT_LE(ink.right, advance);
  EXPECT_LE(ink.bottom - ink.top + 1, rows);
  EXPECT_GE(ink.bottom - ink.top + 1, rows / 2);
  EXPECT_TRUE(ink.onlyZeroOr255);
}

TEST(FontTextTest, SameFaceAndTextGiveTheSamePixels) {
  const std::vector<uint8_t> first = Render("Arial", "Selvarinth 1999");
  EXPECT_EQ(Render("Arial", "Selvarinth 1999"), first);

  // One picture prepared again, with the same font, another one and back.
  FontText picture;
  for (const char* face : {"Arial", "Arial", "DejaVu Serif", "Arial"}) {
    picture.Prepare(kWidth, kHeight, face, kPoints);
    picture.Clear();
    picture.DrawText(0, 2, "Selvarinth 1999");
    if (std::string(face) == "Arial") {
      EXPECT_EQ(Pixels(picture), first);
    } else {
      EXPECT_NE(Pixels(picture), first);
    }
  }
  // Another size and back.
  picture.Prepare(kWidth, kHeight, "Arial", 12);
  picture.Clear();
  picture.DrawText(0, 2, "Selvarinth 1999");
  EXPECT_NE(Pixels(picture), first);
  picture.Prepare(kWidth, kHeight, "Arial", kPoints);
  picture.Clear();
  picture.DrawText(0, 2, "Selvarinth 1999");
  EXPECT_EQ(Pixels(picture), first);
}

TEST(FontTextTest, EmptyTextDrawsNothingAndMeasuresZero) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  picture.Clear();
  picture.DrawText(0, 2, "");
  EXPECT_EQ(picture.TextWidth(""), 0);
  EXPECT_EQ(InkOf(picture).count, 0);
}

TEST(FontTextTest, ClearRemovesAllInk) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  picture.DrawText(0, 2, "Selvarinth");
  ASSERT_GT(InkOf(picture).count, 0);
  picture.Clear();
  EXPECT_EQ(InkOf(picture).count, 0);
}

// A scrolling title: each frame clears the picture and draws the text a
// little further left. Every frame equals the text drawn once into a fresh
// picture; text drawn over it without a clear adds its ink.
TEST(FontTextTest, EachClearedFrameOfAScrollingTextIsTheTextDrawnAfresh) {
  const std::string text = "Selvarinth scrolls a title much wider than its box";
  FontText scrolled;
  scrolled.Prepare(kWidth, kHeight, "", kPoints);
  const int32_t width = scrolled.TextWidth(text);
  ASSERT_GT(width, kWidth);
  auto rows = [](const TextPicture& picture) {
    std::vector<uint8_t> all;
    for (int32_t y = 0; y < picture.Height(); ++y)
      all.insert(all.end(), picture.Row(y), picture.Row(y) + picture.Width());
    return all;
  };
  for (const int32_t x : {0, -3, -60, -(width - kWidth), -width + 5, -width - 40}) {
    scrolled.Clear();
    scrolled.DrawText(x, 2, text);
    FontText fresh;
    fresh.Prepare(kWidth, kHeight, "", kPoints);
    fresh.DrawText(x, 2, text);
    ASSERT_EQ(rows(scrolled), rows(fresh)) << "at " << x;
  }
  scrolled.Clear();
  scrolled.DrawText(-3, 2, text);
  scrolled.DrawText(20, 2, "Over");
  FontText fresh;
  fresh.Prepare(kWidth, kHeight, "", kPoints);
  fresh.DrawText(-3, 2, text);
  fresh.DrawText(20, 2, "Over");
  EXPECT_EQ(rows(scrolled), rows(fresh)) << "drawn over without a clear";
}

// Text drawn partly or wholly outside the picture gives exactly the part of
// the same text drawn into a larger picture that the picture covers.
TEST(FontTextTest, DrawingOutsideThePictureIsClipped) {
  const std::string text = "Selvarinth Selvarinth";
  constexpr int32_t kMargin = 400;
  FontText big;
  big.Prepare(kWidth + 2 * kMargin, kHeight + 2 * kMargin, "", kPoints);
  const int32_t width = big.TextWidth(text);
  const struct {
    int32_t x, y;
  } positions[] = {{-30, 2},
                   {-width + 8, 2},
                   {-width, 2},
                   {150, 2},
                   {kWidth, 2},
                   {5, -10},
                   {5, -30},
                   {5, 25},
                   {5, kHeight},
                   {-50, 20},
                   {140, -15},
                   {-kMargin, -kMargin},
                   {kWidth - 1, kHeight - 1}};
  FontText small;
  small.Prepare(kWidth, kHeight, "", kPoints);
  for (const auto& p : positions) {
    big.Clear();
    big.DrawText(p.x + kMargin, p.y + kMargin, text);
    small.Clear();
    small.DrawText(p.x, p.y, text);
    int inside = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ASSERT_EQ(small.Row(y)[x], big.Row(y + kMargin)[x + kMargin]) << "at " << p.x << "," << p.y;
        inside += small.Row(y)[x] != 0;
      }
    }
    EXPECT_GT(InkOf(big).count, 400) << "at " << p.x << "," << p.y;
    if (p.x >= kWidth || p.y >= kHeight || p.x + width <= 0 || p.y <= -kHeight) {
      EXPECT_EQ(inside, 0) << "at " << p.x << "," << p.y;
    }
  }
  // Positions no text reaches.
  for (const auto& p : std::vector<std::pair<int32_t, int32_t>>{
           {INT_MIN, 2}, {INT_MAX, 2}, {0, INT_MIN}, {0, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}) {
    small.Clear();
    small.DrawText(p.first, p.second, text);
    EXPECT_EQ(InkOf(small).count, 0) << p.first << "," << p.second;
  }
}

TEST(FontTextTest, OddSizesDoNotBreakIt) {
  FontText picture;
  const struct {
    int32_t width, height, points;
  } cases[] = {{0, 0, kPoints},           {1, 1, kPoints},        {-5, -5, kPoints},
               {kWidth, kHeight, 0},      {kWidth, kHeight, -18}, {kWidth, kHeight, 1},
               {kWidth, kHeight, 100000}, {100000, 3, kPoints},   {kWidth, kHeight, INT_MIN},
               {kWidth, kHeight, INT_MAX}};
  for (const auto& c : cases) {
    picture.Prepare(c.width, c.height, "", c.points);
    EXPECT_GE(picture.Width(), 0);
    EXPECT_GE(picture.Height(), 0);
    EXPECT_LE(picture.Width(), std::max(c.width, 0));
    EXPECT_LE(picture.Height(), std::max(c.height, 0));
    picture.Clear();
    picture.DrawText(0, 0, "Selvarinth");
    EXPECT_GE(picture.TextWidth("Selvarinth"), 0);
    for (int32_t y = 0; y < picture.Height(); ++y) ASSERT_NE(picture.Row(y), nullptr);
  }
}

TEST(FontTextTest, EightBitTextIsWindows1252) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  // e acute is an e with ink above it, wider than nothing.
  const int32_t cafe = picture.TextWidth("Cafe");
  EXPECT_EQ(picture.TextWidth("Caf\xe9"), cafe);
  picture.Clear();
  picture.DrawText(0, 2, "Cafe");
  const Ink plain = InkOf(picture);
  picture.Clear();
  picture.DrawText(0, 2, "Caf\xe9");
  const Ink accented = InkOf(picture);
  EXPECT_GT(accented.count, plain.count);
  EXPECT_LT(accented.top, plain.top);

  // The euro sign of 0x80 is a real glyph, not the font's missing-glyph box.
  picture.Clear();
  picture.DrawText(0, 2, "\x80");
  const std::vector<uint8_t> euro = Pixels(picture);
  picture.Clear();
  picture.DrawText(0, 2, "\x81");  // unassigned: the missing-glyph box at most
  EXPECT_NE(Pixels(picture), euro);
  EXPECT_GT(InkCount(euro), 20);

  // Every byte value measures and draws.
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  all += '\0';
  EXPECT_GT(picture.TextWidth(all), 0);
  picture.Clear();
  picture.DrawText(-100, 2, all);
}

// A text of UTF-8 characters: each is drawn with its own glyph, from the
// chosen face or, where it lacks one, from a font fontconfig offers in its
// place. The cell of character k spans the widths of the text's first k and
// k + 1 characters; every character that is not a space (nor a mark, which
// lies over its letter) has ink in its own cell.
struct TitleCase {
  std::string_view name;
  std::string_view face;
  std::vector<std::string_view> chars;  // the text, a character each
  bool needsCjkFont = false;
};

bool CjkFontInstalled() {
  const std::vector<std::string> names = InstalledFamilyNames();
  return std::find(names.begin(), names.end(), "WenQuanYi Micro Hei") != names.end();
}

std::string Joined(const std::vector<std::string_view>& chars) {
  std::string text;
  for (std::string_view c : chars) text += c;
  return text;
}

// The picture of a text drawn alone at (0, 2).
std::vector<uint8_t> PictureOf(FontText& picture, std::string_view text) {
  picture.Clear();
  picture.DrawText(0, 2, text);
  return Pixels(picture);
}

TEST(FontTextTest, TitlesInAnyScriptHaveInkInEachCharactersCell) {
  const TitleCase cases[] = {
      {"ascii", "", {"S", "o", "n", "g", " ", "7"}},
      {"latin", "", {"J", "\xc3\xb3", "g", "a", " ", "\xc3\x86", "\xc3\xb8", "\xc5\x81"}},
      {"cyrillic", "", {"\xd0\x9c", "\xd0\xb8", "\xd1\x80", " ", "\xd0\xaf"}},
      {"greek", "", {"\xce\xa9", "\xce\xb4", "\xce\xae"}},
      {"cjk", "", {"\xe4\xb8\x8a", "\xe6\xb5\xb7", "\xe6\x9d\xb1"}, true},
      {"mixed",
       "Liberation Sans",
       {"A", "\xc3\xa9", " ", "\xd0\x96", "\xce\xbb", " ", "\xe4\xb8\x8a", "1"},
       true},
      {"latin in a face without it", "Liberation Serif", {"\xc5\x90", "\xc8\x9b"}},
  };
  const bool cjk = CjkFontInstalled();
  for (const TitleCase& c : cases) {
    if (c.needsCjkFont && !cjk) {
      ADD_FAILURE() << c.name << ": no CJK font installed (./run setup installs fonts-wqy-microhei)";
      continue;
    }
    FontText picture;
    picture.Prepare(1000, kHeight, c.face, kPoints);
    const std::string text = Joined(c.chars);
    const std::vector<uint8_t> pixels = PictureOf(picture, text);
    std::string prefix;
    for (size_t k = 0; k < c.chars.size(); ++k) {
      const int32_t left = picture.TextWidth(prefix);
      prefix += c.chars[k];
      const int32_t right = picture.TextWidth(prefix);
      EXPECT_GT(right, left) << c.name << " character " << k << " has no advance";
      if (c.chars[k] == " ") continue;
      int ink = 0;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = std::max(left, 0); x < right; ++x)
          ink += pixels[static_cast<size_t>(y) * 1000 + x] != 0;
      EXPECT_GT(ink, 8) << c.name << " character " << k << " has no ink in its cell";
    }
    EXPECT_EQ(picture.TextWidth(text), picture.TextWidth(prefix));
  }
}

// The golden picture of a title in each script family, set by hand from the
// fonts' own glyph images (as FreeType renders them, monochrome, at the
// 24-pixel em of 18 points): the glyphs side by side at their rounded
// advances without kerning, from the cell's top-left at (0, 2), each glyph's
// image at its bearing from the pen on a baseline the requested face's
// ascender below the cell's top. A character the face lacks comes from the
// font named for it, the one installed font that has it. The fonts are the
// Debian packages the set-up installs.
struct GoldenFont {
  FT_Face face = nullptr;
  explicit GoldenFont(FT_Library library, const char* file) {
    if (FT_New_Face(library, file, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, 24) != 0) face = nullptr;
  }
  ~GoldenFont() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

TEST(FontTextTest, EachScriptsTitleIsItsFontsGlyphsSideBySide) {
  constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  constexpr const char* kWenQuanYi = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  struct Case {
    std::string_view name;
    std::vector<char32_t> text;
    const char* lackingFromFile;  // the font of the characters the face lacks
  };
  const Case cases[] = {
      {"latin with accents", {U'J', U'\u00f3', U'g', U'a', U' ', U'\u00c6', U'\u00f8', U'\u0141'}, nullptr},
      {"cyrillic", {U'\u041c', U'\u0438', U'\u0440', U' ', U'\u042f'}, nullptr},
      {"greek", {U'\u03a9', U'\u03b4', U'\u03ae'}, nullptr},
      {"cjk", {U'\u4e0a', U'\u6d77', U'\u6771'}, kWenQuanYi},
  };
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  constexpr int32_t kGoldenWidth = 200;
  for (const Case& c : cases) {
    GoldenFont main(library, kLiberation);
    ASSERT_NE(main.face, nullptr) << kLiberation << " (./run setup installs fonts-liberation)";
    std::unique_ptr<GoldenFont> lacking;
    if (c.lackingFromFile != nullptr) {
      lacking = std::make_unique<GoldenFont>(library, c.lackingFromFile);
      ASSERT_NE(lacking->face, nullptr) << c.lackingFromFile << " (./run setup installs fonts-wqy-microhei)";
    }
    std::vector<uint8_t> golden(static_cast<size_t>(kGoldenWidth) * kHeight, 0);
    const int32_t baseline = 2 + static_cast<int32_t>((main.face->size->metrics.ascender + 63) >> 6);
    int32_t pen = 0;
    std::string utf8;
    for (char32_t code : c.text) {
      selv::AppendUtf8(utf8, static_cast<uint32_t>(code));
      FT_Face face = FT_Get_Char_Index(main.face, code) != 0 ? main.face : nullptr;
      if (face == nullptr && lacking && FT_Get_Char_Index(lacking->face, code) != 0) face = lacking->face;
      ASSERT_NE(face, nullptr) << c.name << ": no font named has U+" << std::hex
                               << static_cast<uint32_t>(code);
      ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      ASSERT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_MONO) << c.name;
      for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
        for (int32_t col = 0; col < static_cast<int32_t>(bitmap.width); ++col) {
          const unsigned char byte = bitmap.buffer[r * bitmap.pitch + col / 8];
          if ((byte & (0x80 >> (col % 8))) == 0) continue;
          const int32_t x = pen + slot->bitmap_left + col, y = baseline - slot->bitmap_top + r;
          if (x >= 0 && x < kGoldenWidth && y >= 0 && y < kHeight)
            golden[static_cast<size_t>(y) * kGoldenWidth + static_cast<size_t>(x)] = 255;
        }
      }
      pen += static_cast<int32_t>((slot->advance.x + 32) >> 6);
    }
    EXPECT_GT(InkCount(golden), 40) << c.name;
    FontText picture;
    picture.Prepare(kGoldenWidth, kHeight, "Liberation Sans", kPoints);
    EXPECT_EQ(picture.TextWidth(utf8), pen) << c.name;
    EXPECT_EQ(Render("Liberation Sans", utf8, 0, 2, kGoldenWidth), golden) << c.name;
  }
  FT_Done_FreeType(library);
}

// A character the face lacks is drawn with another font's glyph, not the
// face's missing-glyph shape, and one character takes one glyph (its bytes
// are not read as Windows-1252 characters).
TEST(FontTextTest, CharactersAreGlyphsOfTheirOwn) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "Liberation Sans", kPoints);
  // A code of the private use plane: no font has it.
  const std::vector<uint8_t> missing = PictureOf(picture, "\xf3\xbf\xbf\xbd");
  struct Case {
    std::string_view text;
    std::string_view asBytes;  // the same bytes as Windows-1252 characters
    bool cjk;
  };
  const Case cases[] = {
      {"\xd0\xaf", "\xc3\x90\xc2\xaf", false},                  // Cyrillic ya
      {"\xc3\xa9", "\xc3\x83\xc2\xa9", false},                  // e acute
      {"\xe2\x82\xac", "\xc3\xa2\xe2\x80\x9a\xc2\xac", false},  // the euro sign
      {"\xe4\xb8\x8a", "\xc3\xa4\xc2\xb8\xc5\xa0", true},       // CJK "up"
  };
  const bool cjk = CjkFontInstalled();
  for (const Case& c : cases) {
    if (c.cjk && !cjk) {
      ADD_FAILURE() << "no CJK font installed";
      continue;
    }
    const std::vector<uint8_t> drawn = PictureOf(picture, c.text);
    EXPECT_GT(InkCount(drawn), 10) << c.text;
    EXPECT_NE(drawn, missing) << c.text;
    EXPECT_NE(drawn, PictureOf(picture, c.asBytes)) << c.text;
    EXPECT_LT(picture.TextWidth(c.text), picture.TextWidth(c.asBytes)) << c.text;
  }
  if (cjk) {
    // An ideograph of the CJK font is as wide as its em: 24 pixels at 18
    // points, so two of them are 48.
    EXPECT_EQ(picture.TextWidth("\xe4\xb8\x8a\xe6\xb5\xb7"), 48);
  }
}

// A combining mark lies over its letter: no advance of its own, ink above
// the letter's.
TEST(FontTextTest, ACombiningMarkLiesOverItsLetter) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "DejaVu Sans", kPoints);
  EXPECT_EQ(picture.TextWidth("e\xcc\x81"), picture.TextWidth("e"));
  picture.Clear();
  picture.DrawText(10, 2, "e");
  const Ink plain = InkOf(picture);
  picture.Clear();
  picture.DrawText(10, 2, "e\xcc\x81");
  const Ink marked = InkOf(picture);
  EXPECT_GT(marked.count, plain.count);
  EXPECT_LT(marked.top, plain.top);
}

// Bytes that are not UTF-8 never stop the text nor read past it: each is
// drawn as its Windows-1252 character, and a sequence cut short at the end
// of the text is its bytes.
TEST(FontTextTest, BytesThatAreNotUtf8AreWindows1252) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  EXPECT_EQ(PictureOf(picture, "Caf\xe9"), PictureOf(picture, "Caf\xc3\xa9"));
  EXPECT_EQ(picture.TextWidth("A\xe6\xb5"), picture.TextWidth("A\xc3\xa6\xc2\xb5"));
  const std::string cut = "Ab\xf0\x9f\x8e";
  EXPECT_EQ(picture.TextWidth(std::string_view(cut.data(), cut.size())),
            picture.TextWidth("Ab\xc3\xb0\xc5\xb8\xc5\xbd"));
  // A caption of 64 KB of mixed bytes measures and draws.
  std::string big;
  for (int i = 0; big.size() < 64 * 1024; ++i)
    big += i % 3 == 0 ? "\xd0\xaf" : i % 3 == 1 ? "\xe4\xb8\x8a" : "\xc3";
  EXPECT_GT(picture.TextWidth(big), 1000);
  picture.Clear();
  picture.DrawText(-500, 2, big);
  EXPECT_GT(InkOf(picture).count, 0);
}

TEST(FontTextTest, OverlongTextIsMeasuredWithoutOverflow) {
  FontText picture;
  picture.Prepare(kWidth, kHeight, "", kPoints);
  const std::string text(200000, 'W');
  const int32_t width = picture.TextWidth(text);
  EXPECT_GT(width, picture.TextWidth("W") * 199000);
  picture.Clear();
  picture.DrawText(-width + 100, 2, text);
  EXPECT_GT(InkOf(picture).count, 0);
}

// Without any font at all the picture still works and stays blank.
TEST(FontTextTest, NoFontsGiveABlankPicture) {
  TempDir dir;
  const std::filesystem::path config = dir.path / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  for (const std::filesystem::path& file : {config, dir.path / "missing.conf"}) {
    FontText picture(file.string());
    picture.Prepare(kWidth, kHeight, "Arial", kPoints);
    EXPECT_EQ(picture.FaceDescription(), "");
    EXPECT_EQ(picture.Width(), kWidth);
    EXPECT_EQ(picture.Height(), kHeight);
    picture.Clear();
    picture.DrawText(0, 2, "Selvarinth");
    EXPECT_EQ(picture.TextWidth("Selvarinth"), 0);
    EXPECT_EQ(InkOf(picture).count, 0);
  }
}

// The font list names families as the system's list on Windows does: a
// font's own family name record, which fontconfig gives last of the names in
// its first language, after the family grouping widths and weights.
TEST(FontFamilyListTest, FamiliesAreNamedAsTheSystemsFontListNamesThem) {
  struct Case {
    std::vector<FamilyName> names;
    const char* listed;
  };
  const Case cases[] = {
      {{{"DejaVu Sans", "en"}}, "DejaVu Sans"},
      {{{"DejaVu Sans", "en"}, {"DejaVu Sans Condensed", "en"}}, "DejaVu Sans Condensed"},
      {{{"DejaVu Sans", "en"}, {"DejaVu Sans Light", "en"}}, "DejaVu Sans Light"},
      // Translations of the names do not count.
      {{{"Noto Sans CJK JP", "en"},
        {"Noto Sans CJK JP", "ja"},
        {"Noto Sans CJK JP Bold", "en"},
        {"Noto Sans CJK JP Bold", "ja"}},
       "Noto Sans CJK JP Bold"},
      {{{"Sans", ""}}, "Sans"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ListedFamilyName(c.names), c.listed) << c.listed;
}

// The DejaVu fonts as fontconfig reads them from their files: the condensed
// and the extra-light faces are families of their own, bold and oblique
// faces join their family.
TEST(FontFamilyListTest, InstalledCondensedAndLightFacesAreFamiliesOfTheirOwn) {
  const std::filesystem::path fonts = "/usr/share/fonts/truetype/dejavu";
  const char* files[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",
                         "DejaVuSans-Oblique.ttf",  "DejaVuSans-ExtraLight.ttf",
                         "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
                         "DejaVuSerif-Italic.ttf"};
  TempDir dir;
  for (const char* file : files) {
    if (!std::filesystem::exists(fonts / file)) GTEST_SKIP() << "no " << (fonts / file).string();
    std::filesystem::copy_file(fonts / file, dir.path / file);
  }
  const std::filesystem::path config = dir.path / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.path.string()
                        << "</dir><cachedir>" << (dir.path / "cache").string()
                        << "</cachedir></fontconfig>\n";
  std::vector<std::string> names = InstalledFamilyNames(config.string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Sans Light",
                                             "DejaVu Serif"}));
  // Each one is a face name the banner's text is drawn with, in the face
  // the system would choose for it.
  const std::pair<const char*, const char*> faces[] = {{"DejaVu Sans", "DejaVu Sans Book"},
                                                       {"DejaVu Sans Condensed", "DejaVu Sans Condensed"},
                                                       {"DejaVu Sans Light", "DejaVu Sans ExtraLight"},
                                                       {"DejaVu Serif", "DejaVu Serif Italic"}};
  for (const auto& [name, face] : faces) {
    FontText picture(config.string());
    picture.Prepare(kWidth, kHeight, name, kPoints);
    EXPECT_EQ(picture.FaceDescription(), face) << name;
  }
}

}  // namespace
}  // namespace selv::posix
