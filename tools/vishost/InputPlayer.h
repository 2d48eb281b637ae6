// Plays the scripted input into the plug-in's window (the one a capture takes): the real cursor
// is moved, the real window messages are posted and then pumped, so that the plug-in has handled
// them before the next Render.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "DialogPlayer.h"
#include "EventLog.h"
#include "Script.h"

namespace vishost {

// The automation message for menu items: WM_COPYDATA with this dwData ("SMNU") and the item's
// component name as bytes without a terminator. A plug-in that does not know it ignores it.
constexpr ULONG_PTR kMenuCopyDataId = 0x554E4D53;

// Puts the real cursor in the screen's bottom-right corner and returns that point. Before the
// plug-in makes its window, so that no window opens under a cursor left anywhere by earlier runs
// and gets a mouse move the script did not ask for.
POINT ParkCursor();

// The lParam of a key-down message for the virtual key: repeat count 1, the scan code, the
// extended bit for arrows and the like.
LPARAM KeyDownLParam(int vk);

class InputPlayer {
 public:
  InputPlayer(const std::vector<InputEvent>& events, HWND host, const DialogPlayerOptions& dialogOptions,
              EventLog& log);

  // Whether events are waiting for the Render with 0-based number `frame`.
  bool Due(int64_t frame) const;

  // Applies those events in file order, each one pumped before the next. Runs on the thread that
  // pumps the plug-in's messages. An event followed by `dlg` lines is applied with a dialog
  // player running beside it, which plays those lines into the dialog the event opens. Returns
  // false when a quit message arrived; the rest of the frame's events then stay unapplied.
  bool ApplyDue(int64_t frame);

  // Events whose frame the run never reached.
  std::vector<InputEvent> NotReached() const;
  // Events that were due but had no window to go to, and dialog lines that failed.
  int failures() const { return failures_; }

 private:
  // Returns false when a quit message arrived.
  bool Apply(const InputEvent& event);
  bool ApplyMouse(const InputEvent& event, HWND window, std::string& line);
  bool ApplyKey(const InputEvent& event, HWND window, std::string& line);
  bool ApplyMenu(const InputEvent& event, HWND window, std::string& line);
  bool ApplyLeave(HWND window, std::string& line);
  // The mouse-key flags of wParam for the buttons the script holds down.
  WPARAM ButtonFlags() const;

  // Applies events_[i] with the dialog player for the `lines` after it (none: a watcher).
  bool ApplyWithDialog(size_t i, size_t lines);

  const std::vector<InputEvent>& events_;
  HWND host_;
  DialogPlayerOptions dialogOptions_;
  EventLog& log_;
  size_t next_ = 0;
  int failures_ = 0;
  bool leftDown_ = false;
  bool rightDown_ = false;
};

}  // namespace vishost
