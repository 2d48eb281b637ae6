#include "DialogPlayer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "InputPlayer.h"
#include "ProcessWindows.h"
#include "WindowCapture.h"
#include "eventscript/DialogLineErrors.h"

namespace vishost {
namespace {

// A dialog thread that does not answer within this is taken as hung.
constexpr UINT kSendTimeoutMs = 5000;
// How long the opened dialog may take to appear, and to close after the last line.
constexpr DWORD kAppearLimitMs = 5000;
constexpr DWORD kCloseLimitMs = 2000;
constexpr DWORD kPollMs = 20;

// Players between Start and Finish, or the destructor. DialogCloser reads it through
// DialogPlayerRunning and leaves dialogs alone while it is above zero.
std::atomic<int> g_running{0};

// Returns whether the window answered in time; what it answered goes to result. The call waits for
// the window to handle the message, which keeps the steps of a line in order.
bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) {
  DWORD_PTR answer = 0;
  const bool sent =
      SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &answer) != 0;
  if (result != nullptr) *result = static_cast<LRESULT>(answer);
  return sent;
}

// The dialog's automation command; false when the dialog did not answer.
bool Command(HWND dialog, const std::string& text, LRESULT& result) {
  // The length travels in cbData, so the text goes without a terminating NUL. The system carries
  // the bytes across for the duration of the send, which is why this message cannot be posted.
  COPYDATASTRUCT data{};
  data.dwData = kDialogCopyDataId;
  data.cbData = static_cast<DWORD>(text.size());
  data.lpData = const_cast<char*>(text.data());
  result = 0;
  return Send(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), &result);
}

// What a control is, told by its window class and style.
enum class Kind {
  kGlowButton,
  kPushButton,
  // A bordered static that notifies its parent of clicks; kColourBox is one that does not. Both
  // are called "colourbox" in logs and messages.
  kSwatch,
  kColourBox,
  kPaintBox,
  kLabel,
  kEdit,
  kList,
  kSlider,
  kPanel
};

// Class names are compared in lower case, as Windows ignores their case. For a static, owner
// drawing is tested before the border, so an owner-drawn one with a border is a paint box. An
// unknown class counts as a panel.
Kind KindOf(HWND hwnd) {
  std::string name = ClassNameOf(hwnd);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  if (name == "button") return (style & BS_TYPEMASK) == BS_OWNERDRAW ? Kind::kGlowButton : Kind::kPushButton;
  if (name == "static") {
    if ((style & SS_TYPEMASK) == SS_OWNERDRAW) return Kind::kPaintBox;
    if (style & WS_BORDER) return (style & SS_NOTIFY) ? Kind::kSwatch : Kind::kColourBox;
    return Kind::kLabel;
  }
  if (name == "edit") return Kind::kEdit;
  if (name == "listbox") return Kind::kList;
  if (name == "scrollbar") return Kind::kSlider;
  return Kind::kPanel;
}

const char* KindWord(Kind kind) {
  switch (kind) {
    case Kind::kGlowButton:
      return "glowbutton";
    case Kind::kPushButton:
      return "button";
    case Kind::kSwatch:
    case Kind::kColourBox:
      return "colourbox";
    case Kind::kPaintBox:
      return "paintbox";
    case Kind::kLabel:
      return "label";
    case Kind::kEdit:
      return "spinedit";
    case Kind::kList:
      return "listbox";
    case Kind::kSlider:
      return "scrollbar";
    case Kind::kPanel:
      return "panel";
  }
  return "control";
}

std::string Takes(const std::string& name, Kind kind, DialogVerb verb) {
  return selv::eventscript::VerbNotTaken(name, KindWord(kind), verb);
}

POINT Centre(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The casts through SHORT keep the sign of a point left of or above the control: -5 is packed as
// 0xFFFB, which the receiver reads back as -5.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x)),
                    static_cast<WORD>(static_cast<SHORT>(screen.y)));
}

bool CursorOver(HWND hwnd) {
  POINT cursor{};
  RECT r{};
  return GetCursorPos(&cursor) && GetWindowRect(hwnd, &r) && PtInRect(&r, cursor);
}

// A point of the dialog's face, on none of its controls, in screen coordinates.
POINT FacePoint(HWND dialog) {
  // Tries the four corners, one pixel in from the edge. ChildWindowFromPointEx returns the dialog
  // itself where no visible child lies; if controls cover all four, the top left corner is used
  // anyway.
  RECT client{};
  GetClientRect(dialog, &client);
  const POINT candidates[] = {
      {1, 1}, {client.right - 2, client.bottom - 2}, {client.right - 2, 1}, {1, client.bottom - 2}};
  POINT face = candidates[0];
  for (const POINT& p : candidates) {
    if (ChildWindowFromPointEx(dialog, p, CWP_SKIPINVISIBLE) == dialog) {
      face = p;
      break;
    }
  }
  ClientToScreen(dialog, &face);
  return face;
}

// The panel of the dialog that shows over the control's centre, where the pointer goes onto it,
// or null: the pointer reaches the topmost window there, and a panel of another page covers what
// lies on the form under it.
HWND PanelOver(HWND dialog, HWND control) {
  POINT centre = Centre(control);
  ScreenToClient(dialog, &centre);
  HWND top = ChildWindowFromPointEx(dialog, centre, CWP_SKIPINVISIBLE);
  if (top == nullptr || top == dialog || top == control || IsChild(top, control)) return nullptr;
  return KindOf(top) == Kind::kPanel ? top : nullptr;
}

// The control notifies its parent as the system's controls do.
void Notify(HWND control, WORD code) {
  // The code goes in the high word and the control's id in the low one. Selecting list items by
  // message raises no notification, so the select verb has to send it itself.
  Send(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
       reinterpret_cast<LPARAM>(control));
}

}  // namespace

bool DialogPlayerRunning() { return g_running.load() > 0; }

DialogPlayer::DialogPlayer(const InputEvent& opener, std::vector<InputEvent> lines,
                           const DialogPlayerOptions& options, EventLog& log)
    : opener_(opener), lines_(std::move(lines)), options_(options), log_(log) {}

// Covers a player that was started but not finished. The thread works on this object, so it has to
// end before the members go; Finish clears thread_, so the count is not lowered twice.
DialogPlayer::~DialogPlayer() {
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    --g_running;
  }
  if (openerDone_ != nullptr) CloseHandle(openerDone_);
}

bool DialogPlayer::Start() {
  // Manual reset: once the opener is done, every later wait on the event sees it too.
  openerDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (openerDone_ == nullptr) return false;
  // Counted before the thread exists, so DialogCloser cannot take the dialog in between; taken
  // back if the thread does not start.
  ++g_running;
  thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
  if (thread_ == nullptr) --g_running;
  return thread_ != nullptr;
}

void DialogPlayer::OpenerDone() {
  if (openerDone_ != nullptr) SetEvent(openerDone_);
}

// Waits for the player and returns its error, empty on success. The text is read after the thread
// has ended, so it needs no lock.
std::string DialogPlayer::Finish() {
  if (thread_ == nullptr) return "cannot start the dialog player";
  // The player may still send to a window of this thread (a dialog that has not yet gone):
  // those messages are handled here, posted ones stay queued.
  while (MsgWaitForMultipleObjectsEx(1, &thread_, INFINITE, QS_SENDMESSAGE, 0) != WAIT_OBJECT_0) {
    MSG msg;
    // Peeking makes the system deliver the waiting sent messages to their window procedures; what
    // it puts in msg is not used.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  CloseHandle(thread_);
  thread_ = nullptr;
  --g_running;
  return error_;
}

DWORD WINAPI DialogPlayer::ThreadMain(void* self) {
  static_cast<DialogPlayer*>(self)->Run();
  return 0;
}

std::string DialogPlayer::At(const InputEvent& line) const {
  return "the event on line " + std::to_string(line.line) + " (frame " + std::to_string(line.frame) + ")";
}

HWND DialogPlayer::WaitForDialog() {
  // The unsigned difference stays right even when the tick count wraps round to zero.
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kAppearLimitMs) {
    for (HWND hwnd : ProcessTopLevelWindows()) {
      // "#32770" is the class of every standard dialog, message boxes included, so the greeting
      // decides: the dialog meant here answers "hello" with 1.
      if (!IsWindowVisible(hwnd) || ClassNameOf(hwnd) != "#32770") continue;
      LRESULT answer = 0;
      if (Command(hwnd, "hello", answer) && answer == 1) return hwnd;
    }
    // A modal dialog holds the opening event until it closes: once that is done, none came.
    if (WaitForSingleObject(openerDone_, kPollMs) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

void DialogPlayer::Run() {
  dialog_ = WaitForDialog();
  if (dialog_ == nullptr) {
    // An opener with no dialog lines after it may open nothing; that is no error.
    if (!lines_.empty())
      error_ = At(lines_.front()) + ": the line before it (line " + std::to_string(opener_.line) +
               ") opened no dialog";
    return;
  }
  dialogThread_ = GetWindowThreadProcessId(dialog_, nullptr);
  RECT outer{};
  RECT client{};
  GetWindowRect(dialog_, &outer);
  GetClientRect(dialog_, &client);
  log_.Write("dialog-found line=" + std::to_string(opener_.line) +
             " window=" + Hex(reinterpret_cast<uintptr_t>(dialog_)) + " caption=" + Quoted(TitleOf(dialog_)) +
             " rect=" + std::to_string(outer.left) + "," + std::to_string(outer.top) + "," +
             std::to_string(outer.right - outer.left) + "," + std::to_string(outer.bottom - outer.top) +
             " client=" + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
             " style=" + Hex(static_cast<uint32_t>(GetWindowLongA(dialog_, GWL_STYLE))) +
             " exstyle=" + Hex(static_cast<uint32_t>(GetWindowLongA(dialog_, GWL_EXSTYLE))));
  // A dialog that is merely hidden counts as closed.
  auto open = [this] { return IsWindow(dialog_) && IsWindowVisible(dialog_); };
  for (const InputEvent& line : lines_) {
    if (options_.pauseMs > 0) Sleep(static_cast<DWORD>(options_.pauseMs));
    // Checked before each line, so lines left over after the one that closed the dialog are
    // reported as an error.
    if (!open()) {
      error_ = At(line) + " comes after the dialog closed";
      log_.Write("dialog-error line=" + std::to_string(line.line) + " message=" + Quoted(error_));
      return;
    }
    std::string logged;
    const std::string problem = Play(line, logged);
    log_.Write("dialog-event line=" + std::to_string(line.line) +
               " verb=" + DialogVerbName(line.dialog.verb) + logged +
               (problem.empty() ? std::string() : " error=" + Quoted(problem)));
    if (!problem.empty()) {
      error_ = At(line) + ": " + problem;
      // The first failing line ends the script. Closing the dialog frees the thread that opened
      // it, and posting does so without waiting for an answer.
      PostMessageA(dialog_, WM_CLOSE, 0, 0);
      return;
    }
  }
  // The last line may have asked the dialog to close without its being gone yet, so it gets a
  // grace period before this counts as an error.
  const DWORD start = GetTickCount();
  while (open() && GetTickCount() - start < kCloseLimitMs) Sleep(kPollMs);
  if (open()) {
    const InputEvent& last = lines_.empty() ? opener_ : lines_.back();
    error_ = lines_.empty() ? At(opener_) + " opened the dialog, and no dlg line of its frame closes it"
                            : "the dialog is still open after " + At(last) + ", the last of its frame";
    log_.Write("dialog-error line=" + std::to_string(last.line) + " message=" + Quoted(error_));
    // So that the run goes on: the dialog closes as with its close box.
    PostMessageA(dialog_, WM_CLOSE, 0, 0);
  }
}

std::string DialogPlayer::NameOf(HWND window) {
  char folder[MAX_PATH] = {};
  char file[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "sdl", 0, file) == 0) return {};
  const std::string path = file;
  std::string json;
  LRESULT written = 0;
  if (Command(dialog_, "dump " + path, written) && written == 1) {
    std::ifstream in(path, std::ios::binary);
    json.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  DeleteFileA(path.c_str());
  DeleteFileA((path + ".png").c_str());
  // One control a line: {"name": "NAME", ...
  static constexpr char kName[] = "{\"name\": \"";
  for (size_t at = json.find(kName); at != std::string::npos; at = json.find(kName, at)) {
    at += sizeof(kName) - 1;
    const size_t end = json.find('"', at);
    if (end == std::string::npos) break;
    const std::string name = json.substr(at, end - at);
    LRESULT found = 0;
    if (Command(dialog_, "find " + name, found) && reinterpret_cast<HWND>(found) == window) return name;
  }
  return {};
}

std::string DialogPlayer::Play(const InputEvent& line, std::string& logged) {
  const DialogAction& a = line.dialog;
  auto held = [this] {
    return static_cast<WPARAM>((leftHeld_ ? MK_LBUTTON : 0) | (rightHeld_ ? MK_RBUTTON : 0));
  };
  // A mouse button of the script's goes down or up at a screen point over the control.
  auto button = [&](HWND control, bool down, bool right, POINT at) {
    (right ? rightHeld_ : leftHeld_) = down;
    const UINT message =
        right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    Send(control, message, held(), ClientPoint(control, at));
  };
  // The real pointer onto the control's centre, and the move the control sees.
  auto pointTo = [&](HWND control) {
    const POINT centre = Centre(control);
    SetCursorPos(centre.x, centre.y);
    Send(control, WM_MOUSEMOVE, held(), ClientPoint(control, centre));
    return centre;
  };
  auto cursor = [] {
    POINT p{};
    GetCursorPos(&p);
    return p;
  };

  switch (a.verb) {
    case DialogVerb::kClose:
      Send(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
      return {};
    case DialogVerb::kKey: {
      // To the control with the focus, or the dialog, through the dialog's own loop, which sees
      // every key first.
      GUITHREADINFO info{};
      info.cbSize = sizeof(info);
      HWND target = dialog_;
      if (GetGUIThreadInfo(dialogThread_, &info) && info.hwndFocus != nullptr &&
          (info.hwndFocus == dialog_ || IsChild(dialog_, info.hwndFocus)))
        target = info.hwndFocus;
      logged = " vk=" + std::to_string(a.value) + " target=" + Hex(reinterpret_cast<uintptr_t>(target));
      PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(a.value), KeyDownLParam(a.value));
      // Sent messages go before posted ones: after two round trips the key has been handled.
      Send(dialog_, WM_NULL, 0, 0);
      Send(dialog_, WM_NULL, 0, 0);
      return {};
    }
    case DialogVerb::kDump: {
      char full[MAX_PATH] = {};
      const DWORD n = GetFullPathNameA(a.text.c_str(), MAX_PATH, full, nullptr);
      const std::string path = n > 0 && n < MAX_PATH ? std::string(full) : a.text;
      logged = " path=" + Quoted(path);
      LRESULT written = 0;
      if (!Command(dialog_, "dump " + path, written) || written != 1)
        return selv::eventscript::DumpNotWritten(path);
      if (options_.capture) {
        CaptureInfo capture;
        std::string error;
        if (!CaptureWholeWindow(dialog_, path + ".bmp", capture, error))
          return "cannot capture the dialog: " + error;
        // The window the dialog belongs to, as it shows meanwhile.
        HWND owner = GetWindow(dialog_, GW_OWNER);
        if (owner != nullptr && !CaptureWindow(owner, path + ".owner.bmp", capture, error))
          return "cannot capture the dialog's owner: " + error;
      }
      return {};
    }
    default:
      break;
  }

  logged = " name=" + Quoted(a.name);
  LRESULT found = 0;
  if (!Command(dialog_, "find " + a.name, found)) return "the dialog does not answer";
  HWND control = reinterpret_cast<HWND>(found);
  if (control == nullptr || !IsWindow(control)) return selv::eventscript::NoSuchControl(a.name);
  if (!IsWindowVisible(control)) return selv::eventscript::HiddenControl(a.name);
  const Kind kind = KindOf(control);
  logged += std::string(" kind=") + KindWord(kind);
  // Where the control lies in the dialog's client area, and its size.
  RECT box{};
  GetWindowRect(control, &box);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&box), 2);
  logged += " rect=" + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
            std::to_string(box.right - box.left) + "," + std::to_string(box.bottom - box.top);

  // The lines that put the pointer onto the control.
  if (a.verb == DialogVerb::kClick || a.verb == DialogVerb::kDown || a.verb == DialogVerb::kEnter) {
    if (HWND panel = PanelOver(dialog_, control); panel != nullptr) {
      std::string name = NameOf(panel);
      if (name.empty()) name = "a panel";
      return selv::eventscript::CoveredControl(a.name, name);
    }
  }

  switch (a.verb) {
    case DialogVerb::kClick:
      if (kind == Kind::kGlowButton) {
        const POINT at = pointTo(control);
        button(control, true, a.right, at);
        button(control, false, a.right, at);
      } else if (kind == Kind::kPushButton) {
        if (a.right) {
          button(control, true, true, Centre(control));
          button(control, false, true, Centre(control));
        } else {
          Send(control, BM_CLICK, 0, 0);
        }
      } else if (kind == Kind::kSwatch || kind == Kind::kColourBox) {
        // A press on the box itself; the pointer is not moved for it.
        button(control, true, a.right, Centre(control));
        button(control, false, a.right, Centre(control));
      } else {
        return Takes(a.name, kind, a.verb);
      }
      return {};
    case DialogVerb::kDown:
      if (kind != Kind::kGlowButton) return Takes(a.name, kind, a.verb);
      button(control, true, a.right, pointTo(control));
      return {};
    case DialogVerb::kUp:
      if (kind != Kind::kGlowButton) return Takes(a.name, kind, a.verb);
      button(control, false, a.right, cursor());
      return {};
    case DialogVerb::kEnter:
      if (kind != Kind::kGlowButton) return Takes(a.name, kind, a.verb);
      pointTo(control);
      return {};
    case DialogVerb::kLeave: {
      if (kind != Kind::kGlowButton) return Takes(a.name, kind, a.verb);
      // Only a pointer that is over the button can leave it.
      if (!CursorOver(control)) return {};
      const POINT face = FacePoint(dialog_);
      SetCursorPos(face.x, face.y);
      Send(control, WM_MOUSELEAVE, 0, 0);
      Send(dialog_, WM_MOUSEMOVE, held(), ClientPoint(dialog_, face));
      return {};
    }
    case DialogVerb::kText: {
      if (kind != Kind::kEdit) return Takes(a.name, kind, a.verb);
      Send(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
      Send(control, EM_SETSEL, 0, -1);
      // Typed over the selected text; an empty text is a backspace over it.
      if (a.text.empty()) Send(control, WM_CHAR, VK_BACK, 1);
      for (char c : a.text) Send(control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
      return {};
    }
    case DialogVerb::kSpin: {
      if (kind != Kind::kEdit) return Takes(a.name, kind, a.verb);
      HWND arrows = FindWindowExA(control, nullptr, "ScrollBar", nullptr);
      if (arrows == nullptr) return a.name + " has no arrows";
      Send(control, WM_VSCROLL, MAKEWPARAM(a.up ? SB_LINEUP : SB_LINEDOWN, 0),
           reinterpret_cast<LPARAM>(arrows));
      Send(control, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(arrows));
      return {};
    }
    case DialogVerb::kBlur: {
      GUITHREADINFO info{};
      info.cbSize = sizeof(info);
      if (!GetGUIThreadInfo(dialogThread_, &info) ||
          !(info.hwndFocus == control || (info.hwndFocus != nullptr && IsChild(control, info.hwndFocus))))
        return {};
      // The focus goes to no window at all, as the dialog's thread itself would set it.
      const DWORD self = GetCurrentThreadId();
      if (AttachThreadInput(self, dialogThread_, TRUE)) {
        SetFocus(nullptr);
        AttachThreadInput(self, dialogThread_, FALSE);
      }
      Send(dialog_, WM_NULL, 0, 0);
      return {};
    }
    case DialogVerb::kFocus:
      if (kind != Kind::kPushButton && kind != Kind::kList && kind != Kind::kEdit && kind != Kind::kSlider)
        return a.name + " cannot take the focus";
      Send(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
      return {};
    case DialogVerb::kSelect:
    case DialogVerb::kDblClick: {
      if (kind != Kind::kList) return Takes(a.name, kind, a.verb);
      LRESULT count = 0;
      Send(control, LB_GETCOUNT, 0, 0, &count);
      for (int i : a.items)
        if (i < 0 || i >= count)
          return selv::eventscript::ItemPastTheEnd(i, a.name, static_cast<size_t>(count));
      // The list takes the focus, then exactly these items are selected, the first being the
      // current one, and the list reports the change as it does after a click.
      Send(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
      Send(control, LB_SETSEL, FALSE, -1);
      for (int i : a.items) Send(control, LB_SETSEL, TRUE, i);
      Send(control, LB_SETCARETINDEX, static_cast<WPARAM>(a.items.front()), FALSE);
      Notify(control, LBN_SELCHANGE);
      if (a.verb == DialogVerb::kDblClick) Notify(control, LBN_DBLCLK);
      return {};
    }
    case DialogVerb::kScroll: {
      if (kind != Kind::kSlider) return Takes(a.name, kind, a.verb);
      // The bar reports the thumb within its range, as a drag ends there.
      int low = 0;
      int high = 0;
      GetScrollRange(control, SB_CTL, &low, &high);
      const int position = std::clamp(a.value, low, std::max(low, high));
      logged += " position=" + std::to_string(position);
      Send(GetParent(control), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
           reinterpret_cast<LPARAM>(control));
      Send(GetParent(control), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(control));
      return {};
    }
    default:
      return {};
  }
}

}  // namespace vishost
