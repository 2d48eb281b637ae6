/*
 * Appends lines to an optional text file, one at a time under a mutex.
 */
#include "EventLog.h"

#include <cerrno>
#include <cstring>

namespace vishost {

EventLog::~EventLog() {
  if (file_ != nullptr) std::fclose(file_);
}

// Sets file_ without the mutex, so call it before other threads write.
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

std::string Hex(unsigned long long value) {
  // 64 bits need 19 bytes at most: "0x", 16 digits, terminator; 255 gives 0xff.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llx", value);
  return buffer;
}

}  // namespace vishost
