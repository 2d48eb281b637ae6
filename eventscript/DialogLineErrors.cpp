/*
 * Builds the messages for dialog lines that cannot be carried out: the control is missing, hidden,
 * covered or of the wrong kind, an item does not exist, or a dump cannot be written. The functions
 * only return text and keep no state. A name that was not found and a dump path go through Shown;
 * the other names are inserted as they are.
 */
#include "eventscript/DialogLineErrors.h"

namespace selv::eventscript {

namespace {

// What each verb that names a control takes.
const char* WhatTheVerbTakes(DialogVerb verb) {
  // Each text starts with the verb because VerbNotTaken puts "dlg " in front: a list box given
  // spin reads "NAME is a list box; dlg spin takes a spin edit".
  switch (verb) {
    case DialogVerb::kClick:
      return "click takes a glow button, \"OK\" or a swatch";
    case DialogVerb::kDown:
      return "down takes a glow button";
    case DialogVerb::kUp:
      return "up takes a glow button";
    case DialogVerb::kEnter:
      return "enter takes a glow button";
    case DialogVerb::kLeave:
      return "leave takes a glow button";
    case DialogVerb::kText:
      return "text takes a spin edit";
    case DialogVerb::kSpin:
      return "spin takes a spin edit";
    case DialogVerb::kSelect:
    case DialogVerb::kDblClick:
      return "select and dblclick take a list box";
    case DialogVerb::kScroll:
      return "scroll takes the slider";
    case DialogVerb::kFocus:
    case DialogVerb::kBlur:
    case DialogVerb::kKey:
    case DialogVerb::kClose:
    case DialogVerb::kDump:
      break;
  }
  return "takes no control";
}

}  // namespace

std::string Shown(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  // Read as unsigned char, so that bytes from 0x80 up, as in UTF-8 text, are not negative and do
  // not pass for control characters.
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      // A tab, 0x09, has the halves 0 and 9 and becomes \x09. Unlike Quoted, this leaves quotes
      // and backslashes alone.
      shown += "\\x";
      shown += kDigits[c >> 4];
      shown += kDigits[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string NoSuchControl(std::string_view name) { return "no control " + Shown(name) + " in the dialog"; }

std::string HiddenControl(std::string_view name) { return std::string(name) + " is hidden"; }

std::string CoveredControl(std::string_view name, std::string_view panel) {
  return std::string(name) + " is covered by " + std::string(panel) + ": the pointer cannot reach it";
}

std::string VerbNotTaken(std::string_view name, std::string_view kind, DialogVerb verb) {
  return std::string(name) + " is a " + std::string(kind) + "; dlg " + WhatTheVerbTakes(verb);
}

std::string ItemPastTheEnd(int item, std::string_view list, size_t count) {
  return "item " + std::to_string(item) + " is past the end of " + std::string(list) + " (" +
         std::to_string(count) + " items)";
}

std::string DumpNotWritten(std::string_view path) { return "cannot write the dump '" + Shown(path) + "'"; }

}  // namespace selv::eventscript
