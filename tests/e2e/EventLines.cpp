/*
 * Parses log lines into an event name and a map of fields, then lets callers narrow the result by
 * event. Reading a file passes each non-empty line through the parser, and the filters keep the
 * file's order. The raw text stays with each parsed line for reports.
 */
#include "EventLines.h"

#include <algorithm>
#include <fstream>

namespace e2e {

// An absent key gives a reference to a static marker, so a lookup never adds a field and a missing
// value differs from an empty one.
const std::string& EventLine::operator[](const std::string& key) const {
  static const std::string kMissing = "<missing>";
  auto it = fields.find(key);
  return it == fields.end() ? kMissing : it->second;
}

EventLine ParseEventLine(const std::string& line) {
  EventLine result;
  result.raw = line;
  // Without a space this is npos: the whole line becomes the event and the loop is skipped.
  size_t i = line.find(' ');
  result.event = line.substr(0, i);
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = line.substr(i, eq - i);
    std::string value;
    i = eq + 1;
    if (i < line.size() && line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
      }
      ++i;
    } else {
      size_t end = line.find(' ', i);
      value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end;
    }
    // When a key repeats, the last value wins.
    result.fields[key] = value;
  }
  return result;
}

std::vector<EventLine> ReadEventLines(const std::filesystem::path& path) {
  std::vector<EventLine> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Written in Windows text mode.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(ParseEventLine(line));
  }
  return lines;
}

std::vector<EventLine> Only(const std::vector<EventLine>& lines, const std::vector<std::string>& events) {
  std::vector<EventLine> picked;
  for (const EventLine& line : lines)
    if (std::find(events.begin(), events.end(), line.event) != events.end()) picked.push_back(line);
  return picked;
}

std::vector<std::string> Names(const std::vector<EventLine>& lines) {
  std::vector<std::string> names;
  for (const EventLine& line : lines) names.push_back(line.event);
  return names;
}

}  // namespace e2e
