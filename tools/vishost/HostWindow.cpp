/*
 * Creates, shows and destroys the host's top-level window. Its procedure offers each message to
 * AnswerHostIpc first, then turns a close into a quit message, and leaves the rest to the system.
 */
#include "HostWindow.h"

#include "HostIpc.h"
#include "PluginLibrary.h"

namespace vishost {
namespace {

constexpr char kClassName[] = "VisHostMainWindow";

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT answer = 0; AnswerHostIpc(message, wParam, lParam, answer)) return answer;
  if (message == WM_CLOSE) {
    // The user closing the host ends the run; the window itself goes at the end of the cycle.
    PostQuitMessage(0);
    // Returning here keeps WM_CLOSE from DefWindowProcA, which would destroy the window while the
    // run is still winding down.
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterHostClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // Registering a name twice fails, so a class left by an earlier Create in this process is
  // reused.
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

bool HostWindow::Create(const std::string& caption, const HostRect& rect, std::string& error) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterHostClass(instance)) {
    error = "cannot register the host window class: " + SystemErrorText(GetLastError());
    return false;
  }
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  hwnd_ = CreateWindowExA(0, kClassName, caption.c_str(), kStyle, rect.x, rect.y, rect.width, rect.height,
                          nullptr, nullptr, instance, nullptr);
  if (hwnd_ == nullptr) {
    error = "cannot create the host window: " + SystemErrorText(GetLastError());
    return false;
  }
  // Shown without taking the activation from the window the user is working in.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);
  return true;
}

void HostWindow::Destroy() {
  // The window may already be gone, hence the IsWindow test. Clearing the handle lets the
  // destructor call this again after an explicit Destroy.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

}  // namespace vishost
