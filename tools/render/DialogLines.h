// The `dlg` lines of an events script played into the configuration
// dialog's model, as the user would act on the real dialog: the pointer,
// the mouse buttons, typing, the focus, keys and the dump of its state.
#pragma once

#include <string>
#include <vector>

#include "dialog/ConfigDialog.h"
#include "eventscript/EventScript.h"

namespace selv::render {

// How a checked line reaches the dialog: straight into the model's input
// operations (the renderer), or through a platform's real controls, which
// then call the same operations.
class DialogInput {
 public:
  virtual ~DialogInput() = default;
  // The model is the same whichever way the input goes.
  virtual void Close() = 0;
  virtual void Key(uint16_t key) = 0;
  // "" when written, else what went wrong.
  virtual std::string Dump(const std::string& path) = 0;
  // A glow button (either mouse button), "OK" or a swatch (left only).
  virtual void Click(Control& control, MouseButton which) = 0;
  virtual void Down(GlowButton& button, MouseButton which) = 0;
  virtual void Up(GlowButton& button, MouseButton which) = 0;
  virtual void Enter(GlowButton& button) = 0;
  // Only while the pointer is over the button.
  virtual void Leave(GlowButton& button) = 0;
  virtual void Text(SpinEdit& edit, std::string_view text) = 0;
  virtual void Spin(SpinEdit& edit, bool up) = 0;
  // Only while the control has the focus.
  virtual void Blur(Control& control) = 0;
  virtual void Focus(Control& control) = 0;
  virtual void Select(ListBox& list, const std::vector<size_t>& items) = 0;
  virtual void DoubleClick(ListBox& list, size_t item) = 0;
  virtual void Scroll(ScrollBar& bar, int32_t position) = 0;
};

// The dump's two files, the JSON text and the preview's PNG; "" when both
// were written, else the message naming the file.
std::string WriteDialogDump(const std::string& path, const std::string& json,
                            const std::vector<uint8_t>& png);

// Plays one line; returns what is wrong with it for this dialog (no such
// control, a hidden one, one that a showing panel covers where the pointer
// would go onto it, a verb the control does not take, an item past the end,
// a dump that cannot be written), or "" when it was played.
std::string PlayDialogLine(ConfigDialog& dialog, const eventscript::DialogAction& action);
// The same checks, the line then played through input.
std::string PlayDialogLine(ConfigDialog& dialog, const eventscript::DialogAction& action, DialogInput& input);

// Plays the lines of one opening in order, inside the dialog's modal loop.
// Returns "" when every line was played and the last one left the dialog
// closed; otherwise the one message, naming the line.
std::string PlayDialogLines(ConfigDialog& dialog, const std::vector<eventscript::InputEvent>& lines);
std::string PlayDialogLines(ConfigDialog& dialog, const std::vector<eventscript::InputEvent>& lines,
                            DialogInput& input);

}  // namespace selv::render
