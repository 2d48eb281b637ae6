// The text of a private-profile (INI) file as the system reads and writes
// it, for the adapters that read or edit such files themselves: blanks,
// names compared without regard to case, section headers and key lines, and
// keys written into a file's lines as the system places them.
//
// Lines end at a line feed (a carriage return before it is dropped) and are
// written back each with a carriage return and a line feed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace selv::profile_text {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The name in lower case: names compare without regard to case, as the
// system looks them up.
inline std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

inline std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

// The lines as a file's text, each ended with a carriage return and a line feed.
inline std::string TextOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// "[name]" gives name, the text up to the line's last closing bracket, as
// the system reads it; a line without a closing bracket is not a section
// header.
inline std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

inline std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Lines [header + 1, end) hold the first section of the name; header is
// npos when there is none.
struct SectionSpan {
  size_t header = std::string::npos;
  size_t end = 0;
};

inline SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionSpan span;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name) continue;
    if (span.header != std::string::npos) {
      span.end = i;
      return span;
    }
    if (SameName(*name, section)) span.header = i;
  }
  if (span.header != std::string::npos) span.end = lines.size();
  return span;
}

// Keys written into the file's lines in order, each as the system writes
// one: the key's first line in the section replaced, or a new line after the
// section's last non-blank one, or the section added at the end. The
// section is looked at once: every key line lies before the place where new
// lines go, so inserting there moves none of them.
inline void SetKeys(std::vector<std::string>& lines, std::string_view section,
                    std::span<const ProfileEntry> entries) {
  if (entries.empty()) return;
  SectionSpan span = FindSection(lines, section);
  if (span.header == std::string::npos) {
    std::string header(1, '[');
    header.append(section);
    header.push_back(']');
    lines.push_back(std::move(header));
    span = SectionSpan{lines.size() - 1, lines.size()};
  }
  std::unordered_map<std::string, size_t> keyLines;
  size_t insertAt = span.header + 1;
  for (size_t i = span.header + 1; i < span.end; ++i) {
    if (const auto kv = ParseKeyLine(lines[i])) keyLines.emplace(Folded(kv->key), i);
    if (!Trim(lines[i]).empty()) insertAt = i + 1;
  }
  for (const ProfileEntry& entry : entries) {
    std::string line = entry.key + "=" + entry.value;
    const auto [found, added] = keyLines.emplace(Folded(entry.key), insertAt);
    if (added) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt++), std::move(line));
    } else {
      lines[found->second] = std::move(line);
    }
  }
}

}  // namespace selv::profile_text
