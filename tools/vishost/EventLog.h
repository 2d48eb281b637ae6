// One line per host event, written through at once so that a crash keeps what came before.
// Portable and thread-safe: the render thread and the dialog closer write to it too.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "eventscript/Quoted.h"

namespace vishost {

using selv::eventscript::Quoted;

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // An empty path keeps the log closed; every Write is then a no-op.
  bool Open(const std::string& path, std::string& error);
  void Write(std::string_view line);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

std::string Hex(unsigned long long value);

}  // namespace vishost
