/*
 * Maps a GDK key value to a virtual-key code in three steps: letters by their upper case, digits
 * by their offset from '0', and the rest through a fixed table. GDK reports the character a key
 * gives, Shift included, so one physical key can arrive as several values; the table therefore
 * lists both ';' and ':' for one code. A value that none of the steps knows gives 0.
 */
#include "backends/gtk/GdkKeys.h"

#include <gdk/gdk.h>

#include "platform/KeyCodes.h"

namespace selv::gtk {

namespace {

// One row of the table. Several rows may share a virtualKey, but a keyval should appear once,
// since the search stops at its first match.
struct KeyPair {
  guint keyval;
  uint16_t virtualKey;
};

// Keys other than letters and digits. The main keyboard's '+' and '-' are
// the punctuation keys (as on the system the plug-in comes from); the
// keypad's are the arithmetic ones.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, key::kBackspace},
    {GDK_KEY_Tab, key::kTab},
    {GDK_KEY_ISO_Left_Tab, key::kTab},
    {GDK_KEY_Return, key::kEnter},
    {GDK_KEY_KP_Enter, key::kEnter},
    {GDK_KEY_Pause, key::kPause},
    {GDK_KEY_Escape, key::kEscape},
    {GDK_KEY_space, key::kSpace},
    {GDK_KEY_Page_Up, key::kPageUp},
    {GDK_KEY_Page_Down, key::kPageDown},
    {GDK_KEY_End, key::kEnd},
    {GDK_KEY_Home, key::kHome},
    {GDK_KEY_Left, key::kLeft},
    {GDK_KEY_Up, key::kUp},
    {GDK_KEY_Right, key::kRight},
    {GDK_KEY_Down, key::kDown},
    {GDK_KEY_Insert, key::kInsert},
    {GDK_KEY_Delete, key::kDelete},
    {GDK_KEY_KP_0, key::kNumpad0 + 0},
    {GDK_KEY_KP_1, key::kNumpad0 + 1},
    {GDK_KEY_KP_2, key::kNumpad0 + 2},
    {GDK_KEY_KP_3, key::kNumpad0 + 3},
    {GDK_KEY_KP_4, key::kNumpad0 + 4},
    {GDK_KEY_KP_5, key::kNumpad0 + 5},
    {GDK_KEY_KP_6, key::kNumpad0 + 6},
    {GDK_KEY_KP_7, key::kNumpad0 + 7},
    {GDK_KEY_KP_8, key::kNumpad0 + 8},
    {GDK_KEY_KP_9, key::kNumpad0 + 9},
    {GDK_KEY_KP_Multiply, key::kMultiply},
    {GDK_KEY_KP_Add, key::kAdd},
    {GDK_KEY_KP_Subtract, key::kSubtract},
    {GDK_KEY_KP_Decimal, key::kDecimal},
    {GDK_KEY_KP_Divide, key::kDivide},
    {GDK_KEY_F1, key::kF1 + 0},
    {GDK_KEY_F2, key::kF1 + 1},
    {GDK_KEY_F3, key::kF1 + 2},
    {GDK_KEY_F4, key::kF1 + 3},
    {GDK_KEY_F5, key::kF1 + 4},
    {GDK_KEY_F6, key::kF1 + 5},
    {GDK_KEY_F7, key::kF1 + 6},
    {GDK_KEY_F8, key::kF1 + 7},
    {GDK_KEY_F9, key::kF1 + 8},
    {GDK_KEY_F10, key::kF1 + 9},
    {GDK_KEY_F11, key::kF1 + 10},
    {GDK_KEY_F12, key::kF1 + 11},
    {GDK_KEY_semicolon, key::kSemicolon},
    {GDK_KEY_colon, key::kSemicolon},
    {GDK_KEY_equal, key::kEquals},
    {GDK_KEY_plus, key::kEquals},
    {GDK_KEY_comma, key::kComma},
    {GDK_KEY_less, key::kComma},
    {GDK_KEY_minus, key::kMinus},
    {GDK_KEY_underscore, key::kMinus},
    {GDK_KEY_period, key::kPeriod},
    {GDK_KEY_greater, key::kPeriod},
    {GDK_KEY_slash, key::kSlash},
    {GDK_KEY_question, key::kSlash},
};

}  // namespace

uint16_t VirtualKeyOf(uint32_t keyval) {
  const guint upper = gdk_keyval_to_upper(keyval);
  // Both 'c' and 'C' arrive here as 'C', so the result is 'A' + 2 = 67. Accented letters lie
  // outside the range and go on to the table.
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<uint16_t>('A' + (upper - GDK_KEY_A));
  // The main row's digits only; the keypad's have key values of their own and are found in the
  // table.
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<uint16_t>('0' + (keyval - GDK_KEY_0));
  for (const KeyPair& k : kKeys) {
    if (k.keyval == keyval) return k.virtualKey;
  }
  return 0;
}

}  // namespace selv::gtk
