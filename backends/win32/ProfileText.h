// The text rules of a settings file that its write check and its edit share:
// blanks, trimming, and names compared as the system compares them.
//
// Portable (no OS header), so that it is tested natively.
#pragma once

#include <string>
#include <string_view>

namespace selv::win32::profile_text {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A name as the system looks it up: without the blanks around it and
// without regard to case.
inline std::string Folded(std::string_view s) {
  std::string out(Trim(s));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace selv::win32::profile_text
