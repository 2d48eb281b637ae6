/*
 * Turns the core's colours, fonts and 8-bit pictures into cairo and Pango terms. A picture goes
 * through its colour table into a temporary 32-bit surface, which is then painted in one step. No
 * state is kept between calls.
 */
#include "backends/gtk/CairoPainting.h"

#include <algorithm>
#include <cstddef>

#include "platform/PixelExpand.h"

namespace selv::gtk {

// The system's drawing colours as the dialog's face shows them.
Rgb SystemRgb(SystemColour c) {
  switch (c) {
    case SystemColour::ButtonFace:
      return Rgb{240, 240, 240};
    case SystemColour::ButtonHighlight:
      return Rgb{255, 255, 255};
    case SystemColour::ButtonShadow:
      return Rgb{160, 160, 160};
    case SystemColour::WindowText:
      return Rgb{0, 0, 0};
  }
  return Rgb{};
}

void SetSource(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// The caller owns the result and releases it with pango_font_description_free. A pixel height
// above 0 wins over the point size.
PangoFontDescription* DescriptionOf(const ControlFont& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.Face.c_str());
  if (font.PixelHeight > 0) {
    pango_font_description_set_absolute_size(d, font.PixelHeight * PANGO_SCALE);
  } else {
    // A size of 0 or less becomes 1 point.
    pango_font_description_set_size(d, std::max(font.Points, 1) * PANGO_SCALE);
  }
  return d;
}

std::string DrawingFamilies(const std::string& face) {
  return face == "MS Sans Serif" ? face + ",Liberation Sans,Arimo,Arial" : face;
}

// The preview's 8-bit picture through its colour table, expanded as the
// display window's frames are.
void PaintPicture(cairo_t* cr, const Picture8& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  // Cairo's stride is in bytes, so it is divided by 4 to count pixels: 1100 bytes make 275.
  ExpandPicture(picture, colours, 1, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                static_cast<size_t>(cairo_image_surface_get_stride(s)) / sizeof(uint32_t));
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  // The context keeps its own reference while the surface is its source.
  cairo_surface_destroy(s);
}

}  // namespace selv::gtk
