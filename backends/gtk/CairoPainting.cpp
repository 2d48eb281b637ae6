#include "backends/gtk/CairoPainting.h"

#include <algorithm>
#include <cstddef>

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

PangoFontDescription* DescriptionOf(const ControlFont& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.Face.c_str());
  if (font.PixelHeight > 0) {
    pango_font_description_set_absolute_size(d, font.PixelHeight * PANGO_SCALE);
  } else {
    pango_font_description_set_size(d, std::max(font.Points, 1) * PANGO_SCALE);
  }
  return d;
}

std::string DrawingFamilies(const std::string& face) {
  return face == "MS Sans Serif" ? face + ",Liberation Sans,Arimo,Arial" : face;
}

// The preview's 8-bit picture through its colour table, one pixel a pixel.
void PaintPicture(cairo_t* cr, const Picture8& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const PaletteEntry* table = picture.ColourTable();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = picture.Row(y);
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int32_t x = 0; x < w; ++x) {
      const PaletteEntry& e = table[row[x]];
      out[x] = (static_cast<uint32_t>(e.red) << 16) | (static_cast<uint32_t>(e.green) << 8) | e.blue;
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(s);
}

}  // namespace selv::gtk
