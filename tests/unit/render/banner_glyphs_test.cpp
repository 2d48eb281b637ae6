// The built-in font of the banner: the five glyph tables and the rows a text
// gives.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "render/BannerGlyphs.h"

namespace selv {
namespace {

// The tables are written with '#' for a lit dot and '.' for a blank; the row strings
// hold '1' and ' '.
std::string Dots(std::string_view part) {
  std::string s(part);
  for (char& c : s) c = c == '#' ? kLitDot : kDarkDot;
  return s;
}

using Rows = std::array<std::string, kGlyphRows>;

Rows RowsOf(std::string_view text) {
  std::string rows[kGlyphRows];
  AppendGlyphRows(rows, text);
  Rows out;
  for (int32_t r = 0; r < kGlyphRows; ++r) out[r] = rows[r];
  return out;
}

Rows DotRows(std::array<std::string_view, kGlyphRows> part) {
  Rows out;
  for (int32_t r = 0; r < kGlyphRows; ++r) out[r] = Dots(part[r]);
  return out;
}

TEST(BannerGlyphsTest, TablesHoldSixRowsOfTheirGlyphsWidth) {
  struct Shape {
    const std::string_view* rows;
    int32_t glyphs, width;
  };
  const Shape shapes[] = {
      {PunctGlyphs, 16, 6}, {DigitGlyphs, 10, 5}, {SymbolGlyphs, 7, 6},
      {UpperGlyphs, 32, 6}, {LowerGlyphs, 30, 6},
  };
  for (const Shape& shape : shapes) {
    for (int32_t r = 0; r < kGlyphRows; ++r) {
      EXPECT_EQ(shape.rows[r].size(), static_cast<size_t>(shape.glyphs * shape.width)) << "row " << r;
      EXPECT_EQ(shape.rows[r].find_first_not_of("1 "), std::string_view::npos) << "row " << r;
    }
  }
}

TEST(BannerGlyphsTest, CodeRangesChooseTheirTables) {
  struct Range {
    uint8_t code;
    const std::string_view* rows;
    int32_t width;
  };
  const Range ranges[] = {
      {32, PunctGlyphs, 6},  {47, PunctGlyphs, 6},  {48, DigitGlyphs, 5}, {57, DigitGlyphs, 5},
      {58, SymbolGlyphs, 6}, {64, SymbolGlyphs, 6}, {65, UpperGlyphs, 6}, {96, UpperGlyphs, 6},
      {97, LowerGlyphs, 6},  {126, LowerGlyphs, 6},
  };
  for (const Range& range : ranges) {
    const GlyphTable* table = GlyphTableFor(range.code);
    ASSERT_NE(table, nullptr) << int{range.code};
    EXPECT_EQ(table->rows, range.rows) << int{range.code};
    EXPECT_EQ(table->width, range.width) << int{range.code};
  }
  for (const int code : {0, 10, 31, 127, 128, 200, 255}) {
    EXPECT_EQ(GlyphTableFor(static_cast<uint8_t>(code)), nullptr) << code;
  }
}

// A sample of glyphs from every table, copied by hand from the tables.
TEST(BannerGlyphsTest, GlyphRowsAreThoseOfTheTables) {
  struct Glyph {
    char c;
    std::array<std::string_view, kGlyphRows> rows;
  };
  const Glyph glyphs[] = {
      {' ', {"......", "......", "......", "......", "......", "......"}},
      {'!', {".##...", ".##...", ".##...", "......", ".##...", "......"}},
      {'#', {".#.#..", "#####.", ".#.#..", "#####.", ".#.#..", "......"}},
      {'%', {"##..#.", "##.#..", "..#...", ".#.##.", "#..##.", "......"}},
      {',', {"......", "......", "......", "......", "..#...", ".#...."}},
      {'/', {"....#.", "...#..", "..#...", ".#....", "#.....", "......"}},
      {'0', {".##..", "#.##.", "#..#.", "##.#.", ".##..", "....."}},
      {'4', {"#..#.", "#..#.", ".###.", "...#.", "...#.", "....."}},
      {'7', {"####.", "...#.", "..#..", "..#..", "..#..", "....."}},
      {'9', {".##..", "#..#.", ".###.", "...#.", ".##..", "....."}},
      {':', {"......", "..#...", "......", "......", "..#...", "......"}},
      {'?', {".##...", "#..#..", "..#...", "......", "..#...", "......"}},
      {'@', {".###..", "#...#.", "##..#.", "#.##..", ".####.", "......"}},
      {'A', {".###..", "#...#.", "#####.", "#...#.", "#...#.", "......"}},
      {'B', {"###...", "#..#..", "####..", "#...#.", "####..", "......"}},
      {'M', {".#.#..", "#.#.#.", "#.#.#.", "#...#.", "#...#.", "......"}},
      {'Q', {".###..", "#...#.", "#...#.", "#..##.", ".####.", "......"}},
      {'Z', {"#####.", "...#..", "..#...", ".#....", "#####.", "......"}},
      {'\\', {"#.....", ".#....", "..#...", "...#..", "....#.", "......"}},
      {'_', {"......", "......", "......", "......", "#####.", "......"}},
      {'`', {"#.....", ".#....", "......", "......", "......", "......"}},
      {'a', {"......", ".###..", "#...#.", "#..##.", ".##.#.", "......"}},
      {'g', {"......", ".###..", "#...#.", ".####.", "....#.", ".###.."}},
      {'j', {"...#..", "......", "...#..", "...#..", "#..#..", ".##..."}},
      {'p', {"......", "####..", "#...#.", "####..", "#.....", "#....."}},
      {'z', {"......", "#####.", "...#..", "..#...", "#####.", "......"}},
      {'|', {"..#...", "..#...", "..#...", "..#...", "..#...", "......"}},
      {'~', {"......", ".##.#.", "#.##..", "......", "......", "......"}},
  };
  for (const Glyph& glyph : glyphs) {
    for (int32_t r = 0; r < kGlyphRows; ++r) {
      EXPECT_EQ(GlyphRow(static_cast<uint8_t>(glyph.c), r), Dots(glyph.rows[r]))
          << "'" << glyph.c << "' row " << r;
    }
  }
}

// Every glyph, as the tables print it: code, rows 0 to 5.
TEST(BannerGlyphsTest, EveryGlyphIsTheTablesGlyph) {
  struct Glyph {
    int code;
    std::array<std::string_view, kGlyphRows> rows;
  };
  const Glyph glyphs[] = {
      // PunctGlyphs
      {32, {"......", "......", "......", "......", "......", "......"}},  // space
      {33, {".##...", ".##...", ".##...", "......", ".##...", "......"}},  // exclamation mark
      {34, {"#.#...", "#.#...", "......", "......", "......", "......"}},  // double quote
      {35, {".#.#..", "#####.", ".#.#..", "#####.", ".#.#..", "......"}},  // number sign
      {36, {"..#...", ".####.", "..#...", "####..", "..#...", "......"}},  // dollar
      {37, {"##..#.", "##.#..", "..#...", ".#.##.", "#..##.", "......"}},  // percent
      {38, {"..#...", ".#.#..", ".##.#.", "#..#..", ".##.#.", "......"}},  // ampersand
      {39, {"...#..", "..#...", "......", "......", "......", "......"}},  // apostrophe
      {40, {"...#..", "..#...", "..#...", "..#...", "...#..", "......"}},  // left parenthesis
      {41, {".#....", "..#...", "..#...", "..#...", ".#....", "......"}},  // right parenthesis
      {42, {"#.#.#.", ".###..", "#####.", ".###..", "#.#.#.", "......"}},  // asterisk
      {43, {"..#...", "..#...", "#####.", "..#...", "..#...", "......"}},  // plus
      {44, {"......", "......", "......", "......", "..#...", ".#...."}},  // comma
      {45, {"......", "......", "#####.", "......", "......", "......"}},  // minus
      {46, {"......", "......", "......", "......", ".#....", "......"}},  // full stop
      {47, {"....#.", "...#..", "..#...", ".#....", "#.....", "......"}},  // slash
      // DigitGlyphs
      {48, {".##..", "#.##.", "#..#.", "##.#.", ".##..", "....."}},  // 0
      {49, {"..##.", "...#.", "...#.", "...#.", "...#.", "....."}},  // 1
      {50, {"###..", "...#.", ".##..", "#....", "####.", "....."}},  // 2
      {51, {"###..", "...#.", ".##..", "...#.", "###..", "....."}},  // 3
      {52, {"#..#.", "#..#.", ".###.", "...#.", "...#.", "....."}},  // 4
      {53, {"####.", "#....", "###..", "...#.", "###..", "....."}},  // 5
      {54, {".##..", "#....", "###..", "#..#.", ".##..", "....."}},  // 6
      {55, {"####.", "...#.", "..#..", "..#..", "..#..", "....."}},  // 7
      {56, {".##..", "#..#.", ".##..", "#..#.", ".##..", "....."}},  // 8
      {57, {".##..", "#..#.", ".###.", "...#.", ".##..", "....."}},  // 9
      // SymbolGlyphs
      {58, {"......", "..#...", "......", "......", "..#...", "......"}},  // colon
      {59, {"......", "..#...", "......", "......", "..#...", ".#...."}},  // semicolon
      {60, {"..#...", ".#....", "#.....", ".#....", "..#...", "......"}},  // less-than
      {61, {"......", "#####.", "......", "#####.", "......", "......"}},  // equals
      {62, {".#....", "..#...", "...#..", "..#...", ".#....", "......"}},  // greater-than
      {63, {".##...", "#..#..", "..#...", "......", "..#...", "......"}},  // question mark
      {64, {".###..", "#...#.", "##..#.", "#.##..", ".####.", "......"}},  // at sign
      // UpperGlyphs
      {65, {".###..", "#...#.", "#####.", "#...#.", "#...#.", "......"}},  // A
      {66, {"###...", "#..#..", "####..", "#...#.", "####..", "......"}},  // B
      {67, {".###..", "#...#.", "#.....", "#...#.", ".###..", "......"}},  // C
      {68, {"####..", "#...#.", "#...#.", "#...#.", "####..", "......"}},  // D
      {69, {"#####.", "#.....", "####..", "#.....", "#####.", "......"}},  // E
      {70, {"#####.", "#.....", "###...", "#.....", "#.....", "......"}},  // F
      {71, {".###..", "#.....", "#.###.", "#...#.", ".###..", "......"}},  // G
      {72, {"#...#.", "#...#.", "#####.", "#...#.", "#...#.", "......"}},  // H
      {73, {"#####.", "..#...", "..#...", "..#...", "#####.", "......"}},  // I
      {74, {"#####.", "....#.", "....#.", "#...#.", ".###..", "......"}},  // J
      {75, {"#...#.", "#..#..", "###...", "#..#..", "#...#.", "......"}},  // K
      {76, {"#.....", "#.....", "#.....", "#.....", "#####.", "......"}},  // L
      {77, {".#.#..", "#.#.#.", "#.#.#.", "#...#.", "#...#.", "......"}},  // M
      {78, {"#...#.", "##..#.", "#.#.#.", "#..##.", "#...#.", "......"}},  // N
      {79, {".###..", "#...#.", "#...#.", "#...#.", ".###..", "......"}},  // O
      {80, {"####..", "#...#.", "####..", "#.....", "#.....", "......"}},  // P
      {81, {".###..", "#...#.", "#...#.", "#..##.", ".####.", "......"}},  // Q
      {82, {"####..", "#...#.", "####..", "#..#..", "#...#.", "......"}},  // R
      {83, {".###..", "#.....", ".###..", "....#.", "####..", "......"}},  // S
      {84, {"#####.", "..#...", "..#...", "..#...", "..#...", "......"}},  // T
      {85, {"#...#.", "#...#.", "#...#.", "#...#.", ".###..", "......"}},  // U
      {86, {"#...#.", "#...#.", "#...#.", ".#.#..", "..#...", "......"}},  // V
      {87, {"#...#.", "#...#.", "#.#.#.", "#.#.#.", ".###..", "......"}},  // W
      {88, {"#...#.", ".#.#..", "..#...", ".#.#..", "#...#.", "......"}},  // X
      {89, {"#...#.", ".#.#..", "..#...", "..#...", "..#...", "......"}},  // Y
      {90, {"#####.", "...#..", "..#...", ".#....", "#####.", "......"}},  // Z
      {91, {".###..", ".#....", ".#....", ".#....", ".###..", "......"}},  // left bracket
      {92, {"#.....", ".#....", "..#...", "...#..", "....#.", "......"}},  // backslash
      {93, {"###...", "..#...", "..#...", "..#...", "###...", "......"}},  // right bracket
      {94, {"..#...", ".#.#..", "#...#.", "......", "......", "......"}},  // circumflex
      {95, {"......", "......", "......", "......", "#####.", "......"}},  // underscore
      {96, {"#.....", ".#....", "......", "......", "......", "......"}},  // grave accent
      // LowerGlyphs
      {97, {"......", ".###..", "#...#.", "#..##.", ".##.#.", "......"}},   // a
      {98, {"#.....", "####..", "#...#.", "#...#.", "####..", "......"}},   // b
      {99, {"......", ".####.", "#.....", "#.....", ".####.", "......"}},   // c
      {100, {"....#.", ".####.", "#...#.", "#...#.", ".####.", "......"}},  // d
      {101, {"......", ".###..", "#...#.", "####..", ".####.", "......"}},  // e
      {102, {"..##..", ".#....", ".##...", ".#....", ".#....", "......"}},  // f
      {103, {"......", ".###..", "#...#.", ".####.", "....#.", ".###.."}},  // g
      {104, {"#.....", "####..", "#...#.", "#...#.", "#...#.", "......"}},  // h
      {105, {"..#...", "......", "..#...", "..#...", "...#..", "......"}},  // i
      {106, {"...#..", "......", "...#..", "...#..", "#..#..", ".##..."}},  // j
      {107, {"#.....", "#..#..", "###...", "#.#...", "#..#..", "......"}},  // k
      {108, {".#....", ".#....", ".#....", ".#....", "..#...", "......"}},  // l
      {109, {"......", ".#.#..", "#.#.#.", "#...#.", "#...#.", "......"}},  // m
      {110, {"......", "#.##..", "##..#.", "#...#.", "#...#.", "......"}},  // n
      {111, {"......", ".###..", "#...#.", "#...#.", ".###..", "......"}},  // o
      {112, {"......", "####..", "#...#.", "####..", "#.....", "#....."}},  // p
      {113, {"......", ".###..", "#...#.", ".####.", "....#.", "....#."}},  // q
      {114, {"......", ".#.##.", ".##...", ".#....", ".#....", "......"}},  // r
      {115, {"......", ".###..", "##....", "..###.", "####..", "......"}},  // s
      {116, {"..#...", ".###..", "..#...", "..#...", "...#..", "......"}},  // t
      {117, {"......", "#...#.", "#...#.", "#..##.", ".##.#.", "......"}},  // u
      {118, {"......", "#...#.", "#...#.", ".#.#..", "..#...", "......"}},  // v
      {119, {"......", "#...#.", "#.#.#.", "#.#.#.", ".###..", "......"}},  // w
      {120, {"......", "#...#.", ".#.#..", ".###..", "#...#.", "......"}},  // x
      {121, {"......", "#...#.", "#...#.", ".####.", "....#.", ".###.."}},  // y
      {122, {"......", "#####.", "...#..", "..#...", "#####.", "......"}},  // z
      {123, {"...##.", "...#..", "..#...", "...#..", "...##.", "......"}},  // left brace
      {124, {"..#...", "..#...", "..#...", "..#...", "..#...", "......"}},  // vertical bar
      {125, {".##...", "..#...", "...#..", "..#...", ".##...", "......"}},  // right brace
      {126, {"......", ".##.#.", "#.##..", "......", "......", "......"}},  // tilde
  };
  ASSERT_EQ(std::size(glyphs), 95u);
  for (size_t k = 0; k < std::size(glyphs); ++k) {
    const Glyph& glyph = glyphs[k];
    ASSERT_EQ(glyph.code, static_cast<int>(32 + k));
    for (int32_t r = 0; r < kGlyphRows; ++r) {
      EXPECT_EQ(GlyphRow(static_cast<uint8_t>(glyph.code), r), Dots(glyph.rows[r]))
          << "code " << glyph.code << " row " << r;
    }
  }
}

TEST(BannerGlyphsTest, EveryCodeTakesFiveOrSixColumns) {
  for (int code = 0; code < 256; ++code) {
    const size_t expected = code >= '0' && code <= '9' ? 5 : 6;
    for (int32_t r = 0; r < kGlyphRows; ++r) {
      ASSERT_EQ(GlyphRow(static_cast<uint8_t>(code), r).size(), expected) << code;
    }
  }
}

// B's row 0 is "###...", so "AB" gives a row 0 of " 111  111   ".
TEST(BannerGlyphsTest, AbFollowsTheGlyphTable) {
  const Rows rows = RowsOf("AB");
  for (const std::string& row : rows) EXPECT_EQ(row.size(), 12u);
  EXPECT_EQ(rows[0], " 111  111   ");
  EXPECT_EQ(rows, DotRows({".###..###...", "#...#.#..#..", "#####.####..", "#...#.#...#.", "#...#.####..",
                           "............"}));
}

TEST(BannerGlyphsTest, TextsGiveTheirGlyphsColumnsInOrder) {
  struct Case {
    std::string_view text;
    std::array<std::string_view, kGlyphRows> rows;
  };
  const Case cases[] = {
      // 5 columns from DigitGlyphs and 6 from SymbolGlyphs.
      {"7:",
       {"####."
        "......",
        "...#."
        "..#...",
        "..#.."
        "......",
        "..#.."
        "......",
        "..#.."
        "..#...",
        "....."
        "......"}},
      {"!,",
       {".##..."
        "......",
        ".##..."
        "......",
        ".##..."
        "......",
        "......"
        "......",
        ".##..."
        "..#...",
        "......"
        ".#...."}},
      {"09",
       {".##.."
        ".##..",
        "#.##."
        "#..#.",
        "#..#."
        ".###.",
        "##.#."
        "...#.",
        ".##.."
        ".##..",
        "....."
        "....."}},
      {"=@",
       {"......"
        ".###..",
        "#####."
        "#...#.",
        "......"
        "##..#.",
        "#####."
        "#.##..",
        "......"
        ".####.",
        "......"
        "......"}},
      {"Hi",
       {"#...#."
        "..#...",
        "#...#."
        "......",
        "#####."
        "..#...",
        "#...#."
        "..#...",
        "#...#."
        "...#..",
        "......"
        "......"}},
      {"q~",
       {"......"
        "......",
        ".###.."
        ".##.#.",
        "#...#."
        "#.##..",
        ".####."
        "......",
        "....#."
        "......",
        "....#."
        "......"}},
      // Codes without a glyph take six blank columns: 10, 200, 127.
      {"\n", {"......", "......", "......", "......", "......", "......"}},
      {"\xC8", {"......", "......", "......", "......", "......", "......"}},
      {"1\x7F",
       {"..##."
        "......",
        "...#."
        "......",
        "...#."
        "......",
        "...#."
        "......",
        "...#."
        "......",
        "....."
        "......"}},
      {"", {"", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowsOf(c.text), DotRows(c.rows)) << "text \"" << c.text << "\"";
  }
}

// The text is UTF-8: a letter with diacritics is drawn as its base letter,
// a combining mark takes no columns, and every other character without a
// glyph or a transliteration (CJK, a byte that is not UTF-8) takes six blank
// columns.
TEST(BannerGlyphsTest, LettersWithDiacriticsAreTheirBaseLetters) {
  const Rows e = DotRows({"#####.", "#.....", "####..", "#.....", "#####.", "......"});
  const Rows o = DotRows({"......", ".###..", "#...#.", "#...#.", ".###..", "......"});
  const Rows blank6 = DotRows({"......", "......", "......", "......", "......", "......"});
  EXPECT_EQ(RowsOf("\xc3\x89"), e);               // E acute
  EXPECT_EQ(RowsOf("\xc4\x9a"), e);               // E caron
  EXPECT_EQ(RowsOf("\xe1\xbb\x86"), e);           // E circumflex and dot below
  EXPECT_EQ(RowsOf("E\xcc\x81"), e);              // E and a combining acute
  EXPECT_EQ(RowsOf("E\xcc\x81\xcc\xa3"), e);      // two combining marks
  EXPECT_EQ(RowsOf("\xc3\xb8"), o);               // o with stroke
  EXPECT_EQ(RowsOf("\xc3\xb6"), o);               // o diaeresis
  EXPECT_EQ(RowsOf("\xd5\xa1"), blank6);          // Armenian ayb
  EXPECT_EQ(RowsOf("\xd7\x90"), blank6);          // Hebrew alef
  EXPECT_EQ(RowsOf("\xe4\xb8\x8a"), blank6);      // CJK
  EXPECT_EQ(RowsOf("\xf0\x9f\x8e\xb5"), blank6);  // a character of four bytes
  EXPECT_EQ(RowsOf("\xc3\x97"), blank6);          // the multiplication sign: no letter
  EXPECT_EQ(RowsOf("\xcc\x81"), RowsOf(""));      // a mark on its own
  EXPECT_EQ(RowsOf("\xe9"), blank6);              // a byte that is not UTF-8

  struct Case {
    std::string_view text;
    std::string_view same;  // the ASCII text whose glyphs it shows
  };
  const Case cases[] = {
      {"Bj\xc3\xb6rk", "Bjork"},
      {"\xc3\x86on fl\xc3\xbcx", "AEon flux"},
      {"Stra\xc3\x9f"
       "e",
       "Strasse"},
      {"\xc5\x81\xc3\xb3"
       "d\xc5\xba",
       "Lodz"},
      {"Bucure\xc8\x99ti", "Bucuresti"},
      {"Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", "Tieng Viet"},
      {"Cafe\xcc\x81", "Cafe"},
      // CJK and bytes that are not UTF-8 are each one character without a
      // glyph; a code above 126 draws the same six blanks.
      {"\xe6\x9d\xb1\xe4\xba\xac-7", "\xff\xff-7"},
      {"A\xe6\xb5", "A\xff\xff"},                // a sequence cut short: two bytes, two characters
      {"\xc0\xaf!", "\xff\xff!"},                // an overlong slash is not a slash
      {"\xed\xa0\x80", "\xff\xff\xff"},          // a surrogate is three bytes that are not UTF-8
      {"\xf4\x90\x80\x80", "\xff\xff\xff\xff"},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(c.text), RowsOf(c.same)) << c.text;
}

// Cyrillic and Greek are drawn in Latin letters: Cyrillic as passports
// write names (ICAO Doc 9303), Greek letter by letter as ELOT 743 (OY as
// OU); a capital of several letters is all capitals beside another capital.
TEST(BannerGlyphsTest, CyrillicAndGreekAreDrawnInLatinLetters) {
  struct Case {
    std::string_view text;
    std::string_view same;
  };
  const Case cases[] = {
      {"\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe - \xd0\x93\xd1\x80\xd1\x83\xd0\xbf\xd0\xbf\xd0\xb0 "
       "\xd0\xba\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb8",
       "Kino - Gruppa krovi"},                                 // Кино - Группа крови
      {"\xd0\xa9\xd1\x83\xd0\xba\xd0\xb0", "Shchuka"},         // Щука
      {"\xd0\xa9\xd0\x98", "SHCHI"},                           // ЩИ
      {"\xd0\x9f\xd0\x9b\xd0\x90\xd0\xa9", "PLASHCH"},         // ПЛАЩ
      {"\xd0\x96\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0", "Zhanna"},  // Жанна
      {"\xd0\x9e\xd0\xb1\xd1\x8a\xd1\x91\xd0\xbc", "Obieem"},  // Объём
      {"\xd0\xa1\xd0\xbe\xd0\xbb\xd1\x8c", "Sol"},             // Соль: the soft sign is silent
      {"\xd0\xae\xd0\xbb\xd1\x8f", "Iulia"},                   // Юля
      {"\xd2\x90\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xba \xd0\x87\xd0\xb6\xd0\xb0\xd0\xba",
       "Ganok Izhak"},                                                           // Ґанок Їжак
      {"\xd0\x89\xd1\x83\xd0\xb1\xd0\xb0\xd0\xb2", "Ljubav"},                    // Љубав
      {"\xce\x98\xce\xac\xce\xbb\xce\xb1\xcf\x83\xcf\x83\xce\xb1", "Thalassa"},  // Θάλασσα
      {"\xce\x9f\xcf\x85\xcf\x81\xce\xb1\xce\xbd\xcf\x8c\xcf\x82", "Ouranos"},   // Ουρανός
      {"\xce\xa8\xce\xa5\xce\xa7\xce\x97", "PSYCHI"},                            // ΨΥΧΗ
      {"\xce\xa7\xce\xac\xce\xbf\xcf\x82", "Chaos"},                             // Χάος
      {"\xce\x9c\xce\x9f\xce\xa5\xce\xa3\xce\x99\xce\x9a\xce\x97", "MOUSIKI"},   // ΜΟΥΣΙΚΗ
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(c.text), RowsOf(c.same)) << c.text;
  std::string rows[kGlyphRows];
  AppendGlyphRows(rows, "\xd0\xa9\xd1\x83\xd0\xba\xd0\xb0", true);  // Щука, "(O)nly CAPS"
  Rows joined;
  for (int32_t r = 0; r < kGlyphRows; ++r) joined[r] = rows[r];
  EXPECT_EQ(joined, RowsOf("SHCHUKA"));
}

// "(O)nly CAPS" raises a..z of the title; the base letters of the letters
// with diacritics are raised with them.
TEST(BannerGlyphsTest, CapitalsRaiseTheBaseLetters) {
  std::string rows[kGlyphRows];
  AppendGlyphRows(rows, "CAF\xc3\xa9 \xc3\xa6", true);
  Rows joined;
  for (int32_t r = 0; r < kGlyphRows; ++r) joined[r] = rows[r];
  EXPECT_EQ(joined, RowsOf("CAFE AE"));
}

// A long text of any bytes gives six blank-or-lit rows of equal length and
// reads nothing past its end: the last byte is a lead byte cut short.
TEST(BannerGlyphsTest, AnyBytesGiveRowsOfEqualLength) {
  std::string text;
  for (int i = 0; i < 64 * 1024; ++i) text += static_cast<char>((i * 131 + 7) & 0xFF);
  text += '\xf0';
  const std::string copy = text;
  const Rows rows = RowsOf(std::string_view(copy.data(), copy.size()));
  for (const std::string& row : rows) {
    EXPECT_EQ(row.size(), rows[0].size());
    EXPECT_EQ(row.find_first_not_of(" 1"), std::string::npos);
  }
  EXPECT_GE(rows[0].size(), 6u);
}

TEST(BannerGlyphsTest, AppendingKeepsWhatTheRowsHold) {
  std::string rows[kGlyphRows];
  AppendGlyphRows(rows, "7");
  AppendGlyphRows(rows, ":");
  Rows joined;
  for (int32_t r = 0; r < kGlyphRows; ++r) joined[r] = rows[r];
  EXPECT_EQ(joined, RowsOf("7:"));
}

}  // namespace
}  // namespace selv
