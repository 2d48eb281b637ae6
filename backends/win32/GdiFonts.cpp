#include "backends/win32/GdiFonts.h"

#include <algorithm>
#include <cstring>

namespace selv::win32 {

namespace {

constexpr int kDefaultPixelsPerInch = 96;
constexpr LONG kMaxHeight = 1000;

// The face the font is made with. MS Sans Serif is a face of a few fixed
// pictures (13, 16 and 20 pixels under Wine, up to 24 on Windows); one of
// the dialog's own pixel sizes grown with a resolution above 96 pixels an
// inch lies past them, where the system draws the largest picture's small
// letters at the larger size's advances, far apart. Tahoma, the system
// dialogs' face on every system since, draws it at its size.
std::string FaceToMake(const std::string& face, const ControlFont& font, int pixelsPerInch) {
  if (face == "MS Sans Serif" && font.PixelHeight > 0 && pixelsPerInch != kDefaultPixelsPerInch)
    return "Tahoma";
  return face;
}

}  // namespace

LONG FontRecordHeight(const ControlFont& font, int pixelsPerInch) {
  // A negative height asks for that character height (the cell without its
  // internal leading).
  LONG height = font.PixelHeight > 0 ? MulDiv(font.PixelHeight, pixelsPerInch, kDefaultPixelsPerInch)
                                     : MulDiv(font.Points, pixelsPerInch, 72);
  if (height < 1) height = 1;
  if (height > kMaxHeight) height = kMaxHeight;
  return -height;
}

int FontCache::PixelsPerInch() {
  if (pixelsPerInch_ == 0) {
    HDC screen = GetDC(nullptr);
    pixelsPerInch_ = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDefaultPixelsPerInch;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (pixelsPerInch_ <= 0) pixelsPerInch_ = kDefaultPixelsPerInch;
  }
  return pixelsPerInch_;
}

HFONT FontCache::Get(const ControlFont& font) {
  // The record holds at most LF_FACESIZE - 1 bytes of the name.
  const std::string face = font.Face.substr(0, std::min(font.Face.find('\0'), size_t{LF_FACESIZE - 1}));
  const LONG height = FontRecordHeight(font, PixelsPerInch());
  for (const Entry& e : entries_)
    if (e.face == face && e.height == height && e.underline == font.Underline) return e.font;
  LOGFONTA record{};
  record.lfHeight = height;
  record.lfWeight = FW_NORMAL;
  record.lfUnderline = font.Underline ? TRUE : FALSE;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfOutPrecision = OUT_DEFAULT_PRECIS;
  record.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  record.lfQuality = DEFAULT_QUALITY;
  record.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::string madeFace = FaceToMake(face, font, PixelsPerInch());
  std::memcpy(record.lfFaceName, madeFace.data(), std::min(madeFace.size(), size_t{LF_FACESIZE - 1}));
  HFONT made = CreateFontIndirectA(&record);
  if (made != nullptr) entries_.push_back(Entry{face, height, font.Underline, made});
  return made;
}

std::string FontCache::FaceAskedFor(HFONT font) const {
  for (const Entry& e : entries_)
    if (e.font == font) return e.face;
  return {};
}

void FontCache::Clear() {
  for (const Entry& e : entries_) DeleteObject(e.font);
  entries_.clear();
}

}  // namespace selv::win32
