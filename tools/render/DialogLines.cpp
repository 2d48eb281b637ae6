/*
 * Checks each scripted dialog line against the state the dialog is in at that moment and, if the
 * line fits, hands it to a DialogInput. PlayDialogLines walks the lines and calls PlayDialogLine
 * for each, which looks up the control, tests it and calls one input operation. The overloads
 * without an input argument build a ModelInput, which calls the dialog's own operations directly.
 * Results travel as text: an empty string means played, and the first other message stops the
 * lines.
 */
#include "tools/render/DialogLines.h"

#include <fstream>
#include <string_view>

#include "dialog/ConfigDialog.h"
#include "dialog/DialogDump.h"
#include "eventscript/DialogLineErrors.h"

namespace selv::render {

namespace {

using eventscript::DialogAction;
using eventscript::DialogVerb;

MouseButton ButtonOf(const DialogAction& a) { return a.right ? MouseButton::Right : MouseButton::Left; }

// Text of the script as a message shows it: control characters, which
// would break the message's line or move the terminal's cursor, as \xNN.
std::string Takes(const Control& c, DialogVerb verb) {
  return eventscript::VerbNotTaken(c.Name, ControlKindName(c.Kind), verb);
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing before the stream is tested lets a failure to write out buffered bytes reach the
  // result. A file that could not be opened fails the same test, since the stream is then already
  // in its failed state.
  out.close();
  return static_cast<bool>(out);
}

// The model's own input operations.
class ModelInput final : public DialogInput {
 public:
  explicit ModelInput(ConfigDialog& dialog) : dialog_(dialog) {}
  void Close() override { dialog_.CloseBox(); }
  void Key(uint16_t key) override { dialog_.KeyDown(key); }
  std::string Dump(const std::string& path) override {
    return WriteDialogDump(path, DialogJson(SnapshotOf(dialog_)), IndexedPngBytes(dialog_.Preview()));
  }
  // A glow button gets the whole sequence of a real click: pointer first, then press and release.
  // Other controls take a single Click, and a right click on them is dropped.
  void Click(Control& c, MouseButton which) override {
    if (c.Kind == ControlKind::GlowButton) {
      auto& button = static_cast<GlowButton&>(c);
      dialog_.PointerOver(&c);
      dialog_.MouseDown(button, which);
      dialog_.MouseUp(button, which);
    } else if (which == MouseButton::Left) {
      dialog_.Click(c);
    }
  }
  void Down(GlowButton& b, MouseButton which) override {
    dialog_.PointerOver(&b);
    dialog_.MouseDown(b, which);
  }
  // Up leaves the pointer where it is, unlike Down, so a script can press, leave and release
  // outside the button.
  void Up(GlowButton& b, MouseButton which) override { dialog_.MouseUp(b, which); }
  void Enter(GlowButton& b) override { dialog_.PointerOver(&b); }
  void Leave(GlowButton& b) override {
    // A leave line for a button the pointer is not on must not take the pointer off another one.
    if (dialog_.PointerControl() == &b) dialog_.PointerOver(nullptr);
  }
  void Text(SpinEdit& e, std::string_view text) override { dialog_.TypeText(e, text); }
  void Spin(SpinEdit& e, bool up) override { dialog_.Spin(e, up); }
  void Blur(Control& c) override {
    // Blurring a control without the focus must leave the focus of another control alone.
    if (dialog_.FocusedControl() == &c) dialog_.FocusControl(nullptr);
  }
  void Focus(Control& c) override { dialog_.FocusControl(&c); }
  void Select(ListBox& l, const std::vector<size_t>& items) override { dialog_.SelectItems(l, items); }
  void DoubleClick(ListBox& l, size_t item) override { dialog_.DoubleClickItem(l, item); }
  void Scroll(ScrollBar& b, int32_t position) override { dialog_.ScrollTo(b, position); }

 private:
  ConfigDialog& dialog_;
};

// The items a select or double click names, checked against the list.
std::string CheckItems(const ListBox& list, const std::vector<int>& items) {
  // With 5 items in the list, 0 to 4 pass, while 5 and -1 are refused. An empty list of items
  // passes, so a select line may name none.
  for (int i : items) {
    if (i < 0 || static_cast<size_t>(i) >= list.Count())
      return eventscript::ItemPastTheEnd(i, list.Name, list.Count());
  }
  return {};
}

}  // namespace

std::string WriteDialogDump(const std::string& path, const std::string& json,
                            const std::vector<uint8_t>& png) {
  if (!WriteBytes(path, json.data(), json.size())) return eventscript::DumpNotWritten(path);
  // The suffix is added to the full name: state.json gets state.json.png beside it. If this write
  // fails, the JSON file written just before stays.
  if (!WriteBytes(path + ".png", png.data(), png.size())) return eventscript::DumpNotWritten(path + ".png");
  return {};
}

std::string PlayDialogLine(ConfigDialog& dialog, const DialogAction& a) {
  ModelInput input(dialog);
  return PlayDialogLine(dialog, a, input);
}

std::string PlayDialogLine(ConfigDialog& dialog, const DialogAction& a, DialogInput& input) {
  // These verbs act on the dialog as a whole, so they are done before any control is looked up,
  // and a.name is not used.
  switch (a.verb) {
    case DialogVerb::kClose:
      input.Close();
      return {};
    case DialogVerb::kKey:
      input.Key(static_cast<uint16_t>(a.value));
      return {};
    case DialogVerb::kDump:
      return input.Dump(a.text);
    default:
      break;
  }

  // The checks go from the control's existence to its visibility, its cover and then its kind, and
  // the first that fails gives the message.
  Control* c = dialog.Find(a.name);
  if (c == nullptr) return eventscript::NoSuchControl(a.name);
  if (!c->Showing()) return eventscript::HiddenControl(a.name);
  // The lines that put the pointer onto the control.
  if (a.verb == DialogVerb::kClick || a.verb == DialogVerb::kDown || a.verb == DialogVerb::kEnter) {
    // Up and leave are not tested for this, so they still reach a button that a panel has covered
    // since the press.
    if (const Control* panel = dialog.PanelCovering(*c); panel != nullptr)
      return eventscript::CoveredControl(a.name, panel->Name);
  }
  const bool glow = c->Kind == ControlKind::GlowButton;
  auto* button = glow ? static_cast<GlowButton*>(c) : nullptr;

  switch (a.verb) {
    case DialogVerb::kClick:
      if (glow) {
        input.Click(*c, ButtonOf(a));
      } else if (c->Kind == ControlKind::PushButton || c->Kind == ControlKind::ColourBox) {
        // A right click on them does nothing.
        if (!a.right) input.Click(*c, MouseButton::Left);
      } else {
        return Takes(*c, a.verb);
      }
      return {};
    case DialogVerb::kDown:
      if (!glow) return Takes(*c, a.verb);
      input.Down(*button, ButtonOf(a));
      return {};
    case DialogVerb::kUp:
      if (!glow) return Takes(*c, a.verb);
      input.Up(*button, ButtonOf(a));
      return {};
    case DialogVerb::kEnter:
      if (!glow) return Takes(*c, a.verb);
      input.Enter(*button);
      return {};
    case DialogVerb::kLeave:
      if (!glow) return Takes(*c, a.verb);
      input.Leave(*button);
      return {};
    case DialogVerb::kText:
      if (c->Kind != ControlKind::SpinEdit) return Takes(*c, a.verb);
      input.Text(static_cast<SpinEdit&>(*c), a.text);
      return {};
    case DialogVerb::kSpin:
      if (c->Kind != ControlKind::SpinEdit) return Takes(*c, a.verb);
      input.Spin(static_cast<SpinEdit&>(*c), a.up);
      return {};
    case DialogVerb::kBlur:
      input.Blur(*c);
      return {};
    case DialogVerb::kFocus:
      if (!c->Focusable()) return c->Name + " cannot take the focus";
      input.Focus(*c);
      return {};
    case DialogVerb::kSelect:
    case DialogVerb::kDblClick: {
      if (c->Kind != ControlKind::ListBox) return Takes(*c, a.verb);
      auto& list = static_cast<ListBox&>(*c);
      // All items are checked before one reaches the list, so a line with a bad item leaves the
      // selection as it was. The check also keeps negative numbers out of the casts to size_t
      // below.
      if (std::string problem = CheckItems(list, a.items); !problem.empty()) return problem;
      if (a.verb == DialogVerb::kDblClick) {
        input.DoubleClick(list, static_cast<size_t>(a.items.front()));
      } else {
        input.Select(list, std::vector<size_t>(a.items.begin(), a.items.end()));
      }
      return {};
    }
    case DialogVerb::kScroll:
      if (c->Kind != ControlKind::ScrollBar) return Takes(*c, a.verb);
      input.Scroll(static_cast<ScrollBar&>(*c), a.value);
      return {};
    default:
      return {};
  }
}

std::string PlayDialogLines(ConfigDialog& dialog, const std::vector<eventscript::InputEvent>& lines) {
  ModelInput input(dialog);
  return PlayDialogLines(dialog, lines, input);
}

std::string PlayDialogLines(ConfigDialog& dialog, const std::vector<eventscript::InputEvent>& lines,
                            DialogInput& input) {
  for (const eventscript::InputEvent& e : lines) {
    const std::string at =
        "the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) + ")";
    if (dialog.Result() != ModalResult::None) return at + " comes after the dialog closed";
    if (std::string problem = PlayDialogLine(dialog, e.dialog, input); !problem.empty())
      return at + ": " + problem;
  }
  // Every line has been played here. A dialog still open is an error, except when there were no
  // lines at all, which gives the empty string whatever the dialog's state.
  if (dialog.Result() == ModalResult::None && !lines.empty()) {
    const eventscript::InputEvent& last = lines.back();
    return "the dialog is still open after the event on line " + std::to_string(last.line) + " (frame " +
           std::to_string(last.frame) + "), the last of its frame";
  }
  return {};
}

}  // namespace selv::render
