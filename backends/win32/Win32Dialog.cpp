#include "backends/win32/Win32Dialog.h"

#include <windowsx.h>
// windows.h maps TextOut to TextOutA; in the dialog's headers it is the
// glow button canvas's own method.
#undef TextOut

#include <algorithm>
#include <string_view>

#include "backends/win32/DibPicture.h"
#include "backends/win32/GdiGlowCanvas.h"
#include "backends/win32/Win32Platform.h"
#include "dialog/ConfigDialog.h"
#include "dialog/ShownControl.h"

namespace selv::win32 {

namespace {

constexpr char kPanelClass[] = "SelvarinthDialogPanel";
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_SETFONT | DS_MODALFRAME;
constexpr DWORD kDialogExStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr WORD kFormPoints = 8;
constexpr char kFormFace[] = "MS Sans Serif";
// Control identifiers after the one of "OK" (IDOK).
constexpr int kFirstControlId = 1000;
// Width of a spin edit's arrows, inside the edit at its right end.
constexpr int kArrowsWidth = 15;
// The arrows' own position: in the middle, so both arrows always work.
constexpr int kArrowsMiddle = 1;
// Most characters read back from a control's text.
constexpr int kMaxText = 4096;

// The dialog template: the form alone; the controls are made from the model.
std::vector<WORD> DialogTemplate(const std::string& caption) {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&t](const std::string& s) {
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(std::max(n, 1)), 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, wide.data(), n);
    for (WCHAR c : wide) t.push_back(static_cast<WORD>(c));
  };
  dword(kDialogStyle);
  dword(kDialogExStyle);
  t.push_back(0);                              // no controls in the template
  for (int i = 0; i < 4; ++i) t.push_back(0);  // placed in pixels once created
  t.push_back(0);                              // no menu
  t.push_back(0);                              // the system's dialog class
  text(caption);
  t.push_back(kFormPoints);
  text(kFormFace);
  return t;
}

// A caption as the system shows it: line breaks as "\r\n".
std::string WindowCaption(std::string_view caption) {
  std::string text;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '\n' && (i == 0 || caption[i - 1] != '\r')) text += '\r';
    text += caption[i];
  }
  return text;
}

// A window's text with its line breaks as "\n".
std::string CaptionOf(HWND hwnd) {
  if (hwnd == nullptr) return {};
  char buffer[kMaxText] = {};
  const int n = GetWindowTextA(hwnd, buffer, kMaxText);
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] == '\r' && i + 1 < n && buffer[i + 1] == '\n') continue;
    text += buffer[i];
  }
  return text;
}

std::string TextOf(HWND hwnd) {
  if (hwnd == nullptr) return {};
  char buffer[kMaxText] = {};
  const int n = GetWindowTextA(hwnd, buffer, kMaxText);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// Controls that the form draws on its own surface rather than windows of
// their own: they lie under every windowed control of the same parent.
bool Drawn(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::GlowButton || kind == ControlKind::PaintBox;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
  CloseHandle(file);
  return ok;
}

}  // namespace

// One control of the model and the window that shows it, with what the
// window shows now.
struct Win32Dialog::Real {
  Win32Dialog* owner = nullptr;
  Control* model = nullptr;
  HWND hwnd = nullptr;
  // A spin edit's arrows: a small vertical scroll bar inside the edit.
  HWND arrows = nullptr;
  WNDPROC original = nullptr;
  // What the window shows of the model.
  ShownControl shown;
  // Labels: the rectangle in the parent's client area.
  RECT bounds{};
  // Colour boxes: the brush of the colour shown.
  HBRUSH brush = nullptr;
};

// One event of the user's: when the outermost one ends, the real controls
// are brought in line with the model.
class Win32Dialog::Event {
 public:
  explicit Event(Win32Dialog& dialog) : dialog_(dialog) { ++dialog_.events_; }
  ~Event() {
    if (--dialog_.events_ == 0) dialog_.Sync();
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

 private:
  Win32Dialog& dialog_;
};

Win32Dialog::Win32Dialog(Win32Platform& platform, ConfigDialog& dialog)
    : platform_(platform), dialog_(dialog) {}

Win32Dialog::~Win32Dialog() { Destroy(); }

// --- Showing -------------------------------------------------------------------

void Win32Dialog::ShowModal() {
  // The model opens a dialog once at a time; a second call finds it open.
  if (hwnd_ != nullptr) return;
  closing_ = false;
  active_ = false;
  // The layout grows with the resolution that the fonts are made for.
  pixelsPerInch_ = fonts_.PixelsPerInch();
  owner_ = platform_.DisplayHandle();
  if (owner_ != nullptr && GetWindowThreadProcessId(owner_, nullptr) != GetCurrentThreadId())
    owner_ = nullptr;
  if (!RegisterPanelClass() || !Create()) {
    Destroy();
    dialog_.CloseBox();
    return;
  }
  platform_.SetDialogHandle(hwnd_);
  // A modal form disables the window it belongs to while it is open.
  const bool ownerEnabled = owner_ != nullptr && IsWindowEnabled(owner_);
  if (ownerEnabled) EnableWindow(owner_, FALSE);
  PlaceCentred();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);

  bool quit = false;
  WPARAM quitCode = 0;
  RunModalLoop(quit, quitCode);

  // The owner is enabled before the dialog goes, so that the activation
  // returns to it.
  if (ownerEnabled) EnableWindow(owner_, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  closing_ = true;
  Destroy();
  platform_.SetDialogHandle(nullptr);
  // The activation is gone with the window, whatever the system reported.
  if (active_) {
    active_ = false;
    dialog_.FormDeactivate();
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

bool Win32Dialog::RegisterPanelClass() {
  if (panelClass_) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Win32Dialog::PanelProc;
  wc.hInstance = LibraryInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPanelClass;
  panelClass_ = RegisterClassExA(&wc) != 0;
  return panelClass_;
}

bool Win32Dialog::Create() {
  const std::vector<WORD> form = DialogTemplate(dialog_.Caption);
  HWND made = CreateDialogIndirectParamA(LibraryInstance(), reinterpret_cast<LPCDLGTEMPLATEA>(form.data()),
                                         owner_, &Win32Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (made == nullptr) return false;
  hwnd_ = made;
  return true;
}

void Win32Dialog::PlaceCentred() {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_EXSTYLE));
  const int clientWidth = Scaled(kDialogClientWidth);
  const int clientHeight = Scaled(kDialogClientHeight);
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A frame that the system draws otherwise than it reckoned is corrected.
  RECT client{};
  GetClientRect(hwnd_, &client);
  width += clientWidth - (client.right - client.left);
  height += clientHeight - (client.bottom - client.top);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(hwnd_, HWND_TOP, x, y, width, height, SWP_NOACTIVATE);
}

void Win32Dialog::RunModalLoop(bool& quit, WPARAM& quitCode) {
  while (hwnd_ != nullptr && IsWindow(hwnd_) && dialog_.Result() == ModalResult::None) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Sent messages are handled while waiting; the result is looked at
      // again after each of them.
      MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The application ends: the dialog closes as with its close box, and
      // the quit message goes back for the loop outside.
      quit = true;
      quitCode = msg.wParam;
      Event event(*this);
      dialog_.CloseBox();
      break;
    }
    if (PreviewKey(msg)) continue;
    if (IsDialogMessageA(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool Win32Dialog::PreviewKey(const MSG& msg) {
  // A key-down, also one that comes as a system key because no control has
  // the focus, as long as Alt is not held.
  const bool keyDown =
      msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && (msg.lParam & (LPARAM{1} << 29)) == 0);
  if (!keyDown || !(msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd)) || !Accepting()) return false;
  const auto key = static_cast<uint16_t>(msg.wParam);
  bool taken = false;
  {
    Event event(*this);
    taken = dialog_.KeyDown(key, GetKeyState(VK_SHIFT) < 0);
  }
  // The form decides what the keys it takes do (Enter, Esc, Tab, Space on
  // "OK", the arrows and the slider's keys); the real controls then only
  // show it. Other keys go on to the control with the focus.
  return taken || dialog_.Result() != ModalResult::None;
}

void Win32Dialog::Destroy() {
  closing_ = true;
  if (hwnd_ != nullptr) {
    HWND window = hwnd_;
    DestroyWindow(window);
    hwnd_ = nullptr;
  }
  for (auto& real : reals_)
    if (real->brush != nullptr) DeleteObject(real->brush);
  reals_.clear();
  fonts_.Clear();
  // Nothing of the library may stay registered once it can be unloaded.
  if (panelClass_) UnregisterClassA(kPanelClass, LibraryInstance());
  panelClass_ = false;
}

// --- Controls --------------------------------------------------------------

void Win32Dialog::CreateControls() {
  const std::vector<Control*>& controls = dialog_.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    // "OK" is the dialog's own OK button, so the system's IDOK presses it.
    const int id =
        controls[i]->Kind == ControlKind::PushButton ? IDOK : kFirstControlId + static_cast<int>(i);
    CreateControl(*controls[i], id);
  }
  // The stacking of the form: controls with windows of their own (the push
  // button, panels, edits, lists, the slider, boxes) cover the drawn ones
  // (labels, glow buttons, the paint box), in creation order, the first on
  // top, so "OK" is first in the tab order; of the drawn ones a later one
  // covers an earlier one.
  std::vector<HWND> order;
  for (auto& real : reals_)
    if (real->hwnd != nullptr && !Drawn(real->model->Kind)) order.push_back(real->hwnd);
  for (auto it = reals_.rbegin(); it != reals_.rend(); ++it)
    if ((*it)->hwnd != nullptr && Drawn((*it)->model->Kind)) order.push_back((*it)->hwnd);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(hwnd_, DM_SETDEFID, IDOK, 0);
}

void Win32Dialog::CreateControl(Control& control, int id) {
  auto real = std::make_unique<Real>();
  real->owner = this;
  real->model = &control;
  Real* parentReal = control.Parent != nullptr ? RealOf(control.Parent) : nullptr;
  HWND parent = control.Parent == nullptr ? hwnd_ : (parentReal != nullptr ? parentReal->hwnd : nullptr);
  if (parent == nullptr) {
    reals_.push_back(std::move(real));
    return;
  }
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  const char* windowClass = "STATIC";
  std::string text;
  switch (control.Kind) {
    case ControlKind::Label:
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case ControlKind::Panel:
      windowClass = kPanelClass;
      style |= WS_CLIPCHILDREN;
      exStyle |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::PushButton:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | BS_DEFPUSHBUTTON;
      text = WindowCaption(control.Caption);
      break;
    case ControlKind::GlowButton:
      // Painted by the model; it never takes the focus.
      windowClass = "BUTTON";
      style |= BS_OWNERDRAW;
      text = WindowCaption(control.Caption);
      break;
    case ControlKind::ListBox:
      // Not sorted by the system: the model keeps the order.
      windowClass = "LISTBOX";
      style |= WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::SpinEdit:
      windowClass = "EDIT";
      style |= WS_TABSTOP | WS_CLIPCHILDREN | ES_LEFT | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      text = static_cast<SpinEdit&>(control).Text;
      break;
    case ControlKind::ScrollBar:
      windowClass = "SCROLLBAR";
      style |= WS_TABSTOP | SBS_HORZ;
      break;
    case ControlKind::ColourBox:
      // A click on a swatch is an event; the mixed-colour box has none.
      style |= WS_BORDER | SS_LEFT | (control.OnClick ? SS_NOTIFY : 0);
      break;
    case ControlKind::PaintBox:
      style |= SS_OWNERDRAW;
      break;
  }
  RECT bounds = ScaledBounds(control.Left, control.Top, control.Width, control.Height);
  if (control.Kind == ControlKind::ListBox && pixelsPerInch_ != kModelPixelsPerInch) {
    // The rows grow with the resolution by whole pixels, the list by its
    // share: at 120 pixels an inch a list of 7 rows and a bit showed half
    // a row at its bottom. It holds as many whole rows as the model's does.
    constexpr int32_t kEdges = 4;  // the sunken edge, 2 pixels a side
    const int32_t rowHeight = static_cast<const ListBox&>(control).ItemHeight;
    const int32_t rows = std::max<int32_t>(1, (control.Height - kEdges) / rowHeight);
    bounds.bottom = bounds.top + rows * Scaled(rowHeight) + kEdges;
  }
  real->hwnd = CreateWindowExA(exStyle, windowClass, text.c_str(), style, bounds.left, bounds.top,
                               bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), LibraryInstance(), nullptr);
  HWND hwnd = real->hwnd;
  if (hwnd == nullptr) {
    reals_.push_back(std::move(real));
    return;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(real.get()));
  if (control.Kind != ControlKind::Panel) {
    real->original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc)));
  }
  switch (control.Kind) {
    case ControlKind::SpinEdit: {
      const auto& edit = static_cast<SpinEdit&>(control);
      SendMessageA(hwnd, EM_LIMITTEXT, edit.MaxLength, 0);
      RECT client{};
      GetClientRect(hwnd, &client);
      const int width = std::min<int>(Scaled(kArrowsWidth), client.right);
      real->arrows =
          CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, client.right - width, 0,
                          width, client.bottom, hwnd, nullptr, LibraryInstance(), nullptr);
      if (real->arrows != nullptr) {
        SetScrollRange(real->arrows, SB_CTL, 0, 2 * kArrowsMiddle, FALSE);
        SetScrollPos(real->arrows, SB_CTL, kArrowsMiddle, FALSE);
      }
      break;
    }
    case ControlKind::ScrollBar: {
      const auto& bar = static_cast<ScrollBar&>(control);
      SetScrollRange(hwnd, SB_CTL, bar.Min, bar.Max, FALSE);
      SetScrollPos(hwnd, SB_CTL, bar.Position(), FALSE);
      break;
    }
    default:
      break;
  }
  reals_.push_back(std::move(real));
}

int32_t Win32Dialog::Scaled(int32_t v) const {
  return pixelsPerInch_ == kModelPixelsPerInch ? v : MulDiv(v, pixelsPerInch_, kModelPixelsPerInch);
}

RECT Win32Dialog::ScaledBounds(int32_t left, int32_t top, int32_t width, int32_t height) const {
  const int32_t right = left + std::max(width, 0);
  const int32_t bottom = top + std::max(height, 0);
  return RECT{Scaled(left), Scaled(top), Scaled(right), Scaled(bottom)};
}

Win32Dialog::Real* Win32Dialog::RealOf(const Control* control) const {
  for (const auto& real : reals_)
    if (real->model == control) return real.get();
  return nullptr;
}

Win32Dialog::Real* Win32Dialog::RealOfWindow(HWND hwnd) const {
  if (hwnd == nullptr) return nullptr;
  for (const auto& real : reals_)
    if (real->hwnd == hwnd || real->arrows == hwnd) return real.get();
  return nullptr;
}

bool Win32Dialog::Accepting() const {
  return hwnd_ != nullptr && !closing_ && !syncing_ && dialog_.Result() == ModalResult::None;
}

// --- Window procedures -------------------------------------------------------

INT_PTR CALLBACK Win32Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32Dialog*>(lParam);
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
    self->CreateControls();
    self->previewVersion_ = self->dialog_.PreviewVersion();
    self->Sync();
    // The focus is the model's: it is set when the dialog is activated.
    return FALSE;
  }
  auto* self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (self == nullptr || self->hwnd_ != hwnd) return FALSE;
  return self->HandleDialog(message, wParam, lParam);
}

INT_PTR Win32Dialog::HandleDialog(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ControlMessage(message, wParam, lParam, result)) {
    switch (message) {
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORSCROLLBAR:
        // A dialog procedure returns these brushes itself.
        return static_cast<INT_PTR>(result);
      default:
        SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
        return TRUE;
    }
  }
  switch (message) {
    case WM_ACTIVATE: {
      // Not the dialog manager's own focus saving: the model keeps the focus.
      const bool active = LOWORD(wParam) != WA_INACTIVE;
      if (active == active_ || closing_) return TRUE;
      active_ = active;
      Event event(*this);
      if (active) {
        dialog_.FormActivate();
      } else {
        dialog_.FormDeactivate();
      }
      return TRUE;
    }
    case WM_SETFOCUS: {
      // The dialog itself has the focus: it goes on to the model's control.
      Event event(*this);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // The focus moves as the dialog manager moves it, without its changes of the default
      // button: "OK" stays the default whichever control has the focus.
      HWND to =
          lParam != 0 ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
      if (to != nullptr && (to == hwnd_ || IsChild(hwnd_, to))) {
        if (SendMessageA(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(to, EM_SETSEL, 0, -1);
        SetFocus(to);
      }
      SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_CLOSE:
      if (Accepting()) {
        Event event(*this);
        dialog_.CloseBox();
      }
      return TRUE;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      UpdatePointer();
      return FALSE;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, data != nullptr ? Automation(*data) : 0);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

LRESULT CALLBACK Win32Dialog::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* real = reinterpret_cast<Real*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (real != nullptr && real->owner->hwnd_ != nullptr) {
    Win32Dialog& self = *real->owner;
    LRESULT result = 0;
    if (self.ControlMessage(message, wParam, lParam, result)) return result;
    if (message == WM_MOUSEMOVE) self.UpdatePointer();
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Dialog::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* real = reinterpret_cast<Real*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (real == nullptr || real->original == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return real->owner->HandleControl(*real, message, wParam, lParam);
}

LRESULT Win32Dialog::HandleControl(Real& real, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = real.original;
  const bool glow = real.model->Kind == ControlKind::GlowButton;
  switch (message) {
    case WM_SETFOCUS: {
      const LRESULT result = CallWindowProcA(original, real.hwnd, message, wParam, lParam);
      FocusArrived(real);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CallWindowProcA(original, real.hwnd, message, wParam, lParam);
      FocusLeft(reinterpret_cast<HWND>(wParam));
      return result;
    }
    case WM_MOUSEMOVE:
      if (glow) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, real.hwnd, 0};
        TrackMouseEvent(&track);
      }
      [[fallthrough]];
    case WM_MOUSELEAVE:
      UpdatePointer();
      if (glow) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // A glow button is the model's alone: the system button never takes
      // the focus or reports a click of its own.
      if (glow) {
        GlowMouse(real, message);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (glow && real.model->HandCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      if (glow) return 1;  // the paint covers the whole button
      break;
    case WM_VSCROLL:
      // The arrows of a spin edit report to the edit.
      if (real.arrows != nullptr && reinterpret_cast<HWND>(lParam) == real.arrows) {
        Scroll(LOWORD(wParam), HIWORD(wParam), real.arrows);
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcA(original, real.hwnd, message, wParam, lParam);
}

void Win32Dialog::GlowMouse(Real& real, UINT message) {
  auto& button = static_cast<GlowButton&>(*real.model);
  const bool down = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                    message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK;
  selv::MouseButton which = selv::MouseButton::Left;
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK || message == WM_RBUTTONUP)
    which = selv::MouseButton::Right;
  if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK || message == WM_MBUTTONUP)
    which = selv::MouseButton::Middle;
  // The button that took the press gets the release wherever the pointer is.
  if (down) {
    SetCapture(real.hwnd);
  } else if (GetCapture() == real.hwnd) {
    ReleaseCapture();
  }
  if (!Accepting()) return;
  Event event(*this);
  UpdatePointer();
  if (down) {
    dialog_.MouseDown(button, which);
  } else {
    dialog_.MouseUp(button, which);
  }
}

// --- Notifications -------------------------------------------------------------

bool Win32Dialog::ControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam == 0) return false;
      Scroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return true;
    case WM_CTLCOLORSTATIC:
      return ColourFor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), result);
    case WM_DRAWITEM:
      if (lParam == 0) return false;
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      result = TRUE;
      return true;
    default:
      return false;
  }
}

void Win32Dialog::Command(WORD id, WORD code, HWND from) {
  if (!Accepting()) return;
  Real* real = RealOfWindow(from);
  // IDOK and IDCANCEL from outside (no control window): the dialog's own
  // OK button, and the close box.
  if (real == nullptr || real->model->Kind == ControlKind::PushButton) {
    if (id == IDOK && code == BN_CLICKED) {
      for (auto& r : reals_) {
        if (r->model->Kind != ControlKind::PushButton) continue;
        Event event(*this);
        dialog_.Click(*r->model);
        return;
      }
    } else if (id == IDCANCEL) {
      Event event(*this);
      dialog_.CloseBox();
    }
    return;
  }
  Control& control = *real->model;
  switch (control.Kind) {
    case ControlKind::ListBox: {
      auto& list = static_cast<ListBox&>(control);
      const int caret = static_cast<int>(SendMessageA(real->hwnd, LB_GETCARETINDEX, 0, 0));
      const int count = static_cast<int>(SendMessageA(real->hwnd, LB_GETCOUNT, 0, 0));
      if (code != LBN_SELCHANGE && !(code == LBN_DBLCLK && caret >= 0 && caret < count)) break;
      // The real selection, the current item first; the list shows it already.
      std::vector<bool> selection(static_cast<size_t>(std::max(count, 0)));
      for (int i = 0; i < count; ++i)
        selection[static_cast<size_t>(i)] = SendMessageA(real->hwnd, LB_GETSEL, i, 0) > 0;
      std::vector<size_t> items;
      if (caret >= 0 && caret < count && selection[static_cast<size_t>(caret)])
        items.push_back(static_cast<size_t>(caret));
      for (int i = 0; i < count; ++i)
        if (i != caret && selection[static_cast<size_t>(i)]) items.push_back(static_cast<size_t>(i));
      real->shown.ShowsSelection(list, std::move(selection), caret);
      Event event(*this);
      if (code == LBN_SELCHANGE) {
        dialog_.SelectItems(list, items);
      } else {
        dialog_.DoubleClickItem(list, static_cast<size_t>(caret));
      }
      break;
    }
    case ControlKind::SpinEdit:
      if (code == EN_CHANGE) {
        auto& edit = static_cast<SpinEdit&>(control);
        const std::string typed = TextOf(real->hwnd);
        if (typed != edit.Text) {
          // The edit shows it already.
          real->shown.ShowsText(typed);
          Event event(*this);
          dialog_.TypeText(edit, typed);
        }
      }
      break;
    case ControlKind::ColourBox:
      if (code == STN_CLICKED) {
        Event event(*this);
        dialog_.Click(control);
      }
      break;
    default:
      break;
  }
}

void Win32Dialog::Scroll(WORD code, WORD thumb, HWND from) {
  if (!Accepting()) return;
  Real* real = RealOfWindow(from);
  if (real == nullptr) return;
  if (real->arrows == from && real->model->Kind == ControlKind::SpinEdit) {
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    Event event(*this);
    dialog_.Spin(static_cast<SpinEdit&>(*real->model), code == SB_LINEUP);
    return;
  }
  if (real->model->Kind != ControlKind::ScrollBar) return;
  auto& bar = static_cast<ScrollBar&>(*real->model);
  int32_t position = bar.Position();
  switch (code) {
    case SB_LINELEFT:
      position -= bar.SmallChange;
      break;
    case SB_LINERIGHT:
      position += bar.SmallChange;
      break;
    case SB_PAGELEFT:
      position -= bar.LargeChange;
      break;
    case SB_PAGERIGHT:
      position += bar.LargeChange;
      break;
    case SB_LEFT:
      position = bar.Min;
      break;
    case SB_RIGHT:
      position = bar.Max;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = thumb;
      break;
    default:
      return;
  }
  Event event(*this);
  dialog_.ScrollTo(bar, position);
}

bool Win32Dialog::ColourFor(HWND control, HDC dc, LRESULT& brush) {
  Real* real = RealOfWindow(control);
  if (real == nullptr) return false;
  switch (real->model->Kind) {
    case ControlKind::Label:
      // Transparent: the face or panel shows through around the letters.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColourRef(real->model->Font.Colour));
      brush = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return true;
    case ControlKind::ColourBox:
      if (real->brush == nullptr) return false;
      SetBkColor(dc, ColourRef(real->shown.Colour()));
      brush = reinterpret_cast<LRESULT>(real->brush);
      return true;
    default:
      return false;
  }
}

void Win32Dialog::DrawItem(const DRAWITEMSTRUCT& item) {
  Real* real = RealOfWindow(item.hwndItem);
  if (real == nullptr) return;
  const int32_t width = item.rcItem.right - item.rcItem.left;
  const int32_t height = item.rcItem.bottom - item.rcItem.top;
  const Control& model = *real->model;
  if (model.Kind == ControlKind::GlowButton) {
    // The button paints in its own units, which the canvas lays over the real size.
    GdiGlowCanvas canvas(item.hDC, width, height, std::max(model.Width, 1), std::max(model.Height, 1),
                         fonts_);
    static_cast<const GlowButton&>(model).Paint(canvas);
  } else if (model.Kind == ControlKind::PaintBox) {
    // The preview's left 256 columns, as large as the box is on the screen.
    const auto& preview = static_cast<const DibPicture&>(dialog_.Preview());
    const int32_t columns = std::min({model.Width, int32_t{256}, preview.Width()});
    const int32_t rows = std::min(model.Height, preview.Height());
    if (preview.Dc() != nullptr && columns > 0 && rows > 0) {
      if (width == model.Width && height == model.Height) {
        BitBlt(item.hDC, 0, 0, columns, rows, preview.Dc(), 0, 0, SRCCOPY);
      } else {
        SetStretchBltMode(item.hDC, COLORONCOLOR);
        StretchBlt(item.hDC, 0, 0, MulDiv(columns, width, model.Width), MulDiv(rows, height, model.Height),
                   preview.Dc(), 0, 0, columns, rows, SRCCOPY);
      }
    }
  }
}

void Win32Dialog::FocusArrived(Real& real) {
  if (!Accepting()) return;
  Event event(*this);
  // A control the model gives no focus gives it back at the sync.
  if (real.model->Focusable()) dialog_.FocusControl(real.model);
}

void Win32Dialog::FocusLeft(HWND next) {
  // The focus went to nowhere while the dialog stays active: no control has
  // it now. A move to another control is told by that control; a loss with
  // the activation is no loss of the form's focus.
  if (!Accepting() || next != nullptr || !active_) return;
  Event event(*this);
  dialog_.FocusControl(nullptr);
}

void Win32Dialog::UpdatePointer() {
  // Where the system's pointer is now, not where a move message says it
  // was: a move that was queued behind later ones (the real pointer's, while
  // a script moves it too) would bring back a glow button it has left.
  POINT screen{};
  if (!GetCursorPos(&screen)) screen = POINT{-32768, -32768};
  if (!Accepting()) return;
  // Only a move onto or off a glow button is an event: any other leaves the model as it is, and
  // the real controls too, whatever they are in the middle of.
  Control* over = GlowButtonUnder(screen);
  if (over == dialog_.PointerControl()) return;
  Event event(*this);
  dialog_.PointerOver(over);
}

Control* Win32Dialog::GlowButtonUnder(POINT screen) const {
  if (hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return nullptr;
  POINT client = screen;
  ScreenToClient(hwnd_, &client);
  RECT area{};
  GetClientRect(hwnd_, &area);
  if (!PtInRect(&area, client)) return nullptr;
  // Nothing else may lie over the dialog there.
  HWND top = WindowFromPoint(screen);
  if (top == nullptr || GetAncestor(top, GA_ROOT) != hwnd_) return nullptr;
  // Down through the panels, topmost window first; labels let the pointer
  // through.
  HWND parent = hwnd_;
  while (true) {
    HWND hit = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
      Real* real = RealOfWindow(child);
      if (real != nullptr && real->model->Kind == ControlKind::Label) continue;
      RECT r{};
      GetWindowRect(child, &r);
      if (PtInRect(&r, screen)) {
        hit = child;
        break;
      }
    }
    Real* real = RealOfWindow(hit);
    if (real == nullptr) return nullptr;
    if (real->model->Kind == ControlKind::Panel) {
      parent = hit;
      continue;
    }
    return real->model->Kind == ControlKind::GlowButton ? real->model : nullptr;
  }
}

// --- Sync ------------------------------------------------------------------------

void Win32Dialog::Sync() {
  if (syncing_ || closing_ || hwnd_ == nullptr) return;
  syncing_ = true;
  for (auto& real : reals_)
    if (real->hwnd != nullptr) SyncControl(*real);
  SyncFocus();
  syncing_ = false;
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // A result set by a sent message wakes the loop that waits for messages.
  if (dialog_.Result() != ModalResult::None) PostMessageA(hwnd_, WM_NULL, 0, 0);
}

void Win32Dialog::SyncControl(Real& real) {
  Control& control = *real.model;
  HWND hwnd = real.hwnd;
  const ShownControl::Changes changes = real.shown.ChangesFrom(control);
  bool changed = false;
  if (changes.face) {
    if (HFONT font = fonts_.Get(control.Font))
      SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    changed = true;
    if (control.Kind == ControlKind::ListBox) {
      // A new font sets the item height from the font; the list's is fixed.
      SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, Scaled(static_cast<const ListBox&>(control).ItemHeight));
    } else if (control.Kind == ControlKind::SpinEdit) {
      // The edit's text stays clear of its arrows.
      SendMessageA(hwnd, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, Scaled(kArrowsWidth)));
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (changes.inkColour) {
    changed = true;
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  switch (control.Kind) {
    case ControlKind::Label:
    case ControlKind::PushButton:
    case ControlKind::GlowButton: {
      if (changes.caption) {
        // The window was made with its first caption.
        const std::string text = WindowCaption(control.Caption);
        if (TextOf(hwnd) != text) {
          SetWindowTextA(hwnd, text.c_str());
          changed = true;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      if (control.Kind == ControlKind::Label) SyncLabel(real, changed);
      if (control.Kind == ControlKind::PushButton && static_cast<const Button&>(control).Default &&
          (GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK) != BS_DEFPUSHBUTTON) {
        // The default button stays framed as such whichever control has the focus.
        SendMessageA(hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      }
      if (control.Kind == ControlKind::GlowButton && changes.repaint) InvalidateRect(hwnd, nullptr, FALSE);
      break;
    }
    case ControlKind::ListBox: {
      // Only a change of the model is shown: a change the list has made and
      // not yet reported is not undone meanwhile.
      const auto& list = static_cast<const ListBox&>(control);
      if (changes.items) {
        SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageA(hwnd, LB_RESETCONTENT, 0, 0);
        for (const std::string& item : list.Items())
          SendMessageA(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      if (changes.selection) {
        for (size_t i = 0; i < list.Count(); ++i) {
          const bool selected = SendMessageA(hwnd, LB_GETSEL, i, 0) > 0;
          if (selected != list.Selected(i)) SendMessageA(hwnd, LB_SETSEL, list.Selected(i) ? TRUE : FALSE, i);
        }
      }
      // Selecting moves the real caret: it goes back to the current item.
      if ((changes.selection || changes.itemIndex) && list.ItemIndex >= 0 &&
          SendMessageA(hwnd, LB_GETCARETINDEX, 0, 0) != list.ItemIndex)
        SendMessageA(hwnd, LB_SETCARETINDEX, list.ItemIndex, FALSE);
      break;
    }
    case ControlKind::SpinEdit: {
      const auto& edit = static_cast<const SpinEdit&>(control);
      if (changes.text && TextOf(hwnd) != edit.Text) SetWindowTextA(hwnd, edit.Text.c_str());
      break;
    }
    case ControlKind::ScrollBar: {
      const auto& bar = static_cast<const ScrollBar&>(control);
      if (GetScrollPos(hwnd, SB_CTL) != bar.Position()) SetScrollPos(hwnd, SB_CTL, bar.Position(), TRUE);
      break;
    }
    case ControlKind::ColourBox: {
      if (changes.colour || real.brush == nullptr) {
        HBRUSH brush = CreateSolidBrush(ColourRef(static_cast<const ColourBox&>(control).Colour));
        if (brush != nullptr) {
          if (real.brush != nullptr) DeleteObject(real.brush);
          real.brush = brush;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      break;
    }
    case ControlKind::PaintBox:
      if (previewVersion_ != dialog_.PreviewVersion()) {
        previewVersion_ = dialog_.PreviewVersion();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case ControlKind::Panel:
      break;
  }
  real.shown.Shown(control);

  const bool shown = (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != control.Visible) ShowWindow(hwnd, control.Visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Dialog::SyncLabel(Real& real, bool changed) {
  if (!changed) return;
  // A label is as large as its text.
  RECT size{0, 0, 0, 0};
  HDC dc = GetDC(real.hwnd);
  if (dc != nullptr) {
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(real.hwnd, WM_GETFONT, 0, 0)));
    const std::string text = WindowCaption(real.model->Caption);
    if (text.empty()) {
      TEXTMETRICA metrics{};
      GetTextMetricsA(dc, &metrics);
      size.bottom = metrics.tmHeight;
    } else {
      DrawTextA(dc, text.c_str(), -1, &size, DT_CALCRECT | DT_NOPREFIX | DT_LEFT | DT_EXPANDTABS);
    }
    SelectObject(dc, before);
    ReleaseDC(real.hwnd, dc);
  }
  const RECT before = real.bounds;
  const Control& control = *real.model;
  const int32_t left = Scaled(control.Left);
  const int32_t top = Scaled(control.Top);
  real.bounds = RECT{left, top, left + size.right, top + size.bottom};
  SetWindowPos(real.hwnd, nullptr, left, top, size.right, size.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  // Transparent: what lay under the old text is drawn again, and the new
  // text over it.
  RECT both{};
  UnionRect(&both, &before, &real.bounds);
  RedrawWindow(GetParent(real.hwnd), &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Dialog::SyncFocus() {
  Control* focused = dialog_.FocusedControl();
  Real* real = focused != nullptr ? RealOf(focused) : nullptr;
  HWND want = real != nullptr ? real->hwnd : nullptr;
  HWND now = GetFocus();
  if (want != nullptr) {
    // Only the active dialog takes the focus: setting it would activate it.
    if (now != want && active_) SetFocus(want);
  } else if (now != nullptr && now != hwnd_ && IsChild(hwnd_, now)) {
    SetFocus(hwnd_);
  }
}

// --- Automation ------------------------------------------------------------------

LRESULT Win32Dialog::Automation(const COPYDATASTRUCT& data) {
  if (!platform_.AutomationAllowed()) return 0;
  if (data.dwData != kDialogCommandTag || data.lpData == nullptr) return 0;
  std::string text(static_cast<const char*>(data.lpData), data.cbData);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  const size_t space = text.find(' ');
  const std::string verb = text.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : text.substr(space + 1);
  if (verb == "hello") return 1;
  if (verb == "find") {
    for (const auto& real : reals_)
      if (real->model->Name == argument) return reinterpret_cast<LRESULT>(real->hwnd);
    return 0;
  }
  if (verb == "dump") return !argument.empty() && Dump(argument) ? 1 : 0;
  return 0;
}

DialogSnapshot Win32Dialog::ReadBack() const {
  DialogSnapshot snapshot = SnapshotOf(dialog_);
  snapshot.showing = hwnd_ != nullptr && IsWindowVisible(hwnd_);
  for (size_t i = 0; i < snapshot.controls.size() && i < reals_.size(); ++i) {
    ControlSnapshot& s = snapshot.controls[i];
    const Real& real = *reals_[i];
    HWND hwnd = real.hwnd;
    s.visible = hwnd != nullptr && IsWindowVisible(hwnd);
    switch (s.kind) {
      case ControlKind::Label: {
        s.caption = CaptionOf(hwnd);
        LOGFONTA font{};
        HGDIOBJ hfont = reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
        // The face the model asked for: the cache may have made it with
        // another that draws it at this resolution.
        s.face = fonts_.FaceAskedFor(reinterpret_cast<HFONT>(hfont));
        if (s.face.empty())
          s.face = hfont != nullptr && GetObjectA(hfont, sizeof(font), &font) != 0
                       ? std::string(font.lfFaceName)
                       : std::string();
        break;
      }
      case ControlKind::SpinEdit:
        // The edit's window text is its text; it has no caption of its own.
        s.text = TextOf(hwnd);
        break;
      case ControlKind::ListBox: {
        const int count = static_cast<int>(SendMessageA(hwnd, LB_GETCOUNT, 0, 0));
        s.caption = CaptionOf(hwnd);
        s.items.clear();
        s.selected.clear();
        for (int k = 0; k < count; ++k) {
          const LRESULT length = SendMessageA(hwnd, LB_GETTEXTLEN, k, 0);
          std::string item(length > 0 ? static_cast<size_t>(length) : 0, '\0');
          if (length > 0) {
            std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
            SendMessageA(hwnd, LB_GETTEXT, k, reinterpret_cast<LPARAM>(buffer.data()));
            item.assign(buffer.data());
          }
          s.items.push_back(std::move(item));
          if (SendMessageA(hwnd, LB_GETSEL, k, 0) > 0) s.selected.push_back(static_cast<size_t>(k));
        }
        // The current item, as the list box keeps it while anything is
        // selected; none without a selection.
        s.itemIndex =
            s.selected.empty() ? -1 : static_cast<int32_t>(SendMessageA(hwnd, LB_GETCARETINDEX, 0, 0));
        break;
      }
      case ControlKind::ScrollBar:
        s.caption = CaptionOf(hwnd);
        s.position = GetScrollPos(hwnd, SB_CTL);
        break;
      case ControlKind::ColourBox:
        s.caption = CaptionOf(hwnd);
        s.colour = real.shown.Colour();
        break;
      default:
        s.caption = CaptionOf(hwnd);
        break;
    }
  }
  return snapshot;
}

bool Win32Dialog::Dump(const std::string& path) const {
  const std::string json = DialogJson(ReadBack());
  if (!WriteWholeFile(path, json.data(), json.size())) return false;
  const std::vector<uint8_t> png = IndexedPngBytes(dialog_.Preview());
  return WriteWholeFile(path + ".png", png.data(), png.size());
}

}  // namespace selv::win32
