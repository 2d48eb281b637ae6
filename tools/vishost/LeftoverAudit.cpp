#include "LeftoverAudit.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <utility>

#include "EventLog.h"
#include "ProcessWindows.h"

namespace vishost {
namespace {

// How long the queue is watched after unload for timers that still fire.
constexpr DWORD kTimerWatchMs = 250;

struct CreatedClass {
  std::string name;
  HMODULE module;
  uintptr_t procedure;
};

// The hook procedure gets no context pointer, so what it records lives here.
std::mutex g_mutex;
std::set<HWND> g_created;
std::vector<CreatedClass> g_classes;
thread_local HHOOK t_hook = nullptr;

// The pointer-sized fields are read in the window's own character set, so that a procedure
// comes back as the real address and not as a conversion thunk.
LONG_PTR WindowField(HWND hwnd, int index) {
  return IsWindowUnicode(hwnd) ? GetWindowLongPtrW(hwnd, index) : GetWindowLongPtrA(hwnd, index);
}

ULONG_PTR ClassField(HWND hwnd, int index) {
  return IsWindowUnicode(hwnd) ? GetClassLongPtrW(hwnd, index) : GetClassLongPtrA(hwnd, index);
}

// A window whose code or instance is the plug-in's: system windows that Wine or COM create on the
// side (IME, OLE) are not.
bool BelongsToPlugin(HWND hwnd, HMODULE plugin, const ImageRange& image) {
  auto inImage = [&](uintptr_t address) { return image.Contains(reinterpret_cast<const void*>(address)); };
  if (reinterpret_cast<HMODULE>(WindowField(hwnd, GWLP_HINSTANCE)) == plugin) return true;
  if (inImage(static_cast<uintptr_t>(WindowField(hwnd, GWLP_WNDPROC)))) return true;
  if (reinterpret_cast<HMODULE>(ClassField(hwnd, GCLP_HMODULE)) == plugin) return true;
  if (inImage(static_cast<uintptr_t>(ClassField(hwnd, GCLP_WNDPROC)))) return true;
  return ClassNameOf(hwnd) == "#32770" && inImage(static_cast<uintptr_t>(WindowField(hwnd, DWLP_DLGPROC)));
}

// Replaces the window procedure of `hwnd` and of all its children by the default one, so that
// destroying them calls no code of the unloaded plug-in.
void Disarm(HWND hwnd) {
  std::vector<HWND> all = ChildWindows(hwnd);
  all.push_back(hwnd);
  for (HWND w : all) {
    if (IsWindowUnicode(w))
      SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    else
      SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
  }
}

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    auto hwnd = reinterpret_cast<HWND>(wParam);
    CreatedClass cls{ClassNameOf(hwnd), reinterpret_cast<HMODULE>(ClassField(hwnd, GCLP_HMODULE)),
                     static_cast<uintptr_t>(ClassField(hwnd, GCLP_WNDPROC))};
    std::lock_guard lock(g_mutex);
    g_created.insert(hwnd);
    bool known = std::any_of(g_classes.begin(), g_classes.end(), [&](const CreatedClass& c) {
      return c.name == cls.name && c.module == cls.module;
    });
    if (!known) g_classes.push_back(std::move(cls));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void LeftoverAudit::Begin() {
  {
    std::lock_guard lock(g_mutex);
    g_created.clear();
    g_classes.clear();
  }
  TrackCurrentThread();
}

void LeftoverAudit::TrackCurrentThread() {
  if (t_hook == nullptr) t_hook = SetWindowsHookExA(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
}

void LeftoverAudit::UntrackCurrentThread() {
  if (t_hook != nullptr) UnhookWindowsHookEx(t_hook);
  t_hook = nullptr;
}

void LeftoverAudit::StopTracking() { UntrackCurrentThread(); }

std::vector<std::string> LeftoverAudit::CheckAfterUnload(HMODULE formerHandle, const ImageRange& image,
                                                         HWND host) {
  StopTracking();
  std::vector<std::string> findings;

  // Windows: every window of the process, and every one recorded at creation, that still
  // exists and carries the plug-in's code or instance.
  std::set<HWND> candidates;
  for (HWND top : ProcessTopLevelWindows()) {
    candidates.insert(top);
    for (HWND child : ChildWindows(top)) candidates.insert(child);
  }
  {
    std::lock_guard lock(g_mutex);
    candidates.insert(g_created.begin(), g_created.end());
  }
  std::set<HWND> owned;
  for (HWND hwnd : candidates)
    if (hwnd != host && IsWindow(hwnd) && BelongsToPlugin(hwnd, formerHandle, image)) owned.insert(hwnd);
  std::vector<HWND> leftovers;
  for (HWND hwnd : owned) {
    // A child goes with its parent; only the outermost leftover is reported.
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (!owned.count(parent)) leftovers.push_back(hwnd);
  }
  for (HWND hwnd : leftovers) {
    findings.push_back("leftover-window " + DescribeWindow(hwnd));
    Disarm(hwnd);
    DestroyWindow(hwnd);
  }

  // Window classes of the plug-in that are still registered.
  std::vector<CreatedClass> classes;
  {
    std::lock_guard lock(g_mutex);
    classes = g_classes;
  }
  for (const CreatedClass& cls : classes) {
    bool plugins = cls.module == formerHandle || image.Contains(reinterpret_cast<const void*>(cls.procedure));
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    if (!plugins || !GetClassInfoExA(cls.module, cls.name.c_str(), &info)) continue;
    findings.push_back("leftover-class name=" + Quoted(cls.name) +
                       " module=" + Hex(reinterpret_cast<uintptr_t>(cls.module)));
    UnregisterClassA(cls.name.c_str(), cls.module);
  }

  // Timers: the host sets none, so any timer message from now on belongs to the plug-in. It is
  // killed, not dispatched.
  std::set<std::pair<HWND, UINT_PTR>> timers;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimerWatchMs);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (msg.message == WM_TIMER) {
      if (timers.insert({msg.hwnd, msg.wParam}).second)
        findings.push_back("leftover-timer hwnd=" + Hex(reinterpret_cast<uintptr_t>(msg.hwnd)) +
                           " id=" + std::to_string(msg.wParam) +
                           " callback=" + Hex(static_cast<uintptr_t>(msg.lParam)));
      KillTimer(msg.hwnd, msg.wParam);
      continue;
    }
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }

  {
    std::lock_guard lock(g_mutex);
    g_created.clear();
    g_classes.clear();
  }
  return findings;
}

}  // namespace vishost
