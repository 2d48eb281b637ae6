// The glow button: a borderless, text-only button that shows its caption
// plainly and, while the pointer is over it, framed by two copies in its
// glow colour. It has no keyboard focus; a click needs a press and a
// release of the left button while the pointer is over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/Controls.h"

namespace selv {

// Colours of the system's own drawing scheme.
enum class SystemColour : uint8_t { ButtonFace, ButtonHighlight, ButtonShadow, WindowText };

// A colour of the button's drawing: fixed, or one of the system's.
struct CanvasColour {
  bool isSystem = false;
  SystemColour system = SystemColour::WindowText;
  Rgb rgb;
  static CanvasColour Of(Rgb c) { return CanvasColour{false, SystemColour::WindowText, c}; }
  static CanvasColour Of(SystemColour s) { return CanvasColour{true, s, Rgb{}}; }
  friend bool operator==(const CanvasColour&, const CanvasColour&) = default;
};

// The off-screen picture a button paints into, the button's width and
// height, copied to the button when complete.
class GlowCanvas {
 public:
  virtual ~GlowCanvas() = default;
  // Face name, size, style and colour of the font.
  virtual void SetFont(const ControlFont& font) = 0;
  virtual void SetTextColour(CanvasColour colour) = 0;
  virtual void FillRect(const Rect& r, CanvasColour colour) = 0;
  // A one-pixel line from one point to the other, the end point excluded.
  virtual void Line(Point from, Point to, CanvasColour colour) = 0;
  // Width and height of the text in the current font.
  virtual Size TextExtent(std::string_view text) = 0;
  // Text with a transparent background, its cell's top-left corner at
  // (x, y), not clipped.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  // Copies the finished picture to the button at (0, 0).
  virtual void CopyToButton() = 0;
};

// The text that shows in a rectangle `width` wide: all of it when it fits,
// else as much of its start as fits followed by "...".
std::string EllipsisFit(std::string_view text, int32_t width, GlowCanvas& canvas);

class GlowButton final : public Control {
 public:
  GlowButton(std::string name, Control* parent, int32_t left, int32_t top, int32_t width, int32_t height,
             std::string caption, ControlFont font);

  Rgb GlowColor() const { return glowColor_; }
  // A different colour is stored and repaints the button; the same does
  // nothing.
  void SetGlowColor(Rgb colour);

  bool Hovered() const { return hover_; }
  bool Pressed() const { return pressed_; }
  // A flat button frames itself while hovered; the dialog's buttons are not.
  bool Flat = false;

  // The pointer entered or left the button.
  void MouseEnter();
  void MouseLeave();
  void MouseDown(MouseButton button);
  void MouseUp(MouseButton button);

  // Draws the button as it stands.
  void Paint(GlowCanvas& canvas) const;

  // Counts the repaints asked for, so the platform knows to redraw.
  uint32_t RepaintCount() const { return repaints_; }

  ControlEvent OnEnter;
  ControlEvent OnExit;

 private:
  void Repaint() { ++repaints_; }
  // Draws the caption in the rectangle, ended with an ellipsis when too wide.
  void DrawCaption(GlowCanvas& canvas, const Rect& r) const;

  Rgb glowColor_{255, 255, 255};
  bool hover_ = false;
  bool pressed_ = false;
  uint32_t repaints_ = 0;
};

}  // namespace selv
