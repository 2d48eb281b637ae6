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
// writes) keeps every byte outside the keys written.
//
// Portable (no OS header), so that it is tested natively.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/win32/ProfileText.h"
#include "platform/Platform.h"

namespace selv::win32 {

namespace profile_edit_detail {

using profile_text::Folded;
using profile_text::IsBlank;
using profile_text::Trim;

// "[name]" gives name, the text up to the line's last closing bracket; a
// line without a closing bracket is no section header.
inline bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

inline bool KeyName(std::string_view line, std::string_view& key) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(line.substr(0, equals));
  return true;
}

}  // namespace profile_edit_detail

inline std::string ProfileTextWithKeys(std::string_view text, std::string_view section,
                                       std::span<const ProfileEntry> entries) {
  using namespace profile_edit_detail;
  // A UTF-8 byte-order mark stays in front; the first line is read after it.
  const std::string_view mark = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(0, 3) : std::string_view();
  text.remove_prefix(mark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  if (!entries.empty()) {
    // The first section of the name, up to the next header.
    const std::string wanted = Folded(Trim(section));
    size_t header = lines.size();
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view name;
      if (!SectionName(lines[i], name)) continue;
      if (header != lines.size()) {
        end = i;
        break;
      }
      if (Folded(name) == wanted) header = i;
    }
    if (header == lines.size()) {
      std::string line(1, '[');
      line.append(section);
      line.push_back(']');
      lines.push_back(std::move(line));
      header = lines.size() - 1;
      end = lines.size();
    }
    std::unordered_map<std::string, size_t> keyLines;
    size_t insertAt = header + 1;
    for (size_t i = header + 1; i < end; ++i) {
      std::string_view key;
      if (KeyName(lines[i], key)) keyLines.emplace(Folded(key), i);
      if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
    // Every key line lies before the place where new lines go, so inserting
    // there moves none of them.
    for (const ProfileEntry& entry : entries) {
      std::string line = entry.key + "=" + entry.value;
      const auto [found, added] = keyLines.emplace(Folded(Trim(entry.key)), insertAt);
      if (added) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt++), std::move(line));
      } else {
        lines[found->second] = std::move(line);
      }
    }
  }
  std::string out(mark);
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace selv::win32
