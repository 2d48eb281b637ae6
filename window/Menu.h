// The popup menu as a model: items with captions, check marks, radio groups
// and enabled states. The platform shows it as a real menu and routes the
// choice back to the item's handler.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selv {

class PluginWindow;
class MenuItem;

using MenuHandler = void (PluginWindow::*)(MenuItem& sender);

enum class MenuKind { Submenu, Radio, Check, Command, Separator };

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, MenuKind kind, MenuHandler onClick = nullptr)
      : Name(std::move(name)), Caption(std::move(caption)), Kind(kind), OnClick(onClick) {}

  std::string Name;
  std::string Caption;
  MenuKind Kind;
  MenuHandler OnClick;
  std::string Hint;
  std::string ShortCutText;
  bool Enabled = true;
  // Entries made at run time (skins, fonts) are told apart by this number.
  int32_t Number = -1;

  bool Checked() const { return checked_; }
  // A radio item's check mark clears the others of its group: every radio
  // item under the same parent.
  void SetChecked(bool checked);

  MenuItem* Parent() const { return parent_; }
  size_t Count() const { return items_.size(); }
  MenuItem& Item(size_t i) const { return *items_[i]; }
  MenuItem* Add(std::unique_ptr<MenuItem> item);
  MenuItem* Insert(size_t position, std::unique_ptr<MenuItem> item);
  void Delete(size_t i);
  void Clear() { items_.clear(); }
  // The item with this component name in this subtree, or null.
  MenuItem* Find(std::string_view name);

 private:
  bool checked_ = false;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// The item paired with value, or null when no pair has it: the item that
// stands for a setting's value, or the next choice of a cycle.
MenuItem* ItemForValue(int32_t value, std::initializer_list<std::pair<int32_t, MenuItem*>> items);

}  // namespace selv
