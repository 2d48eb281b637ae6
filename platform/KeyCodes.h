// The keys that cross the port, by their virtual-key codes: the codes the
// display window's key table, the dialog's keys and the event scripts
// (`key CODE`, `dlg key CODE`) are written in, and into which each adapter
// turns its system's keys. Letters and digits are their upper-case ASCII
// codes ('A' is 0x41, '0' is 0x30).
#pragma once

#include <cstdint>

namespace selv::key {

inline constexpr uint16_t kBackspace = 0x08;
inline constexpr uint16_t kTab = 0x09;
inline constexpr uint16_t kEnter = 0x0D;
inline constexpr uint16_t kPause = 0x13;
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kSpace = 0x20;
inline constexpr uint16_t kPageUp = 0x21;
inline constexpr uint16_t kPageDown = 0x22;
inline constexpr uint16_t kEnd = 0x23;
inline constexpr uint16_t kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kInsert = 0x2D;
inline constexpr uint16_t kDelete = 0x2E;
// The keypad: its digits 0 to 9 from kNumpad0 on, then its arithmetic keys.
inline constexpr uint16_t kNumpad0 = 0x60;
inline constexpr uint16_t kMultiply = 0x6A;
inline constexpr uint16_t kAdd = 0x6B;
inline constexpr uint16_t kSubtract = 0x6D;
inline constexpr uint16_t kDecimal = 0x6E;
inline constexpr uint16_t kDivide = 0x6F;
// F1 to F12 from kF1 on.
inline constexpr uint16_t kF1 = 0x70;
// The main keyboard's punctuation keys, each with its shifted character.
inline constexpr uint16_t kSemicolon = 0xBA;  // ; :
inline constexpr uint16_t kEquals = 0xBB;     // = +
inline constexpr uint16_t kComma = 0xBC;      // , <
inline constexpr uint16_t kMinus = 0xBD;      // - _
inline constexpr uint16_t kPeriod = 0xBE;     // . >
inline constexpr uint16_t kSlash = 0xBF;      // / ?

}  // namespace selv::key
