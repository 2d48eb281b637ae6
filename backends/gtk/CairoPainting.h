// Drawing the dialog's model with cairo: the glow buttons' canvas and the
// 8-bit pictures through their colour tables.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/GlowButton.h"
#include "platform/Platform.h"

namespace selv::gtk {

// The system's drawing colours as the dialog's face shows them.
Rgb SystemRgb(SystemColour c);
void SetSource(cairo_t* cr, Rgb c);
// The font's face and size (points, or a character height in pixels).
PangoFontDescription* DescriptionOf(const ControlFont& font);

// The faces to draw a face in: the face itself, and for the Windows dialog
// face a desktop lacks ("MS Sans Serif") the faces of Arial's metrics after
// it, which fit its captions where the desktop's default face is too wide.
std::string DrawingFamilies(const std::string& face);

// The glow button's off-screen picture: a cairo image the button's size,
// painted onto the widget when complete.
class CairoGlowCanvas final : public GlowCanvas {
 public:
  CairoGlowCanvas(cairo_t* target, int32_t width, int32_t height)
      : target_(target), surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
  }
  ~CairoGlowCanvas() override {
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoGlowCanvas(const CairoGlowCanvas&) = delete;
  CairoGlowCanvas& operator=(const CairoGlowCanvas&) = delete;

  void SetFont(const ControlFont& font) override {
    PangoFontDescription* d = DescriptionOf(font);
    pango_font_description_set_family(d, DrawingFamilies(font.Face).c_str());
    pango_layout_set_font_description(layout_, d);
    pango_font_description_free(d);
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
  }
  void SetTextColour(CanvasColour colour) override { text_ = Resolve(colour); }
  void FillRect(const Rect& r, CanvasColour colour) override {
    SetSource(cr_, Resolve(colour));
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr_);
  }
  void Line(Point from, Point to, CanvasColour colour) override {
    SetSource(cr_, Resolve(colour));
    // One pixel wide, the end point left out: a filled run of pixels.
    if (from.y == to.y) {
      const int32_t a = std::min(from.x, to.x), b = std::max(from.x, to.x);
      cairo_rectangle(cr_, from.x <= to.x ? a : a + 1, from.y, b - a, 1);
    } else {
      const int32_t a = std::min(from.y, to.y), b = std::max(from.y, to.y);
      cairo_rectangle(cr_, from.x, from.y <= to.y ? a : a + 1, 1, b - a);
    }
    cairo_fill(cr_);
  }
  Size TextExtent(std::string_view text) override {
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout_, &w, &h);
    return Size{w, h};
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    SetSource(cr_, text_);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_);
  }
  void CopyToButton() override {
    cairo_surface_flush(surface_);
    cairo_set_source_surface(target_, surface_, 0, 0);
    cairo_paint(target_);
  }

 private:
  static Rgb Resolve(CanvasColour c) { return c.isSystem ? SystemRgb(c.system) : c.rgb; }

  cairo_t* target_;
  cairo_surface_t* surface_;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
  Rgb text_{};
};

// The picture through its colour table, one pixel a pixel, at (0, 0).
void PaintPicture(cairo_t* cr, const Picture8& picture);

}  // namespace selv::gtk
