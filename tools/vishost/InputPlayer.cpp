#include "InputPlayer.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "MessagePump.h"
#include "WindowCapture.h"

namespace vishost {
namespace {

// How long to wait for our own posted message to come round; a plug-in that floods its queue
// can push it back.
constexpr auto kDeliveryLimit = std::chrono::seconds(2);
constexpr UINT kSendTimeoutMs = 5000;

std::string Point(LONG x, LONG y) { return std::to_string(x) + "," + std::to_string(y); }

// Where the real cursor is now, as the log shows it.
std::string CursorNow() {
  POINT p{};
  return GetCursorPos(&p) ? Point(p.x, p.y) : "unknown";
}

LPARAM ClientPoint(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// Keys whose make code comes with the 0xE0 prefix: bit 24 of the key message's lParam.
bool IsExtendedKey(int vk) {
  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_RCONTROL:
    case VK_RMENU:
      return true;
  }
  return false;
}

// Moving the cursor makes the system queue a mouse move of its own, with the buttons that are
// really held (none) in wParam. It is dropped, so that the window sees the script's messages only:
// a drag would otherwise look interrupted.
int DropSystemMoves(HWND window) {
  int dropped = 0;
  MSG msg;
  while (PeekMessageA(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) ++dropped;
  return dropped;
}

// Posts `message` and dispatches this thread's messages until the window has had it, then what it
// caused. A window of another thread gets its messages there; this thread only pumps its own.
bool PostAndPump(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!PostMessageA(window, message, wParam, lParam)) return PumpPending();
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return PumpPending();
  const auto until = Clock::now() + kDeliveryLimit;
  MSG msg;
  while (Clock::now() < until) {
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, MillisecondsUntil(until), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (msg.message == WM_QUIT) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (msg.hwnd == window && msg.message == message && msg.wParam == wParam && msg.lParam == lParam) break;
  }
  return PumpPending();
}

}  // namespace

LPARAM KeyDownLParam(int vk) {
  const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC) & 0xff;
  return static_cast<LPARAM>(1u | (scan << 16) | (IsExtendedKey(vk) ? 1u << 24 : 0u));
}

POINT ParkCursor() {
  POINT corner{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
  // Wine moves the real pointer only when the place asked for differs from
  // the one it last knew, and another program (or a host run before this
  // one, in the same Wine session) may have moved it since: a step beside
  // the corner first makes sure the real pointer goes there.
  SetCursorPos(corner.x - 1, corner.y - 1);
  SetCursorPos(corner.x, corner.y);
  return corner;
}

InputPlayer::InputPlayer(const std::vector<InputEvent>& events, HWND host,
                         const DialogPlayerOptions& dialogOptions, EventLog& log)
    : events_(events), host_(host), dialogOptions_(dialogOptions), log_(log) {}

bool InputPlayer::Due(int64_t frame) const { return next_ < events_.size() && events_[next_].frame <= frame; }

bool InputPlayer::ApplyDue(int64_t frame) {
  while (Due(frame)) {
    const size_t i = next_++;
    const size_t lines = DialogLinesAfter(events_, i);
    // Without the dialog closer any event may open a dialog that nothing closes: it is watched.
    const bool watched = lines > 0 || (!dialogOptions_.autoClose && events_[i].kind != InputKind::kDialog);
    if (!(watched ? ApplyWithDialog(i, lines) : Apply(events_[i]))) return false;
  }
  return true;
}

bool InputPlayer::ApplyWithDialog(size_t i, size_t lines) {
  std::vector<InputEvent> dialogLines(events_.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                      events_.begin() + static_cast<std::ptrdiff_t>(i + 1 + lines));
  next_ += lines;
  // The player runs before the event is applied: the event holds this thread in the dialog's
  // modal loop until the dialog closes. Without lines it only watches for a dialog left open.
  DialogPlayer player(events_[i], std::move(dialogLines), dialogOptions_, log_);
  const bool started = player.Start();
  const bool running = Apply(events_[i]);
  player.OpenerDone();
  const std::string error = player.Finish();
  if (!error.empty()) {
    ++failures_;
    log_.Write("error message=" + Quoted(error));
    std::fprintf(stderr, "vishost: %s\n", error.c_str());
  }
  return running && started;
}

std::vector<InputEvent> InputPlayer::NotReached() const {
  return std::vector<InputEvent>(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end());
}

WPARAM InputPlayer::ButtonFlags() const {
  return (leftDown_ ? MK_LBUTTON : 0) | (rightDown_ ? MK_RBUTTON : 0);
}

bool InputPlayer::Apply(const InputEvent& event) {
  std::string line = "event frame=" + std::to_string(event.frame) + " kind=" + InputKindName(event.kind);
  HWND window = FindPluginWindow(host_);
  if (window == nullptr) {
    ++failures_;
    log_.Write(line + " line=" + std::to_string(event.line) + " error=\"no plug-in window\"");
    std::fprintf(stderr, "vishost: the event of line %d (frame %lld) has no plug-in window to go to\n",
                 event.line, static_cast<long long>(event.frame));
    return PumpPending();
  }
  line += " window=" + Hex(reinterpret_cast<uintptr_t>(window));
  switch (event.kind) {
    case InputKind::kMove:
    case InputKind::kDown:
    case InputKind::kUp:
    case InputKind::kRightDown:
    case InputKind::kRightUp:
      return ApplyMouse(event, window, line);
    case InputKind::kKey:
      return ApplyKey(event, window, line);
    case InputKind::kMenu:
      return ApplyMenu(event, window, line);
    case InputKind::kLeave:
      return ApplyLeave(window, line);
    case InputKind::kDialog:
      // Every dlg line belongs to the event before it, which plays it; one left over has no
      // dialog to go to.
      ++failures_;
      log_.Write(line + " line=" + std::to_string(event.line) + " error=\"no dialog opened before it\"");
      std::fprintf(stderr, "vishost: the event of line %d (frame %lld) has no dialog opened before it\n",
                   event.line, static_cast<long long>(event.frame));
      return PumpPending();
  }
  return true;
}

bool InputPlayer::ApplyMouse(const InputEvent& event, HWND window, std::string& line) {
  POINT screen{event.x, event.y};
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  const int dropped = DropSystemMoves(window);
  UINT message = WM_MOUSEMOVE;
  switch (event.kind) {
    case InputKind::kDown:
      message = WM_LBUTTONDOWN;
      leftDown_ = true;
      break;
    case InputKind::kUp:
      message = WM_LBUTTONUP;
      leftDown_ = false;
      break;
    case InputKind::kRightDown:
      message = WM_RBUTTONDOWN;
      rightDown_ = true;
      break;
    case InputKind::kRightUp:
      message = WM_RBUTTONUP;
      rightDown_ = false;
      break;
    default:
      break;
  }
  // As the system does: wParam tells the buttons held after the change.
  const WPARAM flags = ButtonFlags();
  log_.Write(line + " x=" + std::to_string(event.x) + " y=" + std::to_string(event.y) +
             " wparam=" + Hex(flags) + " screen=" + Point(screen.x, screen.y) + " cursor=" + CursorNow() +
             " system-moves-dropped=" + std::to_string(dropped));
  return PostAndPump(window, message, flags, ClientPoint(event.x, event.y));
}

bool InputPlayer::ApplyKey(const InputEvent& event, HWND window, std::string& line) {
  const LPARAM lParam = KeyDownLParam(event.vk);
  log_.Write(line + " vk=" + std::to_string(event.vk) + " ctrl=" + (event.ctrl ? "1" : "0") +
             " lparam=" + Hex(static_cast<unsigned long>(lParam)));
  if (!event.ctrl) return PostAndPump(window, WM_KEYDOWN, static_cast<WPARAM>(event.vk), lParam);

  // Ctrl held for this thread's view of the keyboard while the key is handled, so that
  // GetKeyState(VK_CONTROL) in the window procedure reads it as down.
  BYTE state[256] = {};
  GetKeyboardState(state);
  const BYTE savedControl = state[VK_CONTROL];
  const BYTE savedLeftControl = state[VK_LCONTROL];
  state[VK_CONTROL] |= 0x80;
  state[VK_LCONTROL] |= 0x80;
  SetKeyboardState(state);
  const bool running = PostAndPump(window, WM_KEYDOWN, static_cast<WPARAM>(event.vk), lParam);
  // Only the two entries go back: the rest may have changed with real input meanwhile.
  GetKeyboardState(state);
  state[VK_CONTROL] = savedControl;
  state[VK_LCONTROL] = savedLeftControl;
  SetKeyboardState(state);
  return running;
}

bool InputPlayer::ApplyMenu(const InputEvent& event, HWND window, std::string& line) {
  COPYDATASTRUCT data{};
  data.dwData = kMenuCopyDataId;
  data.cbData = static_cast<DWORD>(event.name.size());
  data.lpData = const_cast<char*>(event.name.data());
  DWORD_PTR result = 0;
  // A timeout, so that a hung plug-in window does not hang the host.
  const LRESULT sent =
      SendMessageTimeoutA(window, WM_COPYDATA, reinterpret_cast<WPARAM>(host_),
                          reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
  log_.Write(line + " name=" + Quoted(event.name) +
             (sent != 0 ? " result=" + std::to_string(result) : std::string(" result=timeout")));
  return PumpPending();
}

bool InputPlayer::ApplyLeave(HWND window, std::string& line) {
  RECT r{};
  GetWindowRect(window, &r);
  const PointerPlace place = LeavePoint(r.left, r.top, r.right, r.bottom, GetSystemMetrics(SM_CXSCREEN),
                                        GetSystemMetrics(SM_CYSCREEN));
  const POINT outside{place.x, place.y};
  SetCursorPos(outside.x, outside.y);
  log_.Write(line + " screen=" + Point(outside.x, outside.y) + " cursor=" + CursorNow());
  return PostAndPump(window, WM_MOUSELEAVE, 0, 0);
}

}  // namespace vishost
