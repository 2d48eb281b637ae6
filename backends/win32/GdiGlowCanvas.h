// The glow button's off-screen picture as a GDI memory context the size of
// the button, copied to the button's own context when the paint is done.
#pragma once

#include <windows.h>
// windows.h maps TextOut to TextOutA; here it is the canvas's own method.
#undef TextOut

#include "backends/win32/GdiFonts.h"
#include "dialog/GlowButton.h"

namespace selv::win32 {

// A canvas colour as the system draws it: fixed colours as they are, the
// system's own from its current scheme.
COLORREF ColourRef(CanvasColour colour);
COLORREF ColourRef(Rgb colour);

class GdiGlowCanvas final : public GlowCanvas {
 public:
  // target: the button's context; the picture is width x height pixels and
  // stands for modelWidth x modelHeight of the button's own units, in which
  // the button paints (the same at the default resolution; larger at a
  // higher one, where its fonts are larger too).
  GdiGlowCanvas(HDC target, int32_t width, int32_t height, int32_t modelWidth, int32_t modelHeight,
                FontCache& fonts);
  GdiGlowCanvas(HDC target, int32_t width, int32_t height, FontCache& fonts)
      : GdiGlowCanvas(target, width, height, width, height, fonts) {}
  ~GdiGlowCanvas() override;
  GdiGlowCanvas(const GdiGlowCanvas&) = delete;
  GdiGlowCanvas& operator=(const GdiGlowCanvas&) = delete;

  void SetFont(const ControlFont& font) override;
  void SetTextColour(CanvasColour colour) override;
  void FillRect(const Rect& r, CanvasColour colour) override;
  void Line(Point from, Point to, CanvasColour colour) override;
  Size TextExtent(std::string_view text) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void CopyToButton() override;

 private:
  // A point of the button's units in the picture: in proportion, with the
  // last row and column and the edge beyond them on the picture's own, so
  // that frames drawn along the edges stay on them.
  int32_t X(int32_t x) const;
  int32_t Y(int32_t y) const;

  HDC target_;
  int32_t width_;
  int32_t height_;
  int32_t modelWidth_;
  int32_t modelHeight_;
  FontCache& fonts_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ originalBitmap_ = nullptr;
  HGDIOBJ originalFont_ = nullptr;
};

}  // namespace selv::win32
