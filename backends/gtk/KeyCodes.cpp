/*
 * Translates GDK key values into the plug-in's virtual-key codes. Letters and digits are computed,
 * since both numberings run in sequence, and the other keys are looked up in a table. A key that
 * neither covers gives 0, which callers must take as no key.
 */
#include "backends/gtk/KeyCodes.h"

#include <gdk/gdk.h>

namespace selv::gtk {

namespace {

// One row of the table. Several key values may share a code, as Return and the keypad's Enter
// share 0x0D, so a code does not lead back to a single key value.
struct KeyPair {
  guint keyval;
  uint16_t virtualKey;
};

// Keys other than letters and digits. The main keyboard's '+' and '-' are
// the punctuation keys (as on the system the plug-in comes from); the
// keypad's are the arithmetic ones.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, 0x08},   {GDK_KEY_Tab, 0x09},         {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Return, 0x0D},      {GDK_KEY_KP_Enter, 0x0D},    {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Escape, 0x1B},      {GDK_KEY_space, 0x20},       {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22},   {GDK_KEY_End, 0x23},         {GDK_KEY_Home, 0x24},
    {GDK_KEY_Left, 0x25},        {GDK_KEY_Up, 0x26},          {GDK_KEY_Right, 0x27},
    {GDK_KEY_Down, 0x28},        {GDK_KEY_Insert, 0x2D},      {GDK_KEY_Delete, 0x2E},
    {GDK_KEY_KP_0, 0x60},        {GDK_KEY_KP_1, 0x61},        {GDK_KEY_KP_2, 0x62},
    {GDK_KEY_KP_3, 0x63},        {GDK_KEY_KP_4, 0x64},        {GDK_KEY_KP_5, 0x65},
    {GDK_KEY_KP_6, 0x66},        {GDK_KEY_KP_7, 0x67},        {GDK_KEY_KP_8, 0x68},
    {GDK_KEY_KP_9, 0x69},        {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Decimal, 0x6E},  {GDK_KEY_KP_Divide, 0x6F},
    {GDK_KEY_F1, 0x70},          {GDK_KEY_F2, 0x71},          {GDK_KEY_F3, 0x72},
    {GDK_KEY_F4, 0x73},          {GDK_KEY_F5, 0x74},          {GDK_KEY_F6, 0x75},
    {GDK_KEY_F7, 0x76},          {GDK_KEY_F8, 0x77},          {GDK_KEY_F9, 0x78},
    {GDK_KEY_F10, 0x79},         {GDK_KEY_F11, 0x7A},         {GDK_KEY_F12, 0x7B},
    {GDK_KEY_semicolon, 0xBA},   {GDK_KEY_colon, 0xBA},       {GDK_KEY_equal, 0xBB},
    {GDK_KEY_plus, 0xBB},        {GDK_KEY_comma, 0xBC},       {GDK_KEY_less, 0xBC},
    {GDK_KEY_minus, 0xBD},       {GDK_KEY_underscore, 0xBD},  {GDK_KEY_period, 0xBE},
    {GDK_KEY_greater, 0xBE},     {GDK_KEY_slash, 0xBF},       {GDK_KEY_question, 0xBF},
};

}  // namespace

// Folding to upper case first makes a letter's code independent of Shift and Caps Lock: a and A
// both give 0x41. Shifted digits are not folded, so the key value of an exclamation mark gives 0.
uint16_t VirtualKeyOf(uint32_t keyval) {
  const guint upper = gdk_keyval_to_upper(keyval);
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<uint16_t>('A' + (upper - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<uint16_t>('0' + (keyval - GDK_KEY_0));
  for (const KeyPair& k : kKeys) {
    if (k.keyval == keyval) return k.virtualKey;
  }
  return 0;
}

}  // namespace selv::gtk
