/*
 * Writes lines to an optional text file, holding a lock and flushing after each, so lines from
 * different threads do not mix; two free functions format values for log text.
 */
#include "EventLog.h"

#include <cerrno>
#include <cstring>

namespace vishost {

EventLog::~EventLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool EventLog::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    error = "cannot write the log file '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

void EventLog::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

std::string Quoted(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // Both digits are written even for small codes, high half first: a tab, 0x09, becomes \x09.
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Hex(unsigned long long value) {
  // A 64-bit value needs at most 19 bytes here: "0x", 16 digits and the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llx", value);
  return buffer;
}

}  // namespace vishost
