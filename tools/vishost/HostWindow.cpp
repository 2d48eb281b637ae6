/*
 * Registers a window class, creates the host's main window from it and answers the messages that
 * arrive there. Create picks either the ANSI or the Unicode set of class, procedure and creation
 * call. Both procedures ask HostMessage first and leave the rest to the default procedure of their
 * own character set. hwnd_ holds the window from Create until Destroy.
 */
#include "HostWindow.h"

#include "HostIpc.h"
#include "PluginLibrary.h"

namespace vishost {
namespace {

constexpr char kClassName[] = "VisHostMainWindow";
// The two names must differ: ANSI and Unicode classes share one set of names, so with a single
// name the lookup before registering would find the other class and its procedure.
constexpr wchar_t kUnicodeClassName[] = L"VisHostMainWindowW";

// The host's own answers; false for a message the default procedure handles.
bool HostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
  if (AnswerHostIpc(message, wParam, lParam, answer)) return true;
  if (message == WM_CLOSE) {
    // The user closing the host ends the run; the window itself goes at the end of the cycle.
    PostQuitMessage(0);
    // Answering here keeps WM_CLOSE from the default procedure, which would destroy the window at
    // once.
    answer = 0;
    return true;
  }
  return false;
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT answer = 0; HostMessage(message, wParam, lParam, answer)) return answer;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK UnicodeHostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT answer = 0; HostMessage(message, wParam, lParam, answer)) return answer;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterUnicodeHostClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Registering a name twice fails, so a class left from an earlier Create counts as success.
  if (GetClassInfoExW(instance, kUnicodeClassName, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = UnicodeHostWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kUnicodeClassName;
  return RegisterClassExW(&wc) != 0;
}

std::wstring WideFromUtf8(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error. Otherwise the first call measures and
  // the second fills: the two bytes C3 A9 give n = 1. A failed measurement gives an empty text.
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

bool RegisterHostClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, kClassName, &existing)) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = HostWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

bool HostWindow::Create(const std::string& caption, const HostRect& rect, bool unicode, std::string& error) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!(unicode ? RegisterUnicodeHostClass(instance) : RegisterHostClass(instance))) {
    error = "cannot register the host window class: " + SystemErrorText(GetLastError());
    return false;
  }
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  if (unicode) {
    hwnd_ = CreateWindowExW(0, kUnicodeClassName, WideFromUtf8(caption).c_str(), kStyle, rect.x, rect.y,
                            rect.width, rect.height, nullptr, nullptr, instance, nullptr);
  } else {
    hwnd_ = CreateWindowExA(0, kClassName, caption.c_str(), kStyle, rect.x, rect.y, rect.width, rect.height,
                            nullptr, nullptr, instance, nullptr);
  }
  if (hwnd_ == nullptr) {
    error = "cannot create the host window: " + SystemErrorText(GetLastError());
    return false;
  }
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);
  return true;
}

void HostWindow::Destroy() {
  // The window may already be gone, and then only the handle is cleared. Clearing it lets the
  // destructor run after an explicit Destroy without effect.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

}  // namespace vishost
