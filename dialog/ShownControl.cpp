/*
 * Keeps a copy of the values a real control last displayed and compares the model with it, so that
 * an adapter applies only what differs. ChangesFrom compares and records nothing; Shown copies the
 * model's values, so it belongs after they have been applied. ShowsSelection and ShowsText write
 * the same stored values from the user's side, before the model has caught up.
 */
#include "dialog/ShownControl.h"

#include <utility>

#include "dialog/GlowButton.h"

namespace selv {
namespace {

std::vector<bool> SelectionOf(const ListBox& list) {
  std::vector<bool> selection(list.Count());
  for (size_t i = 0; i < list.Count(); ++i) selection[i] = list.Selected(i);
  return selection;
}

}  // namespace

bool SameFace(const ControlFont& a, const ControlFont& b) {
  return a.Face == b.Face && a.Points == b.Points && a.PixelHeight == b.PixelHeight &&
         a.Underline == b.Underline;
}

ShownControl::Changes ShownControl::ChangesFrom(const Control& model) const {
  Changes changes;
  // A new Changes has all its flags true, so this early return tells a control never shown to
  // apply everything.
  if (!shown_) return changes;
  changes.first = false;
  changes.face = !SameFace(font_, model.Font);
  changes.inkColour = !(font_.Colour == model.Font.Colour);
  changes.caption = caption_ != model.Caption;
  // Cleared first, so that the switch sets just the flags of the model's own kind; kinds without a
  // case leave them false.
  changes.repaint = false;
  changes.colour = false;
  changes.items = false;
  changes.selection = false;
  changes.itemIndex = false;
  changes.text = false;
  switch (model.Kind) {
    case ControlKind::GlowButton:
      // Several requests since the last showing still come out as one repaint, as the counts are
      // only compared.
      changes.repaint = static_cast<const GlowButton&>(model).RepaintCount() != repaints_;
      break;
    case ControlKind::ColourBox:
      changes.colour = !(static_cast<const ColourBox&>(model).Colour == colour_);
      break;
    case ControlKind::ListBox: {
      const auto& list = static_cast<const ListBox&>(model);
      changes.items = list.Items() != items_;
      // New items force the selection to be applied again, even if its flags happen to match those
      // recorded for the old items.
      changes.selection = changes.items || SelectionOf(list) != selection_;
      changes.itemIndex = list.ItemIndex != itemIndex_;
      break;
    }
    case ControlKind::SpinEdit:
      changes.text = static_cast<const SpinEdit&>(model).Text != text_;
      break;
    default:
      break;
  }
  return changes;
}

void ShownControl::Shown(const Control& model) {
  shown_ = true;
  font_ = model.Font;
  caption_ = model.Caption;
  switch (model.Kind) {
    case ControlKind::GlowButton:
      repaints_ = static_cast<const GlowButton&>(model).RepaintCount();
      break;
    case ControlKind::ColourBox:
      colour_ = static_cast<const ColourBox&>(model).Colour;
      break;
    case ControlKind::ListBox: {
      const auto& list = static_cast<const ListBox&>(model);
      items_ = list.Items();
      selection_ = SelectionOf(list);
      itemIndex_ = list.ItemIndex;
      break;
    }
    case ControlKind::SpinEdit:
      text_ = static_cast<const SpinEdit&>(model).Text;
      break;
    default:
      break;
  }
}

void ShownControl::ShowsSelection(const ListBox& list, std::vector<bool> selection, int32_t itemIndex) {
  // Flags made among other items would mark the wrong rows. Dropping them loses nothing while the
  // items differ, as ChangesFrom then reports the selection as changed.
  if (!shown_ || list.Items() != items_) return;
  selection_ = std::move(selection);
  itemIndex_ = itemIndex;
}

void ShownControl::ShowsText(std::string text) { text_ = std::move(text); }

}  // namespace selv
