/*
 * Builds the quoted copy byte by byte, in one pass.
 */
#include "eventscript/Quoted.h"

namespace selv::eventscript {

std::string Quoted(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    // Because backslashes are escaped too, a literal \x09 becomes \\x09 and differs from a tab.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace selv::eventscript
