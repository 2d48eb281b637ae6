/*
 * Implements a menu tree in which each item owns its children and holds a plain pointer back to
 * its parent.
 */
#include "window/Menu.h"

namespace selv {

void MenuItem::SetChecked(bool checked) {
  if (checked && Kind == MenuKind::Radio && parent_ != nullptr) {
    // Marks are cleared directly, so no handler runs for the siblings that lose theirs.
    for (const auto& sibling : parent_->items_) {
      if (sibling.get() != this && sibling->Kind == MenuKind::Radio) sibling->checked_ = false;
    }
  }
  checked_ = checked;
}

MenuItem* MenuItem::Add(std::unique_ptr<MenuItem> item) { return Insert(items_.size(), std::move(item)); }

MenuItem* MenuItem::Insert(size_t position, std::unique_ptr<MenuItem> item) {
  // A position past the end appends: 9 in a menu of 3 becomes 3.
  if (position > items_.size()) position = items_.size();
  item->parent_ = this;
  MenuItem* raw = item.get();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
  return raw;
}

void MenuItem::Delete(size_t i) {
  if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Searches depth first, the item itself before its children, so the first of two equal names wins.
MenuItem* MenuItem::Find(std::string_view name) {
  if (Name == name) return this;
  for (const auto& child : items_) {
    if (MenuItem* found = child->Find(name)) return found;
  }
  return nullptr;
}

MenuItem* ItemForValue(int32_t value, std::initializer_list<std::pair<int32_t, MenuItem*>> items) {
  for (const auto& [v, item] : items) {
    if (v == value) return item;
  }
  return nullptr;
}

}  // namespace selv
