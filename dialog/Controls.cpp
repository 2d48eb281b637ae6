/*
 * Gives the dialog's control records their behaviour: kind names, visibility, list contents,
 * number texts and the slider position. A list box keeps its texts, selection flags and current
 * index in step, so adding, deleting and clearing update them together. A spin edit stores nothing
 * but its text; its number is parsed on demand and written back limited to the range. Of the
 * changes made here, only a new slider position raises an event, so callers of the others must
 * react themselves.
 */
#include "dialog/Controls.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace selv {

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return "label";
    case ControlKind::Panel:
      return "panel";
    case ControlKind::PushButton:
      return "button";
    case ControlKind::GlowButton:
      return "glowbutton";
    case ControlKind::ListBox:
      return "listbox";
    case ControlKind::SpinEdit:
      return "spinedit";
    case ControlKind::ScrollBar:
      return "scrollbar";
    case ControlKind::ColourBox:
      return "colourbox";
    case ControlKind::PaintBox:
      return "paintbox";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, a compiler can
  // warn about a kind added without a word.
  return "?";
}

Control::Control(ControlKind kind, std::string name, Control* parent, int32_t left, int32_t top,
                 int32_t width, int32_t height)
    : Kind(kind), Name(std::move(name)), Parent(parent), Left(left), Top(top), Width(width), Height(height) {}

// Walks up the parents, so hiding a panel hides all that lies on it while each child keeps its own
// Visible flag.
bool Control::Showing() const { return Visible && (Parent == nullptr || Parent->Showing()); }

// Depends on the kind alone: a hidden list box still answers true. Glow buttons fall under the
// default and take no focus.
bool Control::Focusable() const {
  switch (Kind) {
    case ControlKind::PushButton:
    case ControlKind::ListBox:
    case ControlKind::SpinEdit:
    case ControlKind::ScrollBar:
      return true;
    default:
      return false;
  }
}

Label::Label(std::string name, Control* parent, int32_t left, int32_t top, std::string caption,
             ControlFont font)
    : Control(ControlKind::Label, std::move(name), parent, left, top, 0, 0) {
  Caption = std::move(caption);
  Font = std::move(font);
}

Panel::Panel(std::string name, int32_t left, int32_t top, int32_t width, int32_t height)
    : Control(ControlKind::Panel, std::move(name), nullptr, left, top, width, height) {}

Button::Button(std::string name, int32_t left, int32_t top, int32_t width, int32_t height,
               std::string caption)
    : Control(ControlKind::PushButton, std::move(name), nullptr, left, top, width, height) {
  Caption = std::move(caption);
}

ListBox::ListBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height,
                 bool sorted)
    : Control(ControlKind::ListBox, std::move(name), parent, left, top, width, height), Sorted(sorted) {}

// The first difference in lower case decides, then the shorter text, then the raw bytes: "Arial"
// comes before "Arial Black" by length, and "Arial" before "arial" by its bytes. Only identical
// texts tie, which gives the sorting and searching algorithms the consistent order they need.
bool ListOrderBefore(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters because tolower is undefined for negative values, which a signed char gives
    // for bytes from 0x80 up.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

size_t ListBox::Add(std::string item) {
  size_t at = items_.size();
  if (Sorted) {
    // After every item that does not come after it: equal names stay in the
    // order they were added.
    at = static_cast<size_t>(
        std::upper_bound(items_.begin(), items_.end(), item,
                         [](const std::string& a, const std::string& b) { return ListOrderBefore(a, b); }) -
        items_.begin());
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  // The flag goes in at the same index as its text; a new item starts unselected.
  selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), false);
  // Keeps the same item current: with 2 current, inserting at 1 makes it 3, while inserting at 3
  // leaves it. An index of -1 is below every position and stays.
  if (ItemIndex >= static_cast<int32_t>(at)) ++ItemIndex;
  return at;
}

// An index past the end is ignored. Deleting the current item leaves none current; deleting an
// earlier one moves the index down, so 4 becomes 3 after item 1 goes.
void ListBox::Delete(size_t i) {
  if (i >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(i));
  if (ItemIndex == static_cast<int32_t>(i)) {
    ItemIndex = -1;
  } else if (ItemIndex > static_cast<int32_t>(i)) {
    --ItemIndex;
  }
}

void ListBox::Clear() {
  items_.clear();
  selected_.clear();
  ItemIndex = -1;
}

std::vector<size_t> ListBox::SelectedIndexes() const {
  std::vector<size_t> indexes;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) indexes.push_back(i);
  return indexes;
}

SpinEdit::SpinEdit(std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
                   int32_t height)
    : Control(ControlKind::SpinEdit, std::move(name), parent, left, top, width, height) {}

int32_t SpinEdit::Value() const {
  // Leading blanks and a plus sign are allowed before the number.
  std::string_view t = Text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int32_t value = 0;
  // from_chars skips no blanks and accepts no plus sign, which is why both are stripped first. It
  // does accept a minus.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole rest must be a number that fits: "12a" gives 0, and so does a number too large for
  // 32 bits. "300" is returned as 300, since the range is applied only in SetValue.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return 0;
  return value;
}

void SpinEdit::SetValue(int32_t value) { Text = std::to_string(std::clamp(value, MinValue, MaxValue)); }

// Also normalises the spelling: "300" becomes "255", "007" becomes "7" and "abc" becomes "0", all
// reported as changes. OnChange is not raised.
bool SpinEdit::CheckValue() {
  const std::string before = Text;
  SetValue(Value());
  return Text != before;
}

ScrollBar::ScrollBar(std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
                     int32_t height)
    : Control(ControlKind::ScrollBar, std::move(name), parent, left, top, width, height) {}

void ScrollBar::SetPosition(int32_t value) {
  const int32_t limited = std::clamp(value, Min, Max);
  // Compares after limiting, so asking for 200 while at 128 raises nothing. The new position is
  // stored before the event, so a handler reads it and may set the same value again without
  // recursing.
  if (limited == position_) return;
  position_ = limited;
  if (OnChange) OnChange(*this);
}

ColourBox::ColourBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
                     int32_t height, Rgb colour)
    : Control(ControlKind::ColourBox, std::move(name), parent, left, top, width, height), Colour(colour) {}

PaintBox::PaintBox(std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
                   int32_t height)
    : Control(ControlKind::PaintBox, std::move(name), parent, left, top, width, height) {}

}  // namespace selv
