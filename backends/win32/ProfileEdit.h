// The text of a settings file with keys of one section written into it, as
// the system's private-profile write places them (a key's first line in the
// section replaced, a new key after the section's last non-blank line, a
// missing section added at the end), but with every other byte kept: the
// system parses the file as text and writes back what it understood of it,
// which drops whatever follows a NUL byte and what else it cannot parse, so
// a file that holds such bytes is edited here and not by the system.
//
// Lines end at a line feed; each line is written back with a carriage return
// and a line feed, so a file whose lines all end so (the system's own
// writes) keeps every byte outside the keys written. The edit is the
// renderer's (platform/ProfileText.h), which a UTF-8 mark in front of the
// text is kept out of.
//
// Portable (no OS header), so that it is tested natively.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/ProfileText.h"

namespace selv::win32 {

inline std::string ProfileTextWithKeys(std::string_view text, std::string_view section,
                                       std::span<const ProfileEntry> entries) {
  // A UTF-8 byte-order mark stays in front; the first line is read after it.
  const std::string_view mark = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(0, 3) : std::string_view();
  text.remove_prefix(mark.size());
  std::vector<std::string> lines = profile_text::LinesOf(text);
  profile_text::SetKeys(lines, section, entries);
  return std::string(mark) + profile_text::TextOf(lines);
}

}  // namespace selv::win32
