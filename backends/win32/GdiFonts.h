// The fonts of the dialog's controls as GDI fonts: one font object per
// distinct face, size and style, kept until the cache is cleared.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dialog/Controls.h"

namespace selv::win32 {

// The font record's height for a control font: points are turned into
// pixels at the screen's pixels per inch; a pixel height is one of the
// dialog's own pixels, which are the screen's at 96 pixels per inch and grow
// with the resolution as the dialog's layout does.
LONG FontRecordHeight(const ControlFont& font, int pixelsPerInch);

class FontCache {
 public:
  FontCache() = default;
  ~FontCache() { Clear(); }
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font for a control font (the colour plays no part); null when the
  // system cannot make one.
  HFONT Get(const ControlFont& font);
  // The face the control font named for a font of the cache ("" for
  // another font): the one a dump reports, also where another face draws
  // it at this resolution.
  std::string FaceAskedFor(HFONT font) const;
  // Frees every font; none may still be selected into a window or context.
  void Clear();
  // The screen's resolution that the fonts' point sizes are made for.
  int PixelsPerInch();

 private:
  struct Entry {
    std::string face;
    LONG height;
    bool underline;
    HFONT font;
  };

  std::vector<Entry> entries_;
  int pixelsPerInch_ = 0;
};

}  // namespace selv::win32
