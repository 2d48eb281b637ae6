// Whether the system's private-profile write produced the whole file. The
// system rewrites a settings file in full for every key it writes; when the
// disk fills (or a file size limit is reached) half-way, the file is cut
// where the disk ended and the call still reports success. A write into a
// copy is therefore checked against the text the copy started from before
// the copy replaces the file.
//
// Portable (no OS header), so that it is tested natively.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/Platform.h"
#include "platform/ProfileText.h"

namespace selv::win32 {

namespace profile_rewrite_detail {

using profile_text::Trim;

// A name as the system looks it up: without the blanks around it and
// without regard to case.
inline std::string Folded(std::string_view s) { return profile_text::Folded(Trim(s)); }

// Section, key and value of every key line. A rewrite may drop comments and
// blank lines, so only these are compared.
using Entry = std::tuple<std::string, std::string, std::string>;

inline std::multiset<Entry> Entries(std::string_view text) {
  // A UTF-8 byte-order mark is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::multiset<Entry> entries;
  std::string section;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      // A line without its closing bracket is no section header.
      const size_t close = line.rfind(']');
      if (close != std::string_view::npos) section = Folded(line.substr(1, close - 1));
      continue;
    }
    const size_t equals = line.find('=');
    if (line.empty() || line.front() == ';' || equals == std::string_view::npos) continue;
    entries.emplace(section, Folded(line.substr(0, equals)), std::string(Trim(line.substr(equals + 1))));
  }
  return entries;
}

}  // namespace profile_rewrite_detail

// Whether the text is one the rewrite can be checked in: text with a UTF-16
// byte-order mark is not.
inline bool ProfileTextCheckable(std::string_view text) {
  return !(text.size() >= 2 &&
           ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')));
}

// True when `rewritten` holds every key of every section of `before` with its
// value, and each written key of `section` with the value written last (any
// earlier value of a written key may be gone).
inline bool ProfileRewriteComplete(std::string_view before, std::string_view rewritten,
                                   std::string_view section, std::span<const ProfileEntry> written) {
  using namespace profile_rewrite_detail;
  const std::string s = Folded(section);
  std::map<std::string, std::string> last;
  for (const ProfileEntry& entry : written) last[Folded(entry.key)] = std::string(Trim(entry.value));
  std::multiset<Entry> after = Entries(rewritten);
  for (const auto& [key, value] : last) {
    if (after.find(Entry{s, key, value}) == after.end()) return false;
  }
  for (const Entry& entry : Entries(before)) {
    if (std::get<0>(entry) == s && last.count(std::get<1>(entry)) != 0) continue;
    // Each entry of the old text is matched by one of the new, duplicates too.
    const auto found = after.find(entry);
    if (found == after.end()) return false;
    after.erase(found);
  }
  return true;
}

// The same for one key.
inline bool ProfileRewriteComplete(std::string_view before, std::string_view rewritten,
                                   std::string_view section, std::string_view key, std::string_view value) {
  const ProfileEntry entry{std::string(key), std::string(value)};
  return ProfileRewriteComplete(before, rewritten, section, std::span<const ProfileEntry>(&entry, 1));
}

}  // namespace selv::win32
