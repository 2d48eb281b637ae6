/*
 * Follows the pointer over a text button and draws the result. The mouse methods change the hover
 * and pressed flags, raise the events and ask for a repaint, which only raises a counter. Paint
 * later draws the whole button from those flags onto a canvas its caller supplies.
 */
#include "dialog/GlowButton.h"

namespace selv {

std::string EllipsisFit(std::string_view text, int32_t width, GlowCanvas& canvas) {
  if (canvas.TextExtent(text).width <= width) return std::string(text);
  // The longest start that fits together with the ellipsis.
  std::string fitted;
  for (size_t n = text.size(); n-- > 0;) {
    fitted = std::string(text.substr(0, n)) + "...";
    if (canvas.TextExtent(fitted).width <= width) return fitted;
  }
  // Reached when even the bare ellipsis is too wide; it is returned all the same and may overrun
  // the width.
  return "...";
}

GlowButton::GlowButton(std::string name, Control* parent, int32_t left, int32_t top, int32_t width,
                       int32_t height, std::string caption, ControlFont font)
    : Control(ControlKind::GlowButton, std::move(name), parent, left, top, width, height) {
  Caption = std::move(caption);
  Font = std::move(font);
}

void GlowButton::SetGlowColor(Rgb colour) {
  if (colour == glowColor_) return;
  glowColor_ = colour;
  Repaint();
}

void GlowButton::MouseEnter() {
  hover_ = true;
  if (OnEnter) OnEnter(*this);
  Repaint();
}

void GlowButton::MouseLeave() {
  // pressed_ is left as it is, so dragging off the button and back before releasing still clicks.
  hover_ = false;
  if (OnExit) OnExit(*this);
  Repaint();
}

void GlowButton::MouseDown(MouseButton) {
  if (!hover_) return;
  pressed_ = true;
  Repaint();
}

void GlowButton::MouseUp(MouseButton button) {
  // Decided before the flag is cleared. Any button can press, but only a left release clicks. The
  // handler already sees the button released, and must not destroy it, since Repaint follows.
  const bool click = hover_ && pressed_ && button == MouseButton::Left;
  pressed_ = false;
  if (click && OnClick) OnClick(*this);
  Repaint();
}

void GlowButton::DrawCaption(GlowCanvas& canvas, const Rect& r) const {
  canvas.TextOut(r.left, r.top, EllipsisFit(Caption, r.Width(), canvas));
}

void GlowButton::Paint(GlowCanvas& canvas) const {
  // Must precede the measuring below, which uses the current font.
  canvas.SetFont(Font);
  canvas.SetTextColour(CanvasColour::Of(Font.Colour));
  Rect r{0, 0, Width, Height};
  const int32_t h = Height;
  canvas.FillRect(r, CanvasColour::Of(SystemColour::ButtonFace));

  if (hover_ && Flat) {
    const CanvasColour light = CanvasColour::Of(SystemColour::ButtonHighlight);
    const CanvasColour dark = CanvasColour::Of(SystemColour::ButtonShadow);
    const CanvasColour first = pressed_ ? dark : light;
    const CanvasColour second = pressed_ ? light : dark;
    // Each line leaves out its end point, which the next one draws as its start. Swapping the two
    // colours makes a pressed button look sunken.
    canvas.Line({r.left, r.bottom}, {r.left, r.top}, first);
    canvas.Line({r.left, r.top}, {r.right - 1, r.top}, first);
    canvas.Line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, second);
    canvas.Line({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, second);
  }

  // The caption starts 2 pixels in, after a glyph (none here) and 2 more.
  constexpr int32_t kGlyphWidth = 0;
  constexpr int32_t kGlyphHeight = 0;
  r.left += 2;
  r.top = (h + 2) / 2 - kGlyphHeight / 2;
  r.left += kGlyphWidth + 2;
  // Measures a fixed letter, so the height does not vary with the caption: height 20 and text
  // height 13 give 11 - 6 = 5.
  r.top = (h + 2) / 2 - canvas.TextExtent("X").height / 2;

  if (hover_) {
    canvas.SetTextColour(CanvasColour::Of(glowColor_));
    if (pressed_) {
      r.left += 1;
      r.top += 1;
    }
    // The glow copies sit one pixel up-left and down-right, under the caption drawn last. All
    // three rectangles are equally wide, so a long caption is cut at the same letter in each.
    DrawCaption(canvas, Rect{r.left - 1, r.top - 1, r.right - 2, r.bottom});
    DrawCaption(canvas, Rect{r.left + 1, r.top + 1, r.right, r.bottom});
    canvas.SetTextColour(CanvasColour::Of(SystemColour::WindowText));
  }
  DrawCaption(canvas, Rect{r.left, r.top, r.right - 1, r.bottom});
  canvas.CopyToButton();
}

}  // namespace selv
