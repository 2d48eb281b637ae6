// Turns a crash inside a plug-in callback into one clear message and a distinct exit code.
#pragma once

#include <cstdint>

#include "EventLog.h"

namespace vishost {

constexpr int kExitPluginCrashed = 6;

void InstallCrashReport(EventLog& log);

// Names the callback running on this thread while it lives, for the crash message.
class CallbackScope {
 public:
  CallbackScope(const char* name, int64_t frame);
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  const char* previousName_;
  int64_t previousFrame_;
};

}  // namespace vishost
