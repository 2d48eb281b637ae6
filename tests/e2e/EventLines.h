// Reads the line logs of vishost and of the probe plug-in: "event key=value key="text" ...".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct EventLine {
  std::string event;
  std::map<std::string, std::string> fields;  // quoted values without quotes and escapes
  std::string raw;

  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  const std::string& operator[](const std::string& key) const;
};

EventLine ParseEventLine(const std::string& line);

// All lines of the file; none when it does not exist.
std::vector<EventLine> ReadEventLines(const std::filesystem::path& path);

// The lines whose event is one of `events`, in order.
std::vector<EventLine> Only(const std::vector<EventLine>& lines, const std::vector<std::string>& events);

// The event names, in order.
std::vector<std::string> Names(const std::vector<EventLine>& lines);

}  // namespace e2e
