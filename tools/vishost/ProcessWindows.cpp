/*
 * Lists windows by handing a vector's address through LPARAM to Win32 enumeration callbacks, which
 * append each accepted handle to it. The text helpers turn a handle into an ANSI class name or
 * title, and DescribeWindow joins both into a log line.
 */
#include "ProcessWindows.h"

#include "EventLog.h"

namespace vishost {
namespace {

BOOL CALLBACK CollectOwnTopLevel(HWND hwnd, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // EnumWindows walks the top-level windows of other processes too, so the process id has to be
  // compared here.
  if (pid == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

}  // namespace

std::vector<HWND> ProcessTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectOwnTopLevel, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string ClassNameOf(HWND hwnd) {
  char name[256] = {};
  int length = GetClassNameA(hwnd, name, sizeof name);
  // Zero means the call failed, for instance on a destroyed window, and gives an empty name.
  return std::string(name, length > 0 ? length : 0);
}

std::string TitleOf(HWND hwnd) {
  // Not GetWindowText: that may send a message, and the window's procedure may be gone.
  WCHAR wide[256] = {};
  int count = InternalGetWindowText(hwnd, wide, 256);
  char title[512] = {};
  // 255 characters need at most 510 bytes in a double-byte code page, which fits the 511 offered.
  int bytes =
      count > 0 ? WideCharToMultiByte(CP_ACP, 0, wide, count, title, sizeof title - 1, nullptr, nullptr) : 0;
  return std::string(title, bytes > 0 ? bytes : 0);
}

std::string DescribeWindow(HWND hwnd) {
  return "hwnd=" + Hex(reinterpret_cast<uintptr_t>(hwnd)) + " class=" + Quoted(ClassNameOf(hwnd)) +
         " title=" + Quoted(TitleOf(hwnd)) + " visible=" + (IsWindowVisible(hwnd) ? "1" : "0");
}

}  // namespace vishost
