/*
 * Replies to WM_USER messages sent to the host window with an answer chosen once from the options.
 * ConfigureHostIpc stores the log, the kind of answer and the folder text in file-level state, and
 * AnswerHostIpc reads them for each message, so configuring has to come first.
 */
#include "HostIpc.h"

#include <cstring>
#include <string>

namespace vishost {
namespace {

constexpr LPARAM kAskIniDirectory = 335;
// How many readable bytes an unterminated answer has before the page that cannot be read.
constexpr size_t kUnterminatedBytes = 100;

EventLog* g_log = nullptr;
Options::IniAnswer g_kind = Options::IniAnswer::kZero;
char g_directory[MAX_PATH] = {};
// Two pages: the first readable, the second reserved and never committed.
char* g_pages = nullptr;
size_t g_pageSize = 0;

const char* KindName(Options::IniAnswer kind) {
  switch (kind) {
    case Options::IniAnswer::kZero:
      return "zero";
    case Options::IniAnswer::kText:
      return "text";
    case Options::IniAnswer::kBadPointer:
      return "bad-pointer";
    case Options::IniAnswer::kUnterminated:
      return "unterminated";
  }
  return "?";
}

// Reserves two adjacent pages and commits only the first, filled with 'x' and no zero byte. They
// are kept for the life of the process, and a second call reuses them.
void PrepareFaultPages() {
  if (g_pages != nullptr) return;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  g_pageSize = info.dwPageSize;
  g_pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * g_pageSize, MEM_RESERVE, PAGE_NOACCESS));
  if (g_pages == nullptr) return;
  VirtualAlloc(g_pages, g_pageSize, MEM_COMMIT, PAGE_READWRITE);
  std::memset(g_pages, 'x', g_pageSize);
}

LRESULT Answer() {
  switch (g_kind) {
    case Options::IniAnswer::kZero:
      return 0;
    case Options::IniAnswer::kText:
      return reinterpret_cast<LRESULT>(g_directory);
    case Options::IniAnswer::kBadPointer:
      // The first byte of the uncommitted page. If the reservation failed, 1 stands in, an address
      // in the low range that Windows never maps.
      return g_pages != nullptr ? reinterpret_cast<LRESULT>(g_pages + g_pageSize) : 1;
    case Options::IniAnswer::kUnterminated:
      // With a 4096-byte page the text starts at offset 3996: 100 readable bytes, then the
      // uncommitted page.
      return g_pages != nullptr ? reinterpret_cast<LRESULT>(g_pages + g_pageSize - kUnterminatedBytes) : 1;
  }
  return 0;
}

}  // namespace

void ConfigureHostIpc(const Options& options, EventLog& log) {
  g_log = &log;
  g_kind = options.iniAnswer;
  // At most MAX_PATH - 1 characters are copied, so the array's last byte keeps its initial zero
  // and ends a longer path.
  std::strncpy(g_directory, options.iniDirectory.c_str(), sizeof g_directory - 1);
  if (g_kind == Options::IniAnswer::kBadPointer || g_kind == Options::IniAnswer::kUnterminated)
    PrepareFaultPages();
}

bool AnswerHostIpc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_USER) return false;
  const bool known = lParam == kAskIniDirectory;
  result = known ? Answer() : 0;
  if (g_log != nullptr)
    g_log->Write("host-ipc wparam=" + std::to_string(wParam) + " lparam=" + std::to_string(lParam) +
                 " answer=" + (known ? KindName(g_kind) : "zero"));
  return true;
}

}  // namespace vishost
