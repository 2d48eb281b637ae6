// What a real control (a Win32 window, a GTK widget) last showed of its
// control in the model. After each event an adapter asks what the model has
// changed since, applies just that to its control, and records it as shown;
// a control that has never been shown has everything to apply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/Controls.h"

namespace selv {

// The font's face as the system chooses it: a change of colour alone keeps
// the face.
bool SameFace(const ControlFont& a, const ControlFont& b);

class ShownControl {
 public:
  struct Changes {
    bool first = true;      // never shown: everything below is set
    bool face = true;       // face, size or underline
    bool inkColour = true;  // the font's colour
    bool caption = true;
    bool repaint = true;    // a glow button asked to be drawn again
    bool colour = true;     // a colour box's colour
    bool items = true;      // a list's items
    bool selection = true;  // a list's selected items
    bool itemIndex = true;  // a list's current item
    bool text = true;       // a spin edit's text
  };

  Changes ChangesFrom(const Control& model) const;
  // Records everything the model holds now as shown.
  void Shown(const Control& model);

  // The user changed the real control, which shows its new state already:
  // recorded so that it is not applied again while the model follows.
  // A selection counts only for the items it was made among.
  void ShowsSelection(const ListBox& list, std::vector<bool> selection, int32_t itemIndex);
  void ShowsText(std::string text);

  // A colour box's colour as shown.
  const Rgb& Colour() const { return colour_; }

 private:
  bool shown_ = false;
  ControlFont font_;
  std::string caption_;
  uint32_t repaints_ = 0;
  Rgb colour_;
  std::vector<std::string> items_;
  std::vector<bool> selection_;
  int32_t itemIndex_ = -1;
  std::string text_;
};

}  // namespace selv
