/*
 * Paints in the button's units onto an off-screen bitmap in device pixels, which reaches the
 * target only when CopyToButton runs. Positions are scaled up on the way in and text sizes scaled
 * back on the way out, so the painter works in one set of units throughout. If the context or
 * bitmap cannot be made, the context stays null and drawing does nothing.
 */
#include "backends/win32/GdiGlowCanvas.h"

#include <algorithm>
#include <string>

namespace selv::win32 {

namespace {

// Texts are measured and drawn up to this many bytes.
constexpr size_t kMaxTextBytes = 4096;

int SystemIndex(SystemColour colour) {
  switch (colour) {
    case SystemColour::ButtonFace:
      return COLOR_BTNFACE;
    case SystemColour::ButtonHighlight:
      return COLOR_BTNHIGHLIGHT;
    case SystemColour::ButtonShadow:
      return COLOR_BTNSHADOW;
    case SystemColour::WindowText:
      return COLOR_WINDOWTEXT;
  }
  return COLOR_WINDOWTEXT;
}

// From model 75 to device 113, 10 becomes 15 in proportion, while 74 and 75 become 112 and 113,
// exactly the last pixel and the edge after it. Zero and negative positions stay unscaled.
int32_t Mapped(int32_t c, int32_t model, int32_t device) {
  if (model == device) return c;
  if (c >= model - 1) return device - model + c;
  return c <= 0 ? c : MulDiv(c, device, model);
}

int Length(std::string_view text) { return static_cast<int>(std::min(text.size(), kMaxTextBytes)); }
// The system's text functions get a valid pointer also for no text.
const char* Bytes(std::string_view text) { return text.empty() ? "" : text.data(); }

}  // namespace

COLORREF ColourRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

COLORREF ColourRef(CanvasColour colour) {
  return colour.isSystem ? GetSysColor(SystemIndex(colour.system)) : ColourRef(colour.rgb);
}

// Sizes are raised to at least 1 because they serve as divisors when positions and text extents
// are scaled.
GdiGlowCanvas::GdiGlowCanvas(HDC target, int32_t width, int32_t height, int32_t modelWidth,
                             int32_t modelHeight, FontCache& fonts)
    : target_(target),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      modelWidth_(std::max(modelWidth, 1)),
      modelHeight_(std::max(modelHeight, 1)),
      fonts_(fonts) {
  dc_ = CreateCompatibleDC(target_);
  if (dc_ == nullptr) return;
  // Made to match the target, not the new memory context, which starts with a monochrome bitmap
  // and would give a monochrome picture.
  bitmap_ = CreateCompatibleBitmap(target_, width_, height_);
  if (bitmap_ == nullptr) {
    DeleteDC(dc_);
    dc_ = nullptr;
    return;
  }
  originalBitmap_ = SelectObject(dc_, bitmap_);
  originalFont_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

GdiGlowCanvas::~GdiGlowCanvas() {
  if (dc_ == nullptr) return;
  // The font belongs to the cache, which deletes it later, so it is only deselected here. The
  // bitmap is the canvas's own and must be deselected before it can be deleted.
  SelectObject(dc_, originalFont_);
  SelectObject(dc_, originalBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

int32_t GdiGlowCanvas::X(int32_t x) const { return Mapped(x, modelWidth_, width_); }
int32_t GdiGlowCanvas::Y(int32_t y) const { return Mapped(y, modelHeight_, height_); }

void GdiGlowCanvas::SetFont(const ControlFont& font) {
  if (dc_ == nullptr) return;
  // When the cache has no font to give, the one already selected stays in use, but the text colour
  // still changes.
  if (HFONT f = fonts_.Get(font)) SelectObject(dc_, f);
  SetTextColor(dc_, ColourRef(font.Colour));
}

void GdiGlowCanvas::SetTextColour(CanvasColour colour) {
  if (dc_ != nullptr) SetTextColor(dc_, ColourRef(colour));
}

void GdiGlowCanvas::FillRect(const Rect& r, CanvasColour colour) {
  if (dc_ == nullptr) return;
  // The right and bottom edges are not filled, so a rectangle ending at the model's width fills up
  // to the picture's last column.
  const RECT area{X(r.left), Y(r.top), X(r.right), Y(r.bottom)};
  if (colour.isSystem) {
    // The system's own brush for its colour: not to be freed.
    ::FillRect(dc_, &area, GetSysColorBrush(SystemIndex(colour.system)));
    return;
  }
  HBRUSH brush = CreateSolidBrush(ColourRef(colour));
  if (brush == nullptr) return;
  ::FillRect(dc_, &area, brush);
  DeleteObject(brush);
}

void GdiGlowCanvas::Line(Point from, Point to, CanvasColour colour) {
  if (dc_ == nullptr) return;
  HPEN pen = CreatePen(PS_SOLID, 1, ColourRef(colour));
  if (pen == nullptr) return;
  HGDIOBJ before = SelectObject(dc_, pen);
  // The system's lines leave out their end point, as the canvas's do.
  MoveToEx(dc_, X(from.x), Y(from.y), nullptr);
  LineTo(dc_, X(to.x), Y(to.y));
  // The pen has to leave the context before it is deleted.
  SelectObject(dc_, before);
  DeleteObject(pen);
}

// Scales back from pixels: with model 75 and device 113, a text 45 pixels wide is reported as 30.
// Without a context, or when measuring fails, the size is zero.
Size GdiGlowCanvas::TextExtent(std::string_view text) {
  SIZE extent{};
  if (dc_ != nullptr) GetTextExtentPoint32A(dc_, Bytes(text), Length(text), &extent);
  // In the button's units.
  return Size{MulDiv(extent.cx, modelWidth_, width_), MulDiv(extent.cy, modelHeight_, height_)};
}

void GdiGlowCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (dc_ != nullptr) TextOutA(dc_, X(x), Y(y), Bytes(text), Length(text));
}

void GdiGlowCanvas::CopyToButton() {
  // Copied one to one, since the picture already has the target's pixel size.
  if (dc_ != nullptr) BitBlt(target_, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
}

}  // namespace selv::win32
