// Arbitrary events files into the script parser, and the dialog lines of a
// script that parses played into a real configuration dialog.
//
// Parsing: a script that parses has its events sorted by frame, in the
// order of their lines, each `dlg` line following (in its frame) the line
// that opens the dialog; a script that does not keeps no event and has one
// message of one line naming its first bad line, so everything before that
// line parses. The same text always parses the same way.
//
// Playing: each opening's lines go into the dialog of a fresh run, opened
// from the menu; the dialog is always closed afterwards, a clean result
// means the lines closed it themselves, and a message is one line. Dumps go
// to the scratch folder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "backends/headless/HeadlessPlatform.h"
#include "dialog/ConfigDialog.h"
#include "eventscript/EventScript.h"
#include "plugin/Plugin.h"
#include "plugin/Run.h"
#include "pluginstate/PluginState.h"
#include "tools/render/DialogLines.h"
#include "window/PluginWindow.h"

namespace {

using selv::eventscript::InputEvent;
using selv::eventscript::InputKind;
using selv::fuzz::Check;

// Openings played per input, and lines per opening, to keep each run short.
constexpr size_t kMaxOpenings = 4;
constexpr size_t kMaxLinesPerOpening = 64;

selv::NativeHandle const kHost = reinterpret_cast<selv::NativeHandle>(0x1234);

// A message stays on its line: the script's text shows in it escaped, with
// no control character (a line feed, a carriage return, a terminal's escape).
bool OneLine(std::string_view message) {
  for (const char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// The number of lines the parser counts in the text.
int LineCount(std::string_view text) {
  int count = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ++count;
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return count;
}

// The text of the first `lines` lines, each with its line feed.
std::string_view FirstLines(std::string_view text, int lines) {
  size_t start = 0;
  for (int i = 0; i < lines; ++i) start = text.find('\n', start) + 1;
  return text.substr(0, start);
}

bool SameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const InputEvent& x = a[i];
    const InputEvent& y = b[i];
    if (x.frame != y.frame || x.kind != y.kind || x.x != y.x || x.y != y.y || x.vk != y.vk ||
        x.ctrl != y.ctrl || x.name != y.name || x.line != y.line || x.dialog.verb != y.dialog.verb ||
        x.dialog.name != y.dialog.name || x.dialog.right != y.dialog.right || x.dialog.up != y.dialog.up ||
        x.dialog.text != y.dialog.text || x.dialog.items != y.dialog.items ||
        x.dialog.value != y.dialog.value)
      return false;
  }
  return true;
}

void CheckParsed(std::string_view text, const std::vector<InputEvent>& events) {
  const int lines = LineCount(text);
  std::vector<bool> opened(events.size(), false);
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& e = events[i];
    Check(e.frame >= 0 && e.frame <= 1'000'000'000);
    Check(e.line >= 1 && e.line <= lines);
    if (i > 0) {
      Check(e.frame >= events[i - 1].frame);
      Check(e.line > events[i - 1].line);
    }
    const size_t after = selv::eventscript::DialogLinesAfter(events, i);
    if (e.kind == InputKind::kDialog) {
      Check(after == 0);
      continue;
    }
    Check(i + after < events.size());
    for (size_t k = i + 1; k <= i + after; ++k) {
      Check(events[k].kind == InputKind::kDialog && events[k].frame == e.frame);
      opened[k] = true;
    }
    // The run of dlg lines ends there.
    if (i + after + 1 < events.size()) {
      const InputEvent& next = events[i + after + 1];
      Check(next.kind != InputKind::kDialog || next.frame != e.frame);
    }
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == InputKind::kDialog) Check(opened[i]);
  }
}

void CheckRefused(std::string_view text, const std::string& message, const std::vector<InputEvent>& events) {
  Check(events.empty());
  Check(OneLine(message));
  // "line N ...": N is a line of the text, and the lines before it parse.
  Check(message.rfind("line ", 0) == 0);
  const size_t digits = message.find_first_not_of("0123456789", 5);
  Check(digits != std::string::npos && digits > 5 && digits <= 5 + 9);
  const int bad = std::stoi(message.substr(5, digits - 5));
  Check(bad >= 1 && bad <= LineCount(text));
  std::vector<InputEvent> before;
  Check(selv::eventscript::ParseEventScript(FirstLines(text, bad - 1), before).empty());
}

// A fresh run with its first frame drawn, ready for the menu.
struct Run {
  explicit Run(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "plugins");
    std::filesystem::create_directories(dir / "windows");
    platform.SetPluginDir(dir / "plugins");
    platform.SetProfileDir(dir / "windows");
    platform.SetTick(1'000'000);
    platform.SetScreenFontNames({"Verdana", "Arial", "Tahoma"});
    module.hwndParent = kHost;
    module.hDllInstance = reinterpret_cast<void*>(0x10000000);
    module.delayMs = 30;
    module.spectrumNch = 2;
    platform.HostWindow(kHost).rect = selv::Rect{300, 200, 575, 316};
    platform.HostWindow(kHost).caption = "1. Someone - Something - Winamp";
    plugin = std::make_unique<selv::Plugin>(platform, module);
    selv::StartRun(*plugin);
    selv::Render(*plugin);
  }

  selv::headless::HeadlessPlatform platform;
  selv::winampVisModule module{};
  std::unique_ptr<selv::Plugin> plugin;
};

void PlayOpenings(const std::vector<InputEvent>& events, const std::filesystem::path& dir) {
  std::unique_ptr<Run> run;
  size_t openings = 0;
  for (size_t i = 0; i < events.size() && openings < kMaxOpenings; ++i) {
    const size_t count = selv::eventscript::DialogLinesAfter(events, i);
    if (count == 0 || count > kMaxLinesPerOpening) continue;
    ++openings;
    std::vector<InputEvent> lines(events.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                  events.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
    for (InputEvent& line : lines) {
      if (line.dialog.verb == selv::eventscript::DialogVerb::kDump)
        line.dialog.text = (dir / "dump.json").string();
    }
    if (!run) run = std::make_unique<Run>(dir);
    selv::headless::HeadlessPlatform& platform = run->platform;

    const int shown = platform.DialogsShown();
    const int leftOpen = platform.DialogsLeftOpen();
    bool played = false;
    std::string problem;
    platform.SetDialogDriver([&](selv::ConfigDialog& dialog) {
      played = true;
      problem = selv::render::PlayDialogLines(dialog, lines);
      // A clean result means the lines closed the dialog.
      if (problem.empty()) Check(dialog.Result() != selv::ModalResult::None);
    });
    run->plugin->display->MenuCommand("mAbout");
    platform.SetDialogDriver(nullptr);

    Check(played && platform.DialogsShown() == shown + 1);
    Check(!run->plugin->display->ConfigurationDialog->IsShowing());
    if (problem.empty()) {
      Check(platform.DialogsLeftOpen() == leftOpen);
    } else {
      Check(OneLine(problem));
    }
    selv::Render(*run->plugin);
  }
  if (run) {
    selv::EndRun(*run->plugin);
    Check(!run->platform.Window().exists);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const selv::fuzz::ScratchDir scratch("event-script");
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<InputEvent> events;
  const std::string message = selv::eventscript::ParseEventScript(text, events);
  if (message.empty()) {
    CheckParsed(text, events);
  } else {
    CheckRefused(text, message, events);
  }

  // The same text into a list that already holds events.
  std::vector<InputEvent> again(3);
  Check(selv::eventscript::ParseEventScript(text, again) == message);
  Check(SameEvents(again, events));

  if (message.empty()) {
    scratch.Clear();
    PlayOpenings(events, scratch.Path());
  }
  return 0;
}
