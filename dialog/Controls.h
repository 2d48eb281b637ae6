// The controls of the configuration dialog as a model: what each one shows
// (caption, font, colours, visibility, list contents, texts, positions) and
// the events it raises. The platform shows them as real controls; the
// dialog's handlers and the user's input operate on these records only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace selv {

enum class ControlKind {
  Label,
  Panel,
  PushButton,
  GlowButton,
  ListBox,
  SpinEdit,
  ScrollBar,
  ColourBox,
  PaintBox
};

// The word for a kind in dumps.
const char* ControlKindName(ControlKind kind);

struct ControlFont {
  std::string Face = "MS Sans Serif";
  // Size in points; used when PixelHeight is 0.
  int32_t Points = 8;
  // Character height in pixels (the letters' cell without its leading).
  int32_t PixelHeight = 0;
  bool Underline = false;
  Rgb Colour{0, 0, 0};
  friend bool operator==(const ControlFont&, const ControlFont&) = default;
};

class Control;
// An event: the control that raised it is the sender.
using ControlEvent = std::function<void(Control& sender)>;

class Control {
 public:
  Control(ControlKind kind, std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
          int32_t height);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlKind Kind;
  const std::string Name;
  // The panel the control lies on, or null for the form's client area.
  Control* const Parent;
  // Position relative to the parent's client area, and size.
  int32_t Left;
  int32_t Top;
  int32_t Width;
  int32_t Height;
  std::string Caption;
  ControlFont Font;
  bool Visible = true;
  // The hand pointer over it (the link buttons).
  bool HandCursor = false;

  ControlEvent OnClick;

  // Visible itself and on a parent that shows.
  bool Showing() const;
  // Whether the user can give it the keyboard focus.
  bool Focusable() const;
};

class Label final : public Control {
 public:
  Label(std::string name, Control* parent, int32_t left, int32_t top, std::string caption, ControlFont font);
};

// A panel without bevel: a window of its own that covers what lies under it.
class Panel final : public Control {
 public:
  Panel(std::string name, int32_t left, int32_t top, int32_t width, int32_t height);
};

class Button final : public Control {
 public:
  Button(std::string name, int32_t left, int32_t top, int32_t width, int32_t height, std::string caption);
  // Enter on the focused button presses it.
  bool Default = true;
};

// A list box with several items selectable; a sorted one puts every new item
// in its alphabetical place (after equal items: duplicates are kept).
class ListBox final : public Control {
 public:
  ListBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height,
          bool sorted);

  const bool Sorted;
  const int32_t ItemHeight = 13;
  // The current item (the one clicked or moved to with the keyboard), -1
  // for none.
  int32_t ItemIndex = -1;

  size_t Count() const { return items_.size(); }
  const std::string& Item(size_t i) const { return items_[i]; }
  const std::vector<std::string>& Items() const { return items_; }
  // Returns the index the item was put at.
  size_t Add(std::string item);
  void Delete(size_t i);
  void Clear();
  bool Selected(size_t i) const { return selected_[i]; }
  void SetSelected(size_t i, bool selected) { selected_[i] = selected; }
  std::vector<size_t> SelectedIndexes() const;

  ControlEvent OnDblClick;

 private:
  std::vector<std::string> items_;
  std::vector<bool> selected_;
};

// The alphabetical order of a sorted list box: letters compare without
// regard to case, then bytes decide.
bool ListOrderBefore(std::string_view a, std::string_view b);

// An edit with up and down arrows for an integer in a range.
class SpinEdit final : public Control {
 public:
  SpinEdit(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height);

  std::string Text = "0";
  const int32_t MinValue = 0;
  const int32_t MaxValue = 255;
  const int32_t Increment = 8;
  // The most characters typing can put into the edit.
  const size_t MaxLength = 3;

  // The integer of the text, 0 when the text is not a number.
  int32_t Value() const;
  // The text of value limited to the range.
  void SetValue(int32_t value);
  // The text limited to the range, as when the edit loses the focus; true
  // when the text changed.
  bool CheckValue();

  ControlEvent OnChange;
};

// A horizontal scroll bar used as a slider.
class ScrollBar final : public Control {
 public:
  ScrollBar(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height);

  const int32_t Min = 1;
  const int32_t Max = 128;
  const int32_t SmallChange = 8;
  const int32_t LargeChange = 16;
  int32_t Position() const { return position_; }
  // Limits value to the range; a position that differs from the current one
  // is a change and raises OnChange.
  void SetPosition(int32_t value);

  ControlEvent OnChange;

 private:
  int32_t position_ = 1;
};

// A box with a single border, filled with its colour (the swatches and the
// mixed-colour box).
class ColourBox final : public Control {
 public:
  ColourBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height,
            Rgb colour);
  Rgb Colour;
};

// A box the dialog paints itself (the palette preview).
class PaintBox final : public Control {
 public:
  PaintBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height);
  ControlEvent OnPaint;
};

}  // namespace selv
