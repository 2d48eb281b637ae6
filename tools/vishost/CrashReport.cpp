/*
 * Reports an unhandled exception with the plug-in callback that was running, then ends the process
 * with its own exit code. CallbackScope keeps the name and frame per thread, and the exception
 * filter, which runs on the crashing thread, reads them there.
 */
#include "CrashReport.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace vishost {
namespace {

// Borrowed from InstallCrashReport's caller: the log must outlive any crash that is to be
// reported.
EventLog* g_log = nullptr;
thread_local const char* t_callback = nullptr;
thread_local int64_t t_frame = 0;

// " (name.dll+0x1234)" for an address inside a loaded module, else nothing.
std::string ModuleOffset(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &module))
    return {};
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(module, path, sizeof path);
  std::string name(path, length);
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The offset from the module's base stays the same wherever the module was loaded, so reports
  // from different runs can be compared.
  return " (" + name + "+" + Hex(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module)) +
         ")";
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  std::string where =
      t_callback == nullptr ? std::string("the host") : std::string("the plug-in's ") + t_callback;
  // A frame of 0 stands for a callback outside the frames, such as Quit, and is left out.
  if (t_callback != nullptr && t_frame > 0) where += " (frame " + std::to_string(t_frame) + ")";
  std::string message = "crash in " + where + ": exception " + Hex(record->ExceptionCode) + " at " +
                        Hex(reinterpret_cast<uintptr_t>(record->ExceptionAddress)) +
                        ModuleOffset(record->ExceptionAddress);
  if (g_log != nullptr) g_log->Write("crash message=" + Quoted(message));
  std::fprintf(stderr, "vishost: %s\n", message.c_str());
  std::fflush(stderr);
  // Ends the process without running destructors or flushing stdio, hence the flush before it.
  TerminateProcess(GetCurrentProcess(), kExitPluginCrashed);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashReport(EventLog& log) {
  g_log = &log;
  SetUnhandledExceptionFilter(ReportCrash);
}

// Saves the outer scope's values for the destructor to restore, so scopes may nest. The name is
// kept as a pointer and must outlive the scope, as a string literal does.
CallbackScope::CallbackScope(const char* name, int64_t frame)
    : previousName_(t_callback), previousFrame_(t_frame) {
  t_callback = name;
  t_frame = frame;
}

CallbackScope::~CallbackScope() {
  t_callback = previousName_;
  t_frame = previousFrame_;
}

}  // namespace vishost
