/*
 * Turns the command line into an Options value, or into a message that says what is wrong with it.
 * ParseOptions walks the arguments once, finds each option's row in OptionTable and passes the
 * value to that row's handler, which checks it and stores it. An empty string means success
 * throughout. ParseState carries what one handler must tell a later one, so the order of some
 * options matters. Rules that join several options are checked after the walk, and the plug-in's
 * path is stored last.
 */
#include "Options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace vishost {
namespace {

constexpr int64_t kMaxCount = 1'000'000'000;
// The message in ParseSeconds spells this limit out as 86400, so the two must change together.
constexpr double kMaxSeconds = 24.0 * 3600.0;

// The user's text in quotes, for messages.
std::string Arg(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

// Accepts the text only if the whole of it is a number within low and high, both included.
// from_chars takes a minus sign but no plus sign or leading space, and stops at the first foreign
// character, so the end check refuses "12x". `value` may be overwritten even when the result is
// false, which is why callers parse into a local first.
bool ParseInt(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // The last part is added before the return, so there is at least one part and empty ones are
    // kept: "1,,2" gives "1", "" and "2". ParseInt then refuses the empty one.
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// Captures whose --capture-file has not been given yet, as an index into Options::captures.
struct ParseState {
  // Means something only while pendingFrames is true: captures from this index to the end wait for
  // their path.
  size_t firstUnbound = 0;
  bool pendingFrames = false;
  // Lets an explicit --ini-directory-answer win over the kind that --ini-directory sets by itself,
  // whichever comes first.
  bool iniAnswerGiven = false;
};

using Handler = std::function<std::string(std::string_view value, Options&, ParseState&)>;

// takesValue decides whether ParseOptions may consume the next argument. The handler returns an
// empty string on success, otherwise a text without the option's name, which ParseOptions puts in
// front.
struct OptionRow {
  std::string_view name;
  bool takesValue;
  Handler handle;
};

// Makes a handler for an optional number. The member pointer names the field, so one function
// serves several rows. The field stays unset until a valid value arrives, which keeps "not given"
// apart from 0.
Handler Count(std::optional<int64_t> Options::*field, int64_t low) {
  return [field, low](std::string_view value, Options& o, ParseState&) -> std::string {
    int64_t n = 0;
    if (!ParseInt(value, low, kMaxCount, n))
      return Arg(value) + " is not a whole number from " + std::to_string(low) + " to " +
             std::to_string(kMaxCount);
    o.*field = n;
    return {};
  };
}

// The value is ignored because ParseOptions has already refused one for a row that takes none.
Handler Flag(bool Options::*field) {
  return [field](std::string_view, Options& o, ParseState&) -> std::string {
    o.*field = true;
    return {};
  };
}

// allowEmpty is for texts where empty is a real choice, as with the caption; a file path must not
// be empty.
Handler Text(std::string Options::*field, bool allowEmpty) {
  return [field, allowEmpty](std::string_view value, Options& o, ParseState&) -> std::string {
    if (!allowEmpty && value.empty()) return "needs a non-empty value";
    o.*field = std::string(value);
    return {};
  };
}

// UTF-8 text in which \xNN stands for the byte NN (a command line in the
// ANSI code page cannot carry every character) and \\ for a backslash.
std::string ParseUnicodeCaption(std::string_view value, Options& o, ParseState&) {
  // Built apart from o.caption, so a bad escape leaves the caption and the window kind as they
  // were.
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == '\\') {
      // The loop's own ++i steps over the first backslash and this one over the second. In the
      // \xNN branch i grows by 3 for the same reason.
      text += '\\';
      ++i;
    } else if (i + 3 < value.size() && value[i + 1] == 'x' &&
               std::isxdigit(static_cast<unsigned char>(value[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(value[i + 3]))) {
      // Exactly two digits are read, so \xC3\xA9 gives the two bytes of one UTF-8 character and
      // \x414 gives "A" followed by "4". The isxdigit checks before it keep stoi from throwing.
      text += static_cast<char>(std::stoi(std::string(value.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      return Arg(value) + " has a backslash that is neither \\\\ nor \\xNN";
    }
  }
  o.caption = text;
  o.unicodeCaption = true;
  return {};
}

std::string ParseModule(std::string_view value, Options& o, ParseState&) {
  int64_t n = 0;
  if (!ParseInt(value, 0, 1'000'000, n)) return Arg(value) + " is not a module number >= 0";
  o.module = static_cast<int>(n);
  return {};
}

std::string ParseSeconds(std::string_view value, Options& o, ParseState&) {
  std::string text(value);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old value would look like a
  // failure of this number.
  errno = 0;
  double s = text.empty() ? NAN : std::strtod(text.c_str(), &end);
  // The empty test comes first because `end` is still null then. The end check refuses "5s", errno
  // refuses "1e999", and isfinite refuses "inf" and "nan", which strtod reads as valid numbers.
  if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(s) || s < 0 ||
      s > kMaxSeconds)
    return Arg(text) + " is not a number of seconds from 0 to 86400";
  o.seconds = s;
  return {};
}

std::string ParseHostRect(std::string_view value, Options& o, ParseState&) {
  auto parts = SplitCommas(value);
  int64_t n[4] = {};
  bool ok = parts.size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) {
    bool isSize = i >= 2;
    // X and Y may be negative, for a window partly or wholly off the primary screen; W and H start
    // at 1. The loop stops at the first bad part, and hostRect is set only when all four are good.
    ok = ParseInt(parts[i], isSize ? 1 : -100'000, 100'000, n[i]);
  }
  if (!ok) return Arg(value) + " is not X,Y,W,H (whole numbers, W and H at least 1)";
  o.hostRect = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                static_cast<int>(n[3])};
  return {};
}

std::string ParseDialogPause(std::string_view value, Options& o, ParseState&) {
  int64_t n = 0;
  if (!ParseInt(value, 0, 60'000, n)) return Arg(value) + " is not a number of milliseconds from 0 to 60000";
  o.dialogPauseMs = static_cast<int>(n);
  return {};
}

std::string ParseReload(std::string_view value, Options& o, ParseState&) {
  int64_t n = 0;
  if (!ParseInt(value, 1, 10'000, n)) return Arg(value) + " is not a cycle count from 1 to 10000";
  o.cycles = static_cast<int>(n);
  return {};
}

std::string ParseIniDirectory(std::string_view value, Options& o, ParseState& state) {
  if (value.empty()) return "needs a non-empty folder";
  // A folder of 259 characters passes and one of 260 is refused.
  if (value.size() >= 260) return "needs a folder of fewer than 260 characters";
  o.iniDirectory = std::string(value);
  // Giving a folder is enough to have it answered as text, unless a kind was named before:
  // "--ini-directory-answer zero --ini-directory DIR" still answers zero.
  if (!state.iniAnswerGiven) o.iniAnswer = Options::IniAnswer::kText;
  return {};
}

std::string ParseIniAnswer(std::string_view value, Options& o, ParseState& state) {
  // Set before the kind is checked, which does no harm because an unknown kind ends the parsing.
  state.iniAnswerGiven = true;
  if (value == "text") {
    o.iniAnswer = Options::IniAnswer::kText;
  } else if (value == "zero") {
    o.iniAnswer = Options::IniAnswer::kZero;
  } else if (value == "bad-pointer") {
    o.iniAnswer = Options::IniAnswer::kBadPointer;
  } else if (value == "unterminated") {
    o.iniAnswer = Options::IniAnswer::kUnterminated;
  } else {
    return Arg(value) + " is not one of text, zero, bad-pointer, unterminated";
  }
  return {};
}

std::string ParseMemoryEvery(std::string_view value, Options& o, ParseState&) {
  int64_t n = 0;
  if (!ParseInt(value, 1, kMaxCount, n))
    return Arg(value) + " is not a frame count from 1 to " + std::to_string(kMaxCount);
  o.memoryEvery = n;
  // Asking for an interval switches the memory log on, so --log-memory need not be given with it.
  o.logMemory = true;
  return {};
}

std::string ParseCaptureFrames(std::string_view value, Options& o, ParseState& state) {
  // A second list would move firstUnbound and leave the first list's captures without a path.
  if (state.pendingFrames) return "the previous --capture-frame has no --capture-file yet";
  // Taken before the new captures are added, so it points at the first of them.
  state.firstUnbound = o.captures.size();
  for (std::string_view part : SplitCommas(value)) {
    int64_t k = 0;
    if (!ParseInt(part, 1, kMaxCount, k))
      return Arg(value) + " is not a frame number >= 1 or a comma-separated list of them";
    o.captures.push_back({k, {}});
  }
  state.pendingFrames = true;
  return {};
}

std::string ParseCaptureFile(std::string_view value, Options& o, ParseState& state) {
  if (!state.pendingFrames) return "comes without a --capture-frame before it";
  if (value.empty()) return "needs a non-empty path";
  std::string path(value);
  // Only the captures of the latest list are counted. After "--capture-frame 5 --capture-file
  // a.bmp --capture-frame 7,9", firstUnbound is 1 and there are 3 captures, so count is 2.
  size_t count = o.captures.size() - state.firstUnbound;
  size_t marker = path.find("%d");
  // Without the marker the frames of a list would all share one path. A single frame may do
  // without it.
  if (count > 1 && marker == std::string::npos)
    return Arg(path) + " needs %d, which is replaced by the frame number, for a list of frames";
  for (size_t i = state.firstUnbound; i < o.captures.size(); ++i) {
    std::string p = path;
    // Only the first %d is replaced: b%d.bmp for frames 7 and 9 becomes b7.bmp and b9.bmp. Each
    // turn starts from a fresh copy of the path, so the marker is still at the same place.
    if (marker != std::string::npos) p.replace(marker, 2, std::to_string(o.captures[i].frame));
    o.captures[i].path = p;
  }
  state.pendingFrames = false;
  return {};
}

// One row per option; a new option is one more row (and a field in Options).
const std::vector<OptionRow>& OptionTable() {
  // Built on the first call and kept until the program ends, so the row pointers FindOption hands
  // out stay valid.
  static const std::vector<OptionRow> table = {
      {"--module", true, ParseModule},
      {"--caption", true, Text(&Options::caption, true)},
      {"--unicode-caption", true, ParseUnicodeCaption},
      {"--host-rect", true, ParseHostRect},
      {"--spectrum", true, Text(&Options::spectrumPath, false)},
      {"--loop", false, Flag(&Options::loop)},
      {"--frames", true, Count(&Options::frames, 0)},
      {"--seconds", true, ParseSeconds},
      {"--idle-after", true, Count(&Options::idleAfter, 0)},
      {"--render-thread", false, Flag(&Options::renderThread)},
      {"--config", false, Flag(&Options::config)},
      {"--auto-close-dialogs", false, Flag(&Options::autoCloseDialogs)},
      {"--events", true, Text(&Options::eventsPath, false)},
      {"--dialog-pause", true, ParseDialogPause},
      {"--dialog-capture", false, Flag(&Options::dialogCapture)},
      {"--capture-frame", true, ParseCaptureFrames},
      {"--capture-file", true, ParseCaptureFile},
      {"--repaint-frame", true, Count(&Options::repaintFrame, 1)},
      {"--destroy-host-first", false, Flag(&Options::destroyHostFirst)},
      {"--render-after-quit", true, Count(&Options::renderAfterQuit, 0)},
      {"--reload", true, ParseReload},
      {"--quit-from-thread-while-blocked", false, Flag(&Options::quitFromThreadWhileBlocked)},
      {"--free-library-on-quit-thread", false, Flag(&Options::freeLibraryOnQuitThread)},
      {"--log-memory", false, Flag(&Options::logMemory)},
      {"--memory-every", true, ParseMemoryEvery},
      {"--ini-directory", true, ParseIniDirectory},
      {"--ini-directory-answer", true, ParseIniAnswer},
      {"--log", true, Text(&Options::logPath, false)},
      {"--strict", false, Flag(&Options::strict)},
      {"--no-automation", false, Flag(&Options::noAutomation)},
      {"--help", false, Flag(&Options::help)},
  };
  return table;
}

const OptionRow* FindOption(std::string_view name) {
  // Names must match in full; there are no abbreviations. ParseOptions also uses this test to tell
  // a forgotten value from a real one.
  for (const OptionRow& row : OptionTable())
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  ParseState state;
  bool onlyPositional = false;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // What does not start with two dashes is positional, and so is everything after a bare "--". A
    // single "-" counts as positional too, but "-x" is refused as an unknown option.
    if (onlyPositional || arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (!onlyPositional && arg.size() > 1 && arg[0] == '-') return "unknown option " + std::string(arg);
      positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    // Split at the first equals sign only, so --log=a=b has the value "a=b". Without one, `equals`
    // is npos and substr returns the whole argument as the name.
    size_t equals = arg.find('=');
    std::string_view name = arg.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) return "unknown option " + std::string(name);
    std::string_view value;
    if (row->takesValue) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size() && FindOption(args[i + 1]) == nullptr) {
        // A known option in the value's place means the value was forgotten; --name=VALUE
        // still passes such a text.
        value = args[++i];
      } else {
        // Reached by "--frames --loop", for example. A value such as -5,0,200,100 for --host-rect
        // is taken, since it is no option's name.
        return std::string(name) + " needs a value";
      }
    } else if (equals != std::string_view::npos) {
      return std::string(name) + " takes no value";
    }
    if (std::string error = row->handle(value, options, state); !error.empty())
      return std::string(name) + ": " + error;
  }
  // Help skips the checks below, so it works without a plug-in, and pluginPath is then not set. An
  // error in the walk above still comes before it.
  if (options.help) return {};
  if (state.pendingFrames) return "--capture-frame: no --capture-file follows it";
  // Checked after the walk, so the two options may come in either order.
  if (options.freeLibraryOnQuitThread && !options.quitFromThreadWhileBlocked)
    return "--free-library-on-quit-thread needs --quit-from-thread-while-blocked";
  // Catches an explicit "text" with no folder to answer with. It too has to wait until the folder
  // could have been given anywhere on the line.
  if (options.iniAnswer == Options::IniAnswer::kText && options.iniDirectory.empty())
    return "--ini-directory-answer text needs --ini-directory";
  if (positional.empty()) return "no plug-in given (vishost [options] PLUGIN.dll)";
  if (positional.size() > 1)
    return "more than one plug-in given: '" + positional[0] + "' and '" + positional[1] + "'";
  options.pluginPath = positional[0];
  return {};
}

std::string UsageText() {
  // Written by hand, apart from OptionTable: a new row needs its line here, and the defaults and
  // ranges quoted must follow the code. Backslashes are doubled for the compiler, so the user sees
  // \xNN.
  return "usage: vishost [options] PLUGIN.dll\n"
         "  --module N              module number to run (default 0)\n"
         "  --caption TEXT          host window caption (default \"Winamp\")\n"
         "  --unicode-caption TEXT  host window caption in UTF-8, \\xNN a byte, \\\\ a backslash;\n"
         "                          the host window is then a Unicode window\n"
         "  --host-rect X,Y,W,H     host window outer rectangle (default 100,100,275,116)\n"
         "  --spectrum FILE         raw spectrum frames, 1152 bytes each (default: silence)\n"
         "  --loop                  start the spectrum file over at its end (default: silence)\n"
         "  --frames N              end after N Render calls\n"
         "  --seconds S             end after S seconds\n"
         "  --idle-after N          stop calling Render after N frames, keep pumping messages\n"
         "  --render-thread         call Render from a second thread\n"
         "  --config                call Config before Init\n"
         "  --auto-close-dialogs    close message boxes and popup menus the plug-in opens, after a moment\n"
         "  --events FILE           mouse, key and menu input, one 'FRAME KIND ARGS' a line\n"
         "  --dialog-pause MS       wait MS milliseconds before each scripted dialog line\n"
         "  --dialog-capture        each scripted dialog dump also captures the dialog into PATH.bmp\n"
         "  --no-automation         do not ask the plug-in to answer scripted menu and dialog input\n"
         "  --capture-frame K[,K..] capture the plug-in window after the K-th Render\n"
         "  --capture-file PATH     24-bit BMP for the preceding --capture-frame (%d: frame number)\n"
         "  --repaint-frame K       before the K-th Render, paint the plug-in window black from outside\n"
         "                          and have the system repaint it\n"
         "  --destroy-host-first    destroy the host window before Quit\n"
         "  --render-after-quit N   call Render N more times after Quit, as some hosts do\n"
         "  --reload N              run the whole load..unload cycle N times\n"
         "  --quit-from-thread-while-blocked\n"
         "                          call Quit from a second thread while the Init thread is blocked,\n"
         "                          then FreeLibrary and pump what reaches the plug-in's window\n"
         "  --free-library-on-quit-thread\n"
         "                          with it: the Quit thread calls FreeLibrary too\n"
         "  --log-memory            log private memory after Init, the frames and FreeLibrary\n"
         "  --memory-every N        also log it every N frames\n"
         "  --ini-directory DIR     the host's settings folder, answered to WM_USER/335 (default: 0)\n"
         "  --ini-directory-answer KIND\n"
         "                          text, zero, bad-pointer or unterminated\n"
         "  --log FILE              write one line per event\n"
         "  --strict                fail when windows, classes or timers outlive the plug-in\n"
         "  --help                  show this text\n"
         "Without --frames or --seconds the run ends when a quit message arrives or the host window\n"
         "is closed.\n";
}

}  // namespace vishost
