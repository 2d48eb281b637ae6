/*
 * Turns UTF-8 text into six strings of dot columns, '1' for a lit dot and a blank for a dark one,
 * which the banner then scrolls and draws. AppendGlyphRows decodes one character at a time; ASCII
 * goes straight to the glyph tables, while other characters are first spelled in ASCII letters by
 * BaseLetters. Each resulting code is cut out of its table by GlyphRow, once per row, so the six
 * strings grow by the same width. What has no glyph becomes a blank cell, except combining marks
 * and soft signs, which take no room. The tables are constant, and the only context carried along
 * is the previous character, local to one call.
 */
#include "render/BannerGlyphs.h"

#include "platform/Utf8.h"

namespace selv {

// The glyph tables, glyph by glyph: each row string is
// written as one literal per glyph, in code order, with the codes above.
// "AB" gives a row 0 of " 111  111   ": B's row 0 is "###...".

// clang-format off
// Codes 32 to 47, 6 columns a glyph.
const std::string_view PunctGlyphs[kGlyphRows] = {
    // row 0
    // 32       33       34       35       36       37       38       39
    "      " " 11   " "1 1   " " 1 1  " "  1   " "11  1 " "  1   " "   1  "
    // 40       41       42       43       44       45       46       47
    "   1  " " 1    " "1 1 1 " "  1   " "      " "      " "      " "    1 ",
    // row 1
    // 32       33       34       35       36       37       38       39
    "      " " 11   " "1 1   " "11111 " " 1111 " "11 1  " " 1 1  " "  1   "
    // 40       41       42       43       44       45       46       47
    "  1   " "  1   " " 111  " "  1   " "      " "      " "      " "   1  ",
    // row 2
    // 32       33       34       35       36       37       38       39
    "      " " 11   " "      " " 1 1  " "  1   " "  1   " " 11 1 " "      "
    // 40       41       42       43       44       45       46       47
    "  1   " "  1   " "11111 " "11111 " "      " "11111 " "      " "  1   ",
    // row 3
    // 32       33       34       35       36       37       38       39
    "      " "      " "      " "11111 " "1111  " " 1 11 " "1  1  " "      "
    // 40       41       42       43       44       45       46       47
    "  1   " "  1   " " 111  " "  1   " "      " "      " "      " " 1    ",
    // row 4
    // 32       33       34       35       36       37       38       39
    "      " " 11   " "      " " 1 1  " "  1   " "1  11 " " 11 1 " "      "
    // 40       41       42       43       44       45       46       47
    "   1  " " 1    " "1 1 1 " "  1   " "  1   " "      " " 1    " "1     ",
    // row 5
    // 32       33       34       35       36       37       38       39
    "      " "      " "      " "      " "      " "      " "      " "      "
    // 40       41       42       43       44       45       46       47
    "      " "      " "      " "      " " 1    " "      " "      " "      ",
};

// Codes 48 to 57, 5 columns a glyph.
const std::string_view DigitGlyphs[kGlyphRows] = {
    // row 0
    // 48      49      50      51      52      53      54      55
    " 11  " "  11 " "111  " "111  " "1  1 " "1111 " " 11  " "1111 "
    // 56      57
    " 11  " " 11  ",
    // row 1
    // 48      49      50      51      52      53      54      55
    "1 11 " "   1 " "   1 " "   1 " "1  1 " "1    " "1    " "   1 "
    // 56      57
    "1  1 " "1  1 ",
    // row 2
    // 48      49      50      51      52      53      54      55
    "1  1 " "   1 " " 11  " " 11  " " 111 " "111  " "111  " "  1  "
    // 56      57
    " 11  " " 111 ",
    // row 3
    // 48      49      50      51      52      53      54      55
    "11 1 " "   1 " "1    " "   1 " "   1 " "   1 " "1  1 " "  1  "
    // 56      57
    "1  1 " "   1 ",
    // row 4
    // 48      49      50      51      52      53      54      55
    " 11  " "   1 " "1111 " "111  " "   1 " "111  " " 11  " "  1  "
    // 56      57
    " 11  " " 11  ",
    // row 5
    // 48      49      50      51      52      53      54      55
    "     " "     " "     " "     " "     " "     " "     " "     "
    // 56      57
    "     " "     ",
};

// Codes 58 to 64, 6 columns a glyph.
const std::string_view SymbolGlyphs[kGlyphRows] = {
    // row 0
    // 58       59       60       61       62       63       64
    "      " "      " "  1   " "      " " 1    " " 11   " " 111  ",
    // row 1
    // 58       59       60       61       62       63       64
    "  1   " "  1   " " 1    " "11111 " "  1   " "1  1  " "1   1 ",
    // row 2
    // 58       59       60       61       62       63       64
    "      " "      " "1     " "      " "   1  " "  1   " "11  1 ",
    // row 3
    // 58       59       60       61       62       63       64
    "      " "      " " 1    " "11111 " "  1   " "      " "1 11  ",
    // row 4
    // 58       59       60       61       62       63       64
    "  1   " "  1   " "  1   " "      " " 1    " "  1   " " 1111 ",
    // row 5
    // 58       59       60       61       62       63       64
    "      " " 1    " "      " "      " "      " "      " "      ",
};

// Codes 65 to 96, 6 columns a glyph.
const std::string_view UpperGlyphs[kGlyphRows] = {
    // row 0
    // 65       66       67       68       69       70       71       72
    " 111  " "111   " " 111  " "1111  " "11111 " "11111 " " 111  " "1   1 "
    // 73       74       75       76       77       78       79       80
    "11111 " "11111 " "1   1 " "1     " " 1 1  " "1   1 " " 111  " "1111  "
    // 81       82       83       84       85       86       87       88
    " 111  " "1111  " " 111  " "11111 " "1   1 " "1   1 " "1   1 " "1   1 "
    // 89       90       91       92       93       94       95       96
    "1   1 " "11111 " " 111  " "1     " "111   " "  1   " "      " "1     ",
    // row 1
    // 65       66       67       68       69       70       71       72
    "1   1 " "1  1  " "1   1 " "1   1 " "1     " "1     " "1     " "1   1 "
    // 73       74       75       76       77       78       79       80
    "  1   " "    1 " "1  1  " "1     " "1 1 1 " "11  1 " "1   1 " "1   1 "
    // 81       82       83       84       85       86       87       88
    "1   1 " "1   1 " "1     " "  1   " "1   1 " "1   1 " "1   1 " " 1 1  "
    // 89       90       91       92       93       94       95       96
    " 1 1  " "   1  " " 1    " " 1    " "  1   " " 1 1  " "      " " 1    ",
    // row 2
    // 65       66       67       68       69       70       71       72
    "11111 " "1111  " "1     " "1   1 " "1111  " "111   " "1 111 " "11111 "
    // 73       74       75       76       77       78       79       80
    "  1   " "    1 " "111   " "1     " "1 1 1 " "1 1 1 " "1   1 " "1111  "
    // 81       82       83       84       85       86       87       88
    "1   1 " "1111  " " 111  " "  1   " "1   1 " "1   1 " "1 1 1 " "  1   "
    // 89       90       91       92       93       94       95       96
    "  1   " "  1   " " 1    " "  1   " "  1   " "1   1 " "      " "      ",
    // row 3
    // 65       66       67       68       69       70       71       72
    "1   1 " "1   1 " "1   1 " "1   1 " "1     " "1     " "1   1 " "1   1 "
    // 73       74       75       76       77       78       79       80
    "  1   " "1   1 " "1  1  " "1     " "1   1 " "1  11 " "1   1 " "1     "
    // 81       82       83       84       85       86       87       88
    "1  11 " "1  1  " "    1 " "  1   " "1   1 " " 1 1  " "1 1 1 " " 1 1  "
    // 89       90       91       92       93       94       95       96
    "  1   " " 1    " " 1    " "   1  " "  1   " "      " "      " "      ",
    // row 4
    // 65       66       67       68       69       70       71       72
    "1   1 " "1111  " " 111  " "1111  " "11111 " "1     " " 111  " "1   1 "
    // 73       74       75       76       77       78       79       80
    "11111 " " 111  " "1   1 " "11111 " "1   1 " "1   1 " " 111  " "1     "
    // 81       82       83       84       85       86       87       88
    " 1111 " "1   1 " "1111  " "  1   " " 111  " "  1   " " 111  " "1   1 "
    // 89       90       91       92       93       94       95       96
    "  1   " "11111 " " 111  " "    1 " "111   " "      " "11111 " "      ",
    // row 5
    // 65       66       67       68       69       70       71       72
    "      " "      " "      " "      " "      " "      " "      " "      "
    // 73       74       75       76       77       78       79       80
    "      " "      " "      " "      " "      " "      " "      " "      "
    // 81       82       83       84       85       86       87       88
    "      " "      " "      " "      " "      " "      " "      " "      "
    // 89       90       91       92       93       94       95       96
    "      " "      " "      " "      " "      " "      " "      " "      ",
};

// Codes 97 to 126, 6 columns a glyph.
const std::string_view LowerGlyphs[kGlyphRows] = {
    // row 0
    // 97       98       99       100      101      102      103      104
    "      " "1     " "      " "    1 " "      " "  11  " "      " "1     "
    // 105      106      107      108      109      110      111      112
    "  1   " "   1  " "1     " " 1    " "      " "      " "      " "      "
    // 113      114      115      116      117      118      119      120
    "      " "      " "      " "  1   " "      " "      " "      " "      "
    // 121      122      123      124      125      126
    "      " "      " "   11 " "  1   " " 11   " "      ",
    // row 1
    // 97       98       99       100      101      102      103      104
    " 111  " "1111  " " 1111 " " 1111 " " 111  " " 1    " " 111  " "1111  "
    // 105      106      107      108      109      110      111      112
    "      " "      " "1  1  " " 1    " " 1 1  " "1 11  " " 111  " "1111  "
    // 113      114      115      116      117      118      119      120
    " 111  " " 1 11 " " 111  " " 111  " "1   1 " "1   1 " "1   1 " "1   1 "
    // 121      122      123      124      125      126
    "1   1 " "11111 " "   1  " "  1   " "  1   " " 11 1 ",
    // row 2
    // 97       98       99       100      101      102      103      104
    "1   1 " "1   1 " "1     " "1   1 " "1   1 " " 11   " "1   1 " "1   1 "
    // 105      106      107      108      109      110      111      112
    "  1   " "   1  " "111   " " 1    " "1 1 1 " "11  1 " "1   1 " "1   1 "
    // 113      114      115      116      117      118      119      120
    "1   1 " " 11   " "11    " "  1   " "1   1 " "1   1 " "1 1 1 " " 1 1  "
    // 121      122      123      124      125      126
    "1   1 " "   1  " "  1   " "  1   " "   1  " "1 11  ",
    // row 3
    // 97       98       99       100      101      102      103      104
    "1  11 " "1   1 " "1     " "1   1 " "1111  " " 1    " " 1111 " "1   1 "
    // 105      106      107      108      109      110      111      112
    "  1   " "   1  " "1 1   " " 1    " "1   1 " "1   1 " "1   1 " "1111  "
    // 113      114      115      116      117      118      119      120
    " 1111 " " 1    " "  111 " "  1   " "1  11 " " 1 1  " "1 1 1 " " 111  "
    // 121      122      123      124      125      126
    " 1111 " "  1   " "   1  " "  1   " "  1   " "      ",
    // row 4
    // 97       98       99       100      101      102      103      104
    " 11 1 " "1111  " " 1111 " " 1111 " " 1111 " " 1    " "    1 " "1   1 "
    // 105      106      107      108      109      110      111      112
    "   1  " "1  1  " "1  1  " "  1   " "1   1 " "1   1 " " 111  " "1     "
    // 113      114      115      116      117      118      119      120
    "    1 " " 1    " "1111  " "   1  " " 11 1 " "  1   " " 111  " "1   1 "
    // 121      122      123      124      125      126
    "    1 " "11111 " "   11 " "  1   " " 11   " "      ",
    // row 5
    // 97       98       99       100      101      102      103      104
    "      " "      " "      " "      " "      " "      " " 111  " "      "
    // 105      106      107      108      109      110      111      112
    "      " " 11   " "      " "      " "      " "      " "      " "1     "
    // 113      114      115      116      117      118      119      120
    "    1 " "      " "      " "      " "      " "      " "      " "      "
    // 121      122      123      124      125      126
    " 111  " "      " "      " "      " "      " "      ",
};
// clang-format on

const GlyphTable kGlyphTables[5] = {
    {PunctGlyphs, 32, 47, 6}, {DigitGlyphs, 48, 57, 5},  {SymbolGlyphs, 58, 64, 6},
    {UpperGlyphs, 65, 96, 6}, {LowerGlyphs, 97, 126, 6},
};

namespace {
// Drawn in every row for a code that no table holds, so such a character still leaves a gap in the
// text.
constexpr std::string_view kBlankGlyphRow = "      ";
static_assert(kBlankGlyphRow.size() == kMissingGlyphWidth);
}  // namespace

// Finds the table by its inclusive code range. The five ranges join without gap or overlap from 32
// to 126, so at most one matches; control codes, 127 and everything above give nullptr.
const GlyphTable* GlyphTableFor(uint8_t code) {
  for (const GlyphTable& table : kGlyphTables) {
    if (code >= table.firstCode && code <= table.lastCode) return &table;
  }
  return nullptr;
}

// Cuts one glyph's columns out of the joined row string r, which must be 0..5 and is not checked.
// For 'B' (66) in row 0, k is 66 - 65 = 1 and the width 6, so columns 6..11 give "111   ". For '7'
// (55), k is 7 and the width 5, so the cut starts at 35. The view points into a string literal and
// stays valid.
std::string_view GlyphRow(uint8_t code, int32_t r) {
  const GlyphTable* table = GlyphTableFor(code);
  if (table == nullptr) return kBlankGlyphRow;
  const size_t k = static_cast<size_t>(code - table->firstCode);
  return table->rows[r].substr(k * static_cast<size_t>(table->width), static_cast<size_t>(table->width));
}

namespace {

// Base letters of U+00C0..U+017F, one a code; '?' for none, '2' for a
// ligature of two letters (kLigatures).
constexpr std::string_view kLatinBase =
    // U+00C0..U+00FF
    "AAAAAA2CEEEEIIIIDNOOOOO?OUUUUY?2aaaaaa2ceeeeiiiidnooooo?ouuuuy?y"
    // U+0100..U+017F
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi22JjKkkLlLlLlLl"
    "LlNnNnNnnNnOoOoOo22RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// BaseLetters indexes the string with code - 0xC0, at most 0xBF. The assert catches a letter added
// or dropped, which would shift all those after it, but not two that were swapped.
static_assert(kLatinBase.size() == 0x180 - 0xC0);

// A character and the letters the table draws for it.
struct DrawnAs {
  // A Unicode code point; the letters beside it are ASCII, so each of them has a glyph in the
  // tables.
  uint32_t code;
  std::string_view letters;
};
// Needs an entry for every '2' in kLatinBase, as a '2' without one would be drawn as a blank cell.
// The order is free, since the lookup runs through the whole list.
constexpr DrawnAs kLigatures[] = {
    {0x00C6, "AE"}, {0x00DF, "ss"}, {0x00E6, "ae"}, {0x0132, "IJ"},
    {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"},
};

// Letters with diacritics of Latin Extended-B that the languages of the
// region write (Romanian, Vietnamese's horned letters, Pinyin's caron vowels).
constexpr DrawnAs kMoreLatin[] = {
    {0x0180, "b"}, {0x0189, "D"}, {0x0191, "F"}, {0x0192, "f"}, {0x0197, "I"}, {0x019A, "l"}, {0x019F, "O"},
    {0x01A0, "O"}, {0x01A1, "o"}, {0x01AF, "U"}, {0x01B0, "u"}, {0x01B5, "Z"}, {0x01B6, "z"}, {0x01CD, "A"},
    {0x01CE, "a"}, {0x01CF, "I"}, {0x01D0, "i"}, {0x01D1, "O"}, {0x01D2, "o"}, {0x01D3, "U"}, {0x01D4, "u"},
    {0x01D5, "U"}, {0x01D6, "u"}, {0x01D7, "U"}, {0x01D8, "u"}, {0x01D9, "U"}, {0x01DA, "u"}, {0x01DB, "U"},
    {0x01DC, "u"}, {0x01E6, "G"}, {0x01E7, "g"}, {0x01E8, "K"}, {0x01E9, "k"}, {0x01EA, "O"}, {0x01EB, "o"},
    {0x01F4, "G"}, {0x01F5, "g"}, {0x01F8, "N"}, {0x01F9, "n"}, {0x01FA, "A"}, {0x01FB, "a"}, {0x01FE, "O"},
    {0x01FF, "o"}, {0x0218, "S"}, {0x0219, "s"}, {0x021A, "T"}, {0x021B, "t"},
};

// Cyrillic, transliterated as ICAO Doc 9303 writes names in passports,
// with a capital that stands for several letters written as a capital and
// small letters ("Zh"; all capitals within a word of capitals, see
// AppendGlyphRows). The soft sign is left out (IsSilentLetter).
// U+0400..U+045F: the capitals of other languages, the Russian capitals and
// small letters, the small letters of other languages.
constexpr std::string_view kCyrillic[0x60] = {
    "E", "E", "D", "G", "Ie", "Dz", "I",  "I",  "J",  "Lj",   "Nj", "C", "K", "I", "U",  "Dz",
    "A", "B", "V", "G", "D",  "E",  "Zh", "Z",  "I",  "I",    "K",  "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F",  "Kh", "Ts", "Ch", "Sh", "Shch", "Ie", "Y", "",  "E", "Iu", "Ia",
    "a", "b", "v", "g", "d",  "e",  "zh", "z",  "i",  "i",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f",  "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia",
    "e", "e", "d", "g", "ie", "dz", "i",  "i",  "j",  "lj",   "nj", "c", "k", "i", "u",  "dz",
};

// Greek, transliterated letter by letter as ELOT 743 writes them (the
// accents and the diaeresis dropped), U+0386..U+03CE; "" for a code that is
// not a letter. Its one pair that reads as one sound, OY, is OU
// (AppendGlyphRows); its other rules of pairs (AY, MP, GG, ...) are left
// out, so that each letter keeps its own.
constexpr std::string_view kGreek[0x03CF - 0x0386] = {
    "A", "",  "E", "I", "I",  "",   "O", "",   "Y", "O", "i",  // 0386..0390
    "A", "V", "G", "D", "E",  "Z",  "I", "Th", "I", "K", "L", "M",
    "N", "X", "O", "P", "R",  "",                    // 0391..03A2
    "S", "T", "Y", "F", "Ch", "Ps", "O", "I",  "Y",  // 03A3..03AB
    "a", "e", "i", "i", "y",                         // 03AC..03B0
    "a", "v", "g", "d", "e",  "z",  "i", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r",  "s",                                  // 03B1..03C2
    "s", "t", "y", "f", "ch", "ps", "o", "i",  "y", "o", "y", "o",  // 03C3..03CE
};

}  // namespace

// Gives the ASCII letters that stand for a character, or an empty view when there are none, as for
// ASCII itself and for scripts without a table. The case follows the character: U+0416 gives "Zh",
// U+0436 gives "zh"; AppendGlyphRows decides whether to raise the rest. The views point into
// string literals, so a caller may keep them.
std::string_view BaseLetters(uint32_t code) {
  if (code >= 0xC0 && code < 0x180) {
    const size_t k = code - 0xC0;
    // Signs among the letters, such as the multiplication sign U+00D7, have no base letter and end
    // up as a blank cell.
    if (kLatinBase[k] == '?') return {};
    // Both markers must be tested before this cut; otherwise a ligature would be drawn as the
    // digit 2.
    if (kLatinBase[k] != '2') return kLatinBase.substr(k, 1);
    for (const DrawnAs& l : kLigatures)
      if (l.code == code) return l.letters;
    // Reached only by a '2' that lacks its entry in kLigatures; at present each has one.
    return {};
  }
  // These letters are too scattered for a table indexed by code, so they are searched one by one.
  // A miss falls through to the blocks below, none of which shares a code with this list.
  for (const DrawnAs& l : kMoreLatin)
    if (l.code == code) return l.letters;
  // The upper bound is exclusive and matches the 0x60 entries. U+0429 takes entry 0x29, "Shch";
  // the soft signs have an empty entry.
  if (code >= 0x0400 && code < 0x0460) return kCyrillic[code - 0x0400];
  // Both forms of this letter lie past U+045F, where kCyrillic ends.
  if (code == 0x0490) return "G";  // Ukrainian ghe with upturn
  if (code == 0x0491) return "g";
  // Here the upper bound is inclusive: U+03CE takes the last entry, 0x48. Codes in the range that
  // are no letters, such as U+0387, give an empty view.
  if (code >= 0x0386 && code <= 0x03CE) return kGreek[code - 0x0386];
  // Latin Extended Additional, U+1E00..U+1EFF: pairs of capital and small
  // letters with dots, hooks and tones (Vietnamese, Welsh, ...).
  if (code >= 0x1E00 && code <= 0x1EFF) {
    // Up to U+1E95 and again from U+1EA0, even codes are capitals and odd ones small. U+1EBF, for
    // instance, has offset 0xBF and gives 'e'. A '?' marks a code without a base letter here.
    constexpr std::string_view kAdditional =
        // U+1E00..U+1E9F, in pairs
        "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMmMmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRr"
        "SsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVvWwWwWwWwWwXxXxYyZzZzZzhtwya?????"
        // U+1EA0..U+1EFF
        "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEeEeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy??????";
    // One character for each of the 256 codes, so that the offset below cannot run past the end.
    static_assert(kAdditional.size() == 0x100);
    const size_t k = code - 0x1E00;
    // The view outlives the call although kAdditional is local, because the literal it points into
    // has static storage.
    return kAdditional[k] == '?' ? std::string_view{} : kAdditional.substr(k, 1);
  }
  return {};
}

// The Cyrillic soft sign, capital and small. BaseLetters gives nothing for it either, but that
// alone would leave a blank cell in the middle of a word; this test lets AppendGlyphRows drop it
// entirely.
bool IsSilentLetter(uint32_t code) { return code == 0x042C || code == 0x044C; }

// Serves the spelling of letters that need several ASCII letters, and the case of the pair OY.
// ASCII capitals count, so a Latin neighbour can make a Cyrillic letter all capitals. U+00D7 is
// left out because the multiplication sign sits among the Latin capitals. Spaces, digits and the
// replacement code U+FFFD are not capitals.
bool IsCapitalLetter(uint32_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
         (code >= 0x0386 && code <= 0x03AB) || (code >= 0x0400 && code <= 0x042F) || code == 0x0490;
}

// The Unicode blocks of combining marks, which belong to the character before them. An 'e'
// followed by U+0301 is thus drawn as a plain "e", the same as the single character U+00E9.
bool IsCombiningMark(uint32_t code) {
  return (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
         (code >= 0x1DC0 && code <= 0x1DFF) || (code >= 0x20D0 && code <= 0x20FF) ||
         (code >= 0xFE20 && code <= 0xFE2F);
}

namespace {

// Greek omicron and upsilon, with or without accents, for the pair OY.
bool IsOmicron(uint32_t code) { return code == 0x039F || code == 0x03BF || code == 0x038C || code == 0x03CC; }
// Upsilon with a diaeresis (U+03AB, U+03CB) is not listed: the diaeresis says that the two vowels
// are read apart, so after an omicron it stays "y" instead of becoming "u".
bool IsUpsilon(uint32_t code) { return code == 0x03A5 || code == 0x03C5 || code == 0x038E || code == 0x03CD; }

}  // namespace

// Appends the text's glyphs to the six rows without clearing them, so a caller that wants only
// this text empties them first, as the banner's rebuild does. raiseBaseLetters turns the letters
// from BaseLetters into capitals but leaves ASCII text as it is. Empty text adds nothing.
void AppendGlyphRows(std::string (&rows)[kGlyphRows], std::string_view text, bool raiseBaseLetters) {
  const auto append = [&](uint8_t code) {
    // Every code adds the same number of columns to all six rows. The banner relies on it: it
    // takes the length of row 0 as the length of the text.
    for (int32_t r = 0; r < kGlyphRows; ++r) rows[r].append(GlyphRow(code, r));
  };
  uint32_t before = 0;  // the character before, 0 at the start
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    // Moves on before any continue below, so that the loop advances on every path; it needs a
    // length of at least 1 for undecodable bytes too.
    at += c.length;
    const uint32_t previous = before;
    // A stray byte is remembered as U+FFFD and not by its own value. A byte such as 0xC4 would
    // otherwise pass for the capital U+00C4 and raise the letters of the character after it.
    before = c.valid ? c.code : 0xFFFD;
    // ASCII needs no spelling, and its codes index the glyph tables directly. Control codes and
    // 127 come this way too and get the blank cell.
    if (!c.valid || c.code < 0x80) {
      // A byte that is not UTF-8 is a code above 126: six blanks.
      append(static_cast<uint8_t>(c.code));
      continue;
    }
    // Must come before the lookup: BaseLetters gives nothing for these, and the test for empty
    // letters would then draw a blank cell for each.
    if (IsCombiningMark(c.code) || IsSilentLetter(c.code)) continue;
    std::string_view letters = BaseLetters(c.code);
    // Alone, upsilon is "Y"; right after an omicron it becomes "U", so U+039F U+03A5 reads "OU".
    // The omicron has already been drawn as "O" and needs no change. The case is that of the
    // upsilon, not of the omicron.
    if (IsUpsilon(c.code) && IsOmicron(previous)) letters = IsCapitalLetter(c.code) ? "U" : "u";
    if (letters.empty()) {
      // 0xFF lies outside all tables and so gives the blank cell. It is one cell per character,
      // not per byte: a Chinese character of three bytes takes six columns.
      append(0xFF);
      continue;
    }
    // A capital that stands for several letters is all capitals beside
    // another capital ("SHCHI" in a word of capitals, "Shchi" in a name).
    bool capitals = raiseBaseLetters;
    // A single letter already has its case from the table, and with raiseBaseLetters all are
    // raised anyway, so the next character is decoded only when its case matters.
    if (letters.size() > 1 && IsCapitalLetter(c.code) && !capitals) {
      // Only looks ahead: at already points past the current character and is not moved, so the
      // next round decodes the same character again.
      const Utf8Char next = at < text.size() ? DecodeUtf8(text, at) : Utf8Char{};
      // Either neighbour is enough. The next one settles the first letter of a word: U+0416 U+0423
      // U+041A gives "ZHUK". The previous one settles the last letter, which has a space or
      // nothing after it. A capital between two spaces keeps its small letters, as in "Shch". An
      // undecodable byte is no neighbour.
      capitals = IsCapitalLetter(previous) || (next.valid && IsCapitalLetter(next.code));
    }
    for (char letter : letters) {
      // Plain ASCII arithmetic is enough, as the letters come from the tables above and not from
      // the text. Capitals pass unchanged, and "ss" for U+00DF becomes "SS" under
      // raiseBaseLetters.
      if (capitals && letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      append(static_cast<uint8_t>(letter));
    }
  }
}

}  // namespace selv
