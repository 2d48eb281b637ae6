#include "backends/win32/Win32Window.h"

#include <windowsx.h>

#include <string>
#include <string_view>
#include <vector>

#include "backends/win32/DibPicture.h"
#include "backends/win32/Win32Platform.h"
#include "platform/PixelExpand.h"
#include "window/Menu.h"

namespace selv::win32 {

namespace {

constexpr char kClassName[] = "SelvarinthDisplay";
constexpr UINT_PTR kTimerId = 1;

ATOM RegisterDisplayClass(WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  // A device context of its own, kept for the window's life: fetching and
  // releasing one for every frame costs more than the frame's drawing.
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = proc;
  wc.hInstance = LibraryInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  return RegisterClassExA(&wc);
}

Point ClientPoint(LPARAM lParam) { return Point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The tag of the automation message that clicks a menu item by its name.
constexpr ULONG_PTR kMenuCommandTag = 0x554E4D53;  // "SMNU"

// A menu caption for the system: a literal '&' is doubled so it does not
// mark an accelerator.
std::string MenuText(const MenuItem& item) {
  std::string text;
  for (char c : item.Caption) {
    text += c;
    if (c == '&') text += '&';
  }
  if (!item.ShortCutText.empty()) text += "\t" + item.ShortCutText;
  return text;
}

// Builds the system menu for a model subtree; items gets the model item of
// each command identifier (identifier = index + 1).
HMENU BuildMenu(const MenuItem& parent, std::vector<MenuItem*>& items) {
  HMENU menu = CreatePopupMenu();
  for (size_t i = 0; i < parent.Count(); ++i) {
    MenuItem& item = parent.Item(i);
    const std::string text = MenuText(item);
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = MFT_STRING;
    info.fState = (item.Enabled ? MFS_ENABLED : MFS_GRAYED) | (item.Checked() ? MFS_CHECKED : MFS_UNCHECKED);
    info.dwTypeData = const_cast<char*>(text.c_str());
    switch (item.Kind) {
      case MenuKind::Separator:
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_SEPARATOR;
        break;
      case MenuKind::Submenu:
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = BuildMenu(item, items);
        // An empty submenu cannot open; it shows greyed.
        if (item.Count() == 0) info.fState = MFS_GRAYED;
        break;
      case MenuKind::Radio:
        info.fType |= MFT_RADIOCHECK;
        [[fallthrough]];
      default:
        items.push_back(&item);
        info.wID = static_cast<UINT>(items.size());
        break;
    }
    InsertMenuItemA(menu, static_cast<UINT>(i), TRUE, &info);
  }
  return menu;
}

}  // namespace

Win32Window::Win32Window(Win32Platform& platform, WindowEvents& events)
    : platform_(platform), events_(events) {
  RegisterDisplayClass(&Win32Window::WindowProc);
  hwnd_ = CreateWindowExA(0, kClassName, "Selvarinth", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, 275, 116,
                          nullptr, nullptr, LibraryInstance(), this);
  if (hwnd_ != nullptr) {
    RECT r{};
    GetClientRect(hwnd_, &r);
    clientSize_ = Size{r.right - r.left, r.bottom - r.top};
    windowDc_ = GetDC(hwnd_);
    platform_.AttachWindow(hwnd_, GetCurrentThreadId());
  }
}

Win32Window::~Win32Window() {
  ReleaseWindow();
  // Nothing of the library may stay registered once it can be unloaded.
  UnregisterClassA(kClassName, LibraryInstance());
}

void Win32Window::ReleaseWindow() {
  if (hwnd_ != nullptr) {
    HWND hwnd = hwnd_;
    platform_.DetachWindow(hwnd);
    KillTimer(hwnd, kTimerId);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    // From here on every call on this object is a call on no window.
    hwnd_ = nullptr;
    windowDc_ = nullptr;
    DestroyWindow(hwnd);
  }
  FreeScreenPicture();
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ == nullptr) {
    // A window whose object went on another thread, which cannot destroy it.
    if (message == kMessageRelease) {
      DestroyWindow(hwnd);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd_, &ps);
      // What the system asks to be painted may hold pixels that stand.
      presentWhole_ = true;
      events_.FormPaint();
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every paint covers the whole client area
    case WM_SIZE: {
      const Size size{LOWORD(lParam), HIWORD(lParam)};
      if (size != clientSize_) {
        clientSize_ = size;
        events_.FormResize();
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      WindowPos pos{wp->x, wp->y, wp->cx, wp->cy};
      events_.WMWindowPosChanging(pos);
      wp->x = pos.x;
      wp->y = pos.y;
      wp->cx = pos.cx;
      wp->cy = pos.cy;
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      events_.FormMouseDown(MouseButton::Left, ClientPoint(lParam));
      return 0;
    case WM_RBUTTONDOWN:
      events_.FormMouseDown(MouseButton::Right, ClientPoint(lParam));
      return 0;
    case WM_LBUTTONUP:
      events_.FormMouseUp(MouseButton::Left, ClientPoint(lParam));
      return 0;
    case WM_RBUTTONUP:
      events_.FormMouseUp(MouseButton::Right, ClientPoint(lParam));
      return DefWindowProcA(hwnd_, message, wParam, lParam);  // asks for the context menu
    case WM_CONTEXTMENU: {
      Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (lParam == -1) {
        // From the keyboard: at the window's top-left corner.
        const Rect b = Bounds();
        at = Point{b.left, b.top};
      }
      events_.ContextMenu(at);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      events_.FormKeyDown(static_cast<uint16_t>(wParam), GetKeyState(VK_CONTROL) < 0);
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!platform_.AutomationAllowed()) return FALSE;
      if (data == nullptr || data->dwData != kMenuCommandTag || data->lpData == nullptr) return FALSE;
      events_.MenuCommand(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
      return TRUE;
    }
    case WM_MOUSEMOVE:
      events_.FormMouseMove(ClientPoint(lParam));
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId) events_.TimerTimer();
      return 0;
    case WM_CLOSE:
      // A secondary form hides when closed; the next frame shows it again.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case kMessageHostFrame: {
      HostFrame frame;
      if (platform_.TakeForwardedFrame(frame)) events_.HostFrameArrived(frame);
      return 0;
    }
    case kMessageInvoke:
      platform_.RunInvocation(wParam);
      return 1;
    case kMessageRelease:
      // A modal loop of the dialog that the window owns must unwind through
      // the window first: the window then only stays hidden.
      ShowWindow(hwnd_, SW_HIDE);
      if (platform_.DialogHandle() == nullptr) ReleaseWindow();
      return 0;
    default:
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

void Win32Window::SetToolWindowStyle() { SetWindowLongPtrA(hwnd_, GWL_EXSTYLE, WS_EX_TOOLWINDOW); }

void Win32Window::Place(int32_t x, int32_t y, int32_t width, int32_t height, bool topMost) {
  SetWindowPos(hwnd_, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, width, height, SWP_NOACTIVATE);
}

void Win32Window::MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) {
  SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Resize(int32_t width, int32_t height) {
  const Rect b = Bounds();
  SetWindowPos(hwnd_, nullptr, b.left, b.top, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetTopMost(bool topMost) {
  const Rect b = Bounds();
  SetWindowPos(hwnd_, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, b.left, b.top, b.Width(), b.Height(),
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::Show() {
  const Rect b = Bounds();
  SetWindowPos(hwnd_, nullptr, b.left, b.top, b.Width(), b.Height(),
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool Win32Window::IsVisible() const { return hwnd_ != nullptr && IsWindowVisible(hwnd_); }

Rect Win32Window::Bounds() const {
  RECT r{};
  if (hwnd_ != nullptr) GetWindowRect(hwnd_, &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

Size Win32Window::ClientSize() const {
  RECT r{};
  if (hwnd_ != nullptr) GetClientRect(hwnd_, &r);
  return Size{r.right - r.left, r.bottom - r.top};
}

void Win32Window::SetTimer(bool enabled, uint32_t intervalMs) {
  if (hwnd_ == nullptr) return;
  if (enabled) {
    ::SetTimer(hwnd_, kTimerId, intervalMs, nullptr);
  } else {
    KillTimer(hwnd_, kTimerId);
  }
}

bool Win32Window::PrepareScreenPicture(Size size) {
  if (screenBits_ != nullptr && screenSize_ == size) return true;
  FreeScreenPicture();
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = size.width;
  header.biHeight = -size.height;  // top-down rows
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  void* bits = nullptr;
  screenDc_ = CreateCompatibleDC(windowDc_);
  screenBitmap_ = screenDc_ == nullptr ? nullptr
                                       : CreateDIBSection(screenDc_, reinterpret_cast<BITMAPINFO*>(&header),
                                                          DIB_RGB_COLORS, &bits, nullptr, 0);
  if (screenBitmap_ == nullptr || bits == nullptr) {
    FreeScreenPicture();
    return false;
  }
  previousObject_ = SelectObject(screenDc_, screenBitmap_);
  screenBits_ = static_cast<uint32_t*>(bits);
  expansion_.Forget();
  screenSize_ = size;
  return true;
}

void Win32Window::FreeScreenPicture() {
  if (screenDc_ != nullptr && previousObject_ != nullptr) SelectObject(screenDc_, previousObject_);
  if (screenBitmap_ != nullptr) DeleteObject(screenBitmap_);
  if (screenDc_ != nullptr) DeleteDC(screenDc_);
  screenDc_ = nullptr;
  screenBitmap_ = nullptr;
  previousObject_ = nullptr;
  screenBits_ = nullptr;
  screenSize_ = Size{};
}

void Win32Window::Present(const Picture8& picture, bool stretch) {
  const bool shown =
      ShowExpanded(picture, stretch, [&](const uint32_t(&colours)[256], int32_t scale, size_t stride) {
        return expansion_.Expand(picture, colours, scale, screenBits_, stride);
      });
  if (!shown) PresentEightBit(picture, stretch);
}

void Win32Window::PresentFrame(Picture8& picture, const uint8_t* frame, size_t frameStride, bool stretch) {
  // Each run of the frame is compared with the picture, which holds what
  // was expanded last, and copied and expanded only where it changed.
  const bool shown =
      ShowExpanded(picture, stretch, [&](const uint32_t(&colours)[256], int32_t scale, size_t stride) {
        return expansion_.ExpandCopy(frame, frameStride, picture, colours, scale, screenBits_, stride);
      });
  if (shown) return;
  CopyIntoPicture(picture, frame, frameStride);
  PresentEightBit(picture, stretch);
}

template <typename Expand>
bool Win32Window::ShowExpanded(const Picture8& picture, bool stretch, Expand expand) {
  const auto& dib = static_cast<const DibPicture&>(picture);
  if (hwnd_ == nullptr || windowDc_ == nullptr || dib.Dc() == nullptr) return false;
  const Size source{dib.Width(), dib.Height()};
  const Size client = stretch ? ClientSize() : source;
  // At double size the pixels are doubled while they are expanded; any
  // other size the window may pass through is stretched by the system.
  const int32_t scale = client == Size{2 * source.width, 2 * source.height} ? 2 : 1;
  const Size expanded{source.width * scale, source.height * scale};
  if (!PrepareScreenPicture(expanded)) return false;
  uint32_t colours[256];
  ScreenColours(dib.ColourTable(), colours);
  const Rect changed = expand(colours, scale, static_cast<size_t>(expanded.width));
  const bool whole = presentWhole_;
  presentWhole_ = false;
  if (client == expanded) {
    // The window already shows the pixels that stand: only the part that
    // changed is copied, unless the system asked for a paint.
    const Rect area = whole ? Rect{0, 0, expanded.width, expanded.height} : changed;
    if (area.Width() > 0 && area.Height() > 0) {
      BitBlt(windowDc_, area.left, area.top, area.Width(), area.Height(), screenDc_, area.left, area.top,
             SRCCOPY);
    }
  } else {
    SetStretchBltMode(windowDc_, COLORONCOLOR);
    StretchBlt(windowDc_, 0, 0, client.width, client.height, screenDc_, 0, 0, expanded.width, expanded.height,
               SRCCOPY);
  }
  return true;
}

void Win32Window::PresentEightBit(const Picture8& picture, bool stretch) {
  // Without memory for the 32-bit picture the system converts the 8-bit one.
  const auto& dib = static_cast<const DibPicture&>(picture);
  if (hwnd_ == nullptr || windowDc_ == nullptr || dib.Dc() == nullptr) return;
  const Size source{dib.Width(), dib.Height()};
  if (stretch) {
    const Size client = ClientSize();
    SetStretchBltMode(windowDc_, COLORONCOLOR);
    StretchBlt(windowDc_, 0, 0, client.width, client.height, dib.Dc(), 0, 0, source.width, source.height,
               SRCCOPY);
  } else {
    BitBlt(windowDc_, 0, 0, source.width, source.height, dib.Dc(), 0, 0, SRCCOPY);
  }
}

MenuItem* Win32Window::TrackPopupMenu(MenuItem& root, Point screen) {
  if (hwnd_ == nullptr) return nullptr;
  std::vector<MenuItem*> items;
  HMENU menu = BuildMenu(root, items);
  // The menu closes properly when the user clicks elsewhere only if its
  // owner is the foreground window.
  SetForegroundWindow(hwnd_);
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, hwnd_, nullptr));
  PostMessageA(hwnd_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen >= 1 && chosen <= items.size() ? items[chosen - 1] : nullptr;
}

void Win32Window::BeginCaptionDrag() {
  if (hwnd_ == nullptr) return;
  PostMessageA(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  ReleaseCapture();
}

void Win32Window::ReleaseMouseCapture() { ReleaseCapture(); }

}  // namespace selv::win32
