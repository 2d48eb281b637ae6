#include "render/StripArt.h"

namespace selv {

namespace {

constexpr bool IsShade(char c) { return c == ' ' || (c >= '0' && c <= '3'); }

constexpr bool WellFormed(const char* const (&art)[kStripArtRows]) {
  for (const char* row : art) {
    int32_t length = 0;
    for (; row[length] != '\0'; ++length) {
      if (!IsShade(row[length])) return false;
    }
    if (length != kStripArtColumns) return false;
  }
  return true;
}

}  // namespace

// A bold seven-pixel face with a dark outline, lit from above, between two
// rules that end in diamonds; centred in its columns. Kept one row a line
// so that the picture can be read and edited as it is.
// clang-format off
constexpr const char* const StripArt[kStripArtRows] = {
    "                                       000000         0000                       0000              0000                                          ",
    "                               000    00333300        0330                       0330         0000 0330        000                               ",
    "                              00300   03300330 000000 033000000000 000000 000000000000000000 0033000330000    00300                              ",
    "    00000000000000000000000000033300  0330000000333300033003300330 0333300033033003300333330003333003333300  00333000000000000000000000000000    ",
    "    02222222222222222222222220333330  0022220002200220022002200220 0000220022220002200220022000220002200220  03333302222222222222222222222220    ",
    "    00000000000000000000000000022200  000002200222222002200220022000222220022000 022002200220 0220 02200220  00222000000000000000000000000000    ",
    "                              00200   0110011001100000011000111100011001100110   011001100110 0110001100110   00200                              ",
    "                               000    001111000011110 0110 001100 001111100110   011001100110 0011001100110    000                               ",
    "                                       000000  000000 0000  0000   00000000000   000000000000  000000000000                                      ",
};
// clang-format on

static_assert(WellFormed(StripArt), "every caption row holds 145 blanks or shades '0'..'3'");

}  // namespace selv
