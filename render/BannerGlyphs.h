// The banner's built-in font: five tables of six row strings, one table per
// range of character codes. Glyph k of a table occupies columns
// k * width .. k * width + width - 1 of each of its six row strings; a column
// holds '1' for a lit dot and a blank for a dark one. Codes outside 32..126
// have no glyph and take six blank columns; a text's letters with
// diacritics are drawn as their base letters, Cyrillic and Greek in Latin
// letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selv {

constexpr int32_t kGlyphRows = 6;
constexpr char kLitDot = '1';
constexpr char kDarkDot = ' ';
// The columns a code without a glyph takes.
constexpr int32_t kMissingGlyphWidth = 6;

extern const std::string_view PunctGlyphs[kGlyphRows];   // codes 32..47, 6 columns a glyph
extern const std::string_view DigitGlyphs[kGlyphRows];   // codes 48..57, 5 columns a glyph
extern const std::string_view SymbolGlyphs[kGlyphRows];  // codes 58..64, 6 columns a glyph
extern const std::string_view UpperGlyphs[kGlyphRows];   // codes 65..96, 6 columns a glyph
extern const std::string_view LowerGlyphs[kGlyphRows];   // codes 97..126, 6 columns a glyph

// One table and the codes it covers.
struct GlyphTable {
  const std::string_view* rows;  // kGlyphRows row strings
  uint8_t firstCode;
  uint8_t lastCode;
  int32_t width;
};

// The five tables in code order.
extern const GlyphTable kGlyphTables[5];

// The table that holds the code's glyph, or null for a code without one.
const GlyphTable* GlyphTableFor(uint8_t code);

// Row r (0..5) of the code's glyph: its columns of row string r of its
// table, or six blanks for a code without a glyph.
std::string_view GlyphRow(uint8_t code, int32_t r);

// The letters the table draws for a character beyond its codes: a Latin
// letter with diacritics is its base letter ("E" for U+00C9, "o" for
// U+00F8), a ligature its two letters ("AE" for U+00C6, "ss" for U+00DF), a
// Cyrillic letter its Latin letters as ICAO Doc 9303 writes them ("Zh" for
// U+0416), a Greek letter its letters as ELOT 743 writes them ("Th" for
// U+0398). Empty for a character without one.
std::string_view BaseLetters(uint32_t code);

// A combining mark (the diacritics that follow their letter): it takes no
// columns, so that a letter with a combining accent is drawn as the letter.
bool IsCombiningMark(uint32_t code);

// The Cyrillic soft sign, which the transliteration leaves out: it takes no
// columns.
bool IsSilentLetter(uint32_t code);

// A capital letter of the scripts the banner draws (Latin, Greek, Cyrillic).
bool IsCapitalLetter(uint32_t code);

// Appends the columns of every character of the UTF-8 text, from the first,
// to each of the six rows (row r from row r of the glyph): codes 32..126 from
// the tables, a letter with diacritics as its base letters (raised to
// capitals with raiseBaseLetters, as "(O)nly CAPS" raises a..z; a capital
// that stands for several letters all capitals beside another capital; the
// Greek pair OY as OU), a combining mark or the soft sign nothing, and any
// other character, a byte that is not UTF-8 included, six blank columns. Allocates only when a row outgrows
// its capacity.
void AppendGlyphRows(std::string (&rows)[kGlyphRows], std::string_view text, bool raiseBaseLetters = false);

}  // namespace selv
