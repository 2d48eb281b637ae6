// Scripted input for the plug-in's window: one event a line, "FRAME KIND ARGS", applied before
// the Render with that number (counted from 0). Portable: no OS header, so it is tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vishost {

enum class InputKind { kMove, kDown, kUp, kRightDown, kRightUp, kKey, kMenu, kLeave };

// The word of the kind in the file and in the log.
const char* InputKindName(InputKind kind);

struct InputEvent {
  int64_t frame = 0;  // applied just before the Render with this 0-based number
  InputKind kind = InputKind::kMove;
  int x = 0;  // client coordinates of the mouse kinds
  int y = 0;
  int vk = 0;  // key: virtual-key code
  bool ctrl = false;
  std::string name;  // menu: the item's component name
  int line = 0;      // where it stands in the file, for messages
};

// Parses the text of an events file. Empty lines and lines starting with '#' are skipped; frames
// must not decrease. Returns an empty string, or the one message naming the first bad line.
std::string ParseEventScript(std::string_view text, std::vector<InputEvent>& events);

// Reads and parses the file at `path`; an empty path gives no events.
bool LoadEventScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);

}  // namespace vishost
