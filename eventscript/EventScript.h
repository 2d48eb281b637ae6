// Scripted input for the plug-in's window: one event a line, "FRAME KIND ARGS", applied before
// the Render with that number (counted from 0). Portable: no OS header, so it is tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selv::eventscript {

enum class InputKind { kMove, kDown, kUp, kRightDown, kRightUp, kKey, kMenu, kLeave, kDialog };

// What a `dlg` line does in the dialog that the line before it opened.
enum class DialogVerb {
  kClick,
  kDown,
  kUp,
  kEnter,
  kLeave,
  kText,
  kBlur,
  kSpin,
  kSelect,
  kDblClick,
  kScroll,
  kFocus,
  kKey,
  kClose,
  kDump
};

const char* DialogVerbName(DialogVerb verb);

struct DialogAction {
  DialogVerb verb = DialogVerb::kClick;
  std::string name;        // the control, for the verbs that take one
  bool right = false;      // click, down, up: the right mouse button
  bool up = false;         // spin: the up arrow
  std::string text;        // text: what is typed (may be empty); dump: the path
  std::vector<int> items;  // select: the items, the first the current one; dblclick: the item
  int value = 0;           // scroll: the position; key: the virtual-key code
};

// The word of the kind in the file and in the log.
const char* InputKindName(InputKind kind);

struct InputEvent {
  int64_t frame = 0;  // applied just before the Render with this 0-based number
  InputKind kind = InputKind::kMove;
  int x = 0;  // client coordinates of the mouse kinds
  int y = 0;
  int vk = 0;  // key: virtual-key code
  bool ctrl = false;
  std::string name;     // menu: the item's component name
  DialogAction dialog;  // dlg
  int line = 0;         // where it stands in the file, for messages
};

// The `dlg` lines that follow events[i] in its frame: they are played inside
// the dialog that events[i] opens. Returns how many there are.
size_t DialogLinesAfter(const std::vector<InputEvent>& events, size_t i);

// Parses the text of an events file. Empty lines and lines starting with '#' are skipped; frames
// must not decrease. Returns an empty string, or the one message naming the first bad line.
std::string ParseEventScript(std::string_view text, std::vector<InputEvent>& events);

// Reads and parses the file at `path`; an empty path gives no events.
bool LoadEventScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);

// Where a `leave` line puts the pointer, for a window [left, right) x [top,
// bottom) on a screen of this size: the screen's far corner, else a point
// 50 pixels beside the window; the first one on the screen and off the window.
struct PointerPlace {
  int x = 0;
  int y = 0;
};
PointerPlace LeavePoint(int left, int top, int right, int bottom, int screenWidth, int screenHeight);

}  // namespace selv::eventscript
