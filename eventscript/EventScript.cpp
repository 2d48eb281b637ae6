/*
 * Turns the text of an events file into a list of InputEvents, or into one message about the first
 * bad line. LoadEventScript reads the file and hands its text to ParseEventScript, which splits
 * each line into words, has ParseWords fill an event from them (through ParseDialog for dlg
 * lines), and checks that event against the one before it. The parsers return their problem as a
 * string, where empty means success, and the callers put the line and the path in front.
 * DialogLinesAfter and LeavePoint serve the playing of the events.
 */
#include "eventscript/EventScript.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "eventscript/Quoted.h"

namespace selv::eventscript {
namespace {

constexpr int64_t kMaxFrame = 1'000'000'000;
// Client coordinates travel as signed 16-bit halves of lParam.
constexpr int64_t kMinCoordinate = -32768;
constexpr int64_t kMaxCoordinate = 32767;
// Longer lines are cut in messages.
constexpr size_t kShownLineLength = 120;

struct KindRow {
  InputKind kind;
  const char* word;
  const char* arguments;  // for messages
};

// A new kind needs a row here, a case in ParseWords, and its word in the unknown-kind message
// there, which is written out by hand.
constexpr KindRow kKinds[] = {
    {InputKind::kMove, "move", "X Y"},
    {InputKind::kDown, "down", "X Y"},
    {InputKind::kUp, "up", "X Y"},
    {InputKind::kRightDown, "rdown", "X Y"},
    {InputKind::kRightUp, "rup", "X Y"},
    {InputKind::kKey, "key", "VK [ctrl]"},
    {InputKind::kMenu, "menu", "NAME"},
    {InputKind::kLeave, "leave", "no arguments"},
    {InputKind::kDialog, "dlg", "a dialog verb and its arguments"},
};

struct VerbRow {
  DialogVerb verb;
  const char* word;
  const char* arguments;  // for messages
};

// A new verb needs a row here, a case in ParseDialog, and its word in the two verb lists written
// out in the messages there.
constexpr VerbRow kVerbs[] = {
    {DialogVerb::kClick, "click", "NAME [left|right]"},
    {DialogVerb::kDown, "down", "NAME [left|right]"},
    {DialogVerb::kUp, "up", "NAME [left|right]"},
    {DialogVerb::kEnter, "enter", "NAME"},
    {DialogVerb::kLeave, "leave", "NAME"},
    {DialogVerb::kText, "text", "NAME TEXT"},
    {DialogVerb::kBlur, "blur", "NAME"},
    {DialogVerb::kSpin, "spin", "NAME up|down"},
    {DialogVerb::kSelect, "select", "NAME I [J ...]"},
    {DialogVerb::kDblClick, "dblclick", "NAME I"},
    {DialogVerb::kScroll, "scroll", "NAME POS"},
    {DialogVerb::kFocus, "focus", "NAME"},
    {DialogVerb::kKey, "key", "CODE"},
    {DialogVerb::kClose, "close", "no arguments"},
    {DialogVerb::kDump, "dump", "PATH"},
};
// Item numbers and slider positions a script may name.
constexpr int64_t kMaxDialogNumber = 1'000'000;

// Runs of blanks count as one separator, so no word is ever empty. The words are views into the
// line and stay valid only as long as its text; what an event keeps is copied into strings.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return words;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(line.substr(start, i - start));
  }
}

// The text of the line after its first `count` words and the one space or
// tab that ends the last of them; empty when nothing follows.
std::string_view RestAfterWords(std::string_view line, size_t count) {
  size_t i = 0;
  for (size_t w = 0; w < count; ++w) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  // Just one separator is dropped, so further blanks belong to the text: with two spaces before a
  // final 5, the result is " 5". The check keeps i within the line, as substr throws for a start
  // past the end.
  if (i < line.size()) ++i;
  return line.substr(i);
}

// The whole text must be a number within low..high, both included: "12px" fails because parsing
// stops before its end, and "+5" because from_chars takes no plus sign. A number too large for 64
// bits fails through ec. The value may be overwritten even when the result is false, so use it
// only after true.
bool ParseInt(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::string Shown(std::string_view text) {
  if (text.size() <= kShownLineLength) return Quoted(text);
  // Cut before quoting, so that the limit counts the line's own bytes and no escape sequence is
  // split.
  return Quoted(std::string(text.substr(0, kShownLineLength)) + "...");
}

// The dialog line's verb and arguments (words[2] on); returns what is wrong, or "".
std::string ParseDialog(const std::vector<std::string_view>& words, std::string_view line,
                        DialogAction& action) {
  // The first two words are the frame number and "dlg", so the verb is the third.
  if (words.size() < 3)
    return "dlg takes a verb (click, down, up, enter, leave, text, blur, spin, select, "
           "dblclick, scroll, focus, key, close, dump)";
  const VerbRow* row = nullptr;
  for (const VerbRow& v : kVerbs)
    if (words[2] == v.word) row = &v;
  if (row == nullptr)
    return "unknown dialog verb " + Quoted(words[2]) +
           " (click, down, up, enter, leave, text, blur, spin, select, dblclick, scroll, focus, key, close, "
           "dump)";
  action.verb = row->verb;
  const std::vector<std::string_view> args(words.begin() + 3, words.end());
  const std::string usage = std::string("dlg ") + row->word + " takes " + row->arguments;
  int64_t n = 0;
  switch (row->verb) {
    case DialogVerb::kClick:
    case DialogVerb::kDown:
    case DialogVerb::kUp:
      if (args.empty() || args.size() > 2) return usage;
      action.name = std::string(args[0]);
      if (args.size() == 2) {
        if (args[1] != "left" && args[1] != "right")
          return Quoted(args[1]) + " is not left or right; " + usage;
        // Without a second argument the action keeps its default, the left button.
        action.right = args[1] == "right";
      }
      return {};
    case DialogVerb::kEnter:
    case DialogVerb::kLeave:
    case DialogVerb::kBlur:
    case DialogVerb::kFocus:
      if (args.size() != 1) return usage;
      action.name = std::string(args[0]);
      return {};
    case DialogVerb::kText:
      if (args.empty()) return usage;
      action.name = std::string(args[0]);
      // The four words are the frame, dlg, the verb and the name. The text comes from the line,
      // not from args, so that its blanks survive; with nothing after the name it is empty.
      action.text = std::string(RestAfterWords(line, 4));
      return {};
    case DialogVerb::kSpin:
      if (args.size() != 2) return usage;
      if (args[1] != "up" && args[1] != "down") return Quoted(args[1]) + " is not up or down; " + usage;
      action.name = std::string(args[0]);
      action.up = args[1] == "up";
      return {};
    case DialogVerb::kSelect:
    case DialogVerb::kDblClick:
      // select takes one item or more after the name, dblclick exactly one.
      if (args.size() < 2 || (row->verb == DialogVerb::kDblClick && args.size() != 2)) return usage;
      action.name = std::string(args[0]);
      for (size_t i = 1; i < args.size(); ++i) {
        if (!ParseInt(args[i], 0, kMaxDialogNumber, n))
          return Quoted(args[i]) + " is not an item number from 0 to " + std::to_string(kMaxDialogNumber);
        // The limit of a million makes the cast to int lossless. Whether the list has such an item
        // is not checked here.
        action.items.push_back(static_cast<int>(n));
      }
      return {};
    case DialogVerb::kScroll:
      if (args.size() != 2) return usage;
      action.name = std::string(args[0]);
      if (!ParseInt(args[1], -kMaxDialogNumber, kMaxDialogNumber, n))
        return Quoted(args[1]) + " is not a position from " + std::to_string(-kMaxDialogNumber) + " to " +
               std::to_string(kMaxDialogNumber);
      action.value = static_cast<int>(n);
      return {};
    case DialogVerb::kKey:
      if (args.size() != 1) return usage;
      if (!ParseInt(args[0], 1, 254, n)) return Quoted(args[0]) + " is not a virtual-key code from 1 to 254";
      action.value = static_cast<int>(n);
      return {};
    case DialogVerb::kClose:
      if (!args.empty()) return usage;
      return {};
    case DialogVerb::kDump: {
      // The path is the rest of the line, so it may hold blanks. Those at its end are cut, and a
      // path of blanks alone counts as missing.
      std::string_view path = RestAfterWords(line, 3);
      while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
      if (path.empty()) return usage;
      action.text = std::string(path);
      return {};
    }
  }
  return "unknown dialog verb";
}

// Fills `event` from the words of one line; returns what is wrong with them, or "".
std::string ParseWords(const std::vector<std::string_view>& words, std::string_view line, InputEvent& event) {
  int64_t n = 0;
  // The first word exists because ParseEventScript skips lines without words; other callers would
  // have to do the same.
  if (!ParseInt(words[0], 0, kMaxFrame, n))
    return Quoted(words[0]) + " is not a frame number from 0 to " + std::to_string(kMaxFrame);
  event.frame = n;
  if (words.size() < 2) return "no event kind after the frame number";
  const KindRow* row = nullptr;
  for (const KindRow& k : kKinds)
    if (words[1] == k.word) row = &k;
  if (row == nullptr)
    return "unknown event kind " + Quoted(words[1]) + " (move, down, up, rdown, rup, key, menu, leave, dlg)";
  event.kind = row->kind;
  std::vector<std::string_view> args(words.begin() + 2, words.end());
  const std::string usage = std::string(row->word) + " takes " + row->arguments;
  switch (row->kind) {
    case InputKind::kMove:
    case InputKind::kDown:
    case InputKind::kUp:
    case InputKind::kRightDown:
    case InputKind::kRightUp: {
      if (args.size() != 2) return usage;
      int64_t x = 0;
      int64_t y = 0;
      // Each word is paired with the variable it fills, so one check serves both, and x is
      // reported first when both are bad.
      for (auto [text, value] : {std::pair{args[0], &x}, std::pair{args[1], &y}})
        if (!ParseInt(text, kMinCoordinate, kMaxCoordinate, *value))
          return Quoted(text) + " is not a client coordinate from " + std::to_string(kMinCoordinate) +
                 " to " + std::to_string(kMaxCoordinate);
      event.x = static_cast<int>(x);
      event.y = static_cast<int>(y);
      return {};
    }
    case InputKind::kKey: {
      if (args.empty() || args.size() > 2) return usage;
      if (!ParseInt(args[0], 1, 254, n)) return Quoted(args[0]) + " is not a virtual-key code from 1 to 254";
      event.vk = static_cast<int>(n);
      if (args.size() == 2 && args[1] != "ctrl") return Quoted(args[1]) + " is not 'ctrl'; " + usage;
      // A second argument other than ctrl has been refused above, so the count alone decides.
      event.ctrl = args.size() == 2;
      return {};
    }
    case InputKind::kMenu:
      if (args.size() != 1) return usage;
      event.name = std::string(args[0]);
      return {};
    case InputKind::kLeave:
      if (!args.empty()) return usage;
      return {};
    case InputKind::kDialog:
      // The raw line goes along because the text and dump verbs cut their argument from it, blanks
      // included.
      return ParseDialog(words, line, event.dialog);
  }
  return "unknown event kind";
}

}  // namespace

const char* DialogVerbName(DialogVerb verb) {
  for (const VerbRow& v : kVerbs)
    if (v.verb == verb) return v.word;
  return "?";
}

size_t DialogLinesAfter(const std::vector<InputEvent>& events, size_t i) {
  // A dlg line opens nothing itself, so it has no lines of its own, and neither has an index past
  // the end.
  if (i >= events.size() || events[i].kind == InputKind::kDialog) return 0;
  size_t n = 0;
  // For a menu event at index 1 in frame 5, followed by two dlg lines and a key event of that
  // frame, this counts 2; the next event to play in the window is then at 1 + 1 + 2 = 4.
  while (i + 1 + n < events.size() && events[i + 1 + n].kind == InputKind::kDialog &&
         events[i + 1 + n].frame == events[i].frame)
    ++n;
  return n;
}

const char* InputKindName(InputKind kind) {
  for (const KindRow& k : kKinds)
    if (k.kind == kind) return k.word;
  return "?";
}

std::string ParseEventScript(std::string_view text, std::vector<InputEvent>& events) {
  events.clear();
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // After a last line without a newline, start is set to the text's size, which ends the loop.
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Counted before blank and comment lines are skipped, so that messages give the line's real
    // place in the file.
    ++number;
    // The file is read in binary, so a CRLF ending leaves its \r here; kept, it would become part
    // of the last word or of a dialog text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    InputEvent event;
    event.line = number;
    std::string problem = ParseWords(words, line, event);
    // Only the frame of the event before is compared, whatever its kind, so each dlg line in a run
    // is accepted through its predecessor. Whether the first line really opens a dialog is not
    // checked here.
    if (problem.empty() && event.kind == InputKind::kDialog &&
        (events.empty() || events.back().frame != event.frame))
      problem = "a dlg line must follow, in the same frame, the line that opens the dialog";
    // Equal frames are allowed, and their events keep the order of the file.
    if (problem.empty() && !events.empty() && event.frame < events.back().frame)
      problem = "frame " + std::to_string(event.frame) + " comes after frame " +
                std::to_string(events.back().frame) + " (line " + std::to_string(events.back().line) +
                "); events must be sorted by frame";
    if (!problem.empty()) {
      // The events already read are dropped too, so a caller gets the whole script or nothing.
      events.clear();
      return "line " + std::to_string(number) + " " + Shown(line) + ": " + problem;
    }
    events.push_back(std::move(event));
  }
  return {};
}

bool LoadEventScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
  events.clear();
  // No path is a success without events, and the error is left as it was.
  if (path.empty()) return true;
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // Some systems let a stream open a directory and fail only on reading, so directories are
  // refused by name. The overload with an error code does not throw when the path cannot be
  // examined.
  if (!in || std::filesystem::is_directory(path, ec)) {
    error = "cannot open the events file '" + path + "'";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read the events file '" + path + "'";
    return false;
  }
  if (std::string problem = ParseEventScript(text, events); !problem.empty()) {
    // The problem already begins with "line N", so only the path is added.
    error = "events file '" + path + "' " + problem;
    return false;
  }
  return true;
}

PointerPlace LeavePoint(int left, int top, int right, int bottom, int screenWidth, int screenHeight) {
  constexpr int kGap = 50;
  // In order of preference. On an 800 x 600 screen with a window covering [700, 800) x [500, 600),
  // the corner (799, 599) lies in the window, so the second place, (650, 500), is taken.
  const PointerPlace candidates[] = {{screenWidth - 1, screenHeight - 1},
                                     {left - kGap, top},
                                     {right + kGap, top},
                                     {left, bottom + kGap},
                                     {left, top - kGap}};
  auto within = [](const PointerPlace& p, int l, int t, int r, int b) {
    return p.x >= l && p.x < r && p.y >= t && p.y < b;
  };
  for (const PointerPlace& p : candidates) {
    if (within(p, 0, 0, screenWidth, screenHeight) && !within(p, left, top, right, bottom)) return p;
  }
  // When no candidate fits, as with a window that fills the screen, the far corner is returned
  // although it may lie inside the window.
  return candidates[0];
}

}  // namespace selv::eventscript
