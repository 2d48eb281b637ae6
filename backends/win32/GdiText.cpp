#include "backends/win32/GdiText.h"

#include <windows.h>
// windows.h maps DrawText to DrawTextA; here it is the picture's own method.
#undef DrawText

#include <algorithm>
#include <cstring>
#include <string>

#include "backends/win32/DibPicture.h"
#include "platform/Utf8.h"

namespace selv::win32 {

namespace {

// Pictures larger than this on a side are cut to it.
constexpr int32_t kMaxSide = 4096;
// Font sizes in points are kept within this range.
constexpr int32_t kMinPoints = 1;
constexpr int32_t kMaxPoints = 400;
// Texts are measured and drawn up to this many bytes.
constexpr size_t kMaxTextBytes = size_t{1} << 20;
// A text drawn whole for scrolling is at most this wide (wider ones are
// drawn where they stand each time).
constexpr int32_t kMaxStripWidth = 16384;
// GDI's coordinates end at plus or minus 2^27.
constexpr int32_t kMinX = -(int32_t{1} << 27);
constexpr const char* kDefaultFace = "Arial";

// The face name as the font record keeps it: up to the first zero byte and
// at most LF_FACESIZE - 1 bytes; empty gives the default face.
std::string FaceNameRecord(std::string_view name) {
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  std::string record(name.substr(0, LF_FACESIZE - 1));
  return record.empty() ? std::string(kDefaultFace) : record;
}

// The UTF-8 text as UTF-16 for the wide text calls, up to kMaxTextBytes of
// it: a byte that is not UTF-8 is its Windows-1252 character, as on the
// headless platform; a character above U+FFFF is a surrogate pair.
void WideText(std::string_view text, std::wstring& wide) {
  text = text.substr(0, kMaxTextBytes);
  wide.clear();
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    at += c.length;
    const uint32_t code = DrawnCodePoint(c);
    if (code < 0x10000) {
      wide += static_cast<wchar_t>(code);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
}

}  // namespace

struct GdiText::Gdi {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ originalBitmap = nullptr;
  HGDIOBJ originalBrush = nullptr;
  uint8_t* bits = nullptr;
  size_t stride = 0;

  // The last text drawn at x <= 0 into the cleared picture, drawn whole at
  // x = 0 into a bitmap as wide as the text and the picture: a scrolling
  // title is drawn once, and each frame shows the columns from `view` on
  // (-1: the picture's own bitmap is shown). Glyphs land on whole pixels,
  // so those columns are what drawing at -view gives.
  HBITMAP strip = nullptr;
  uint8_t* stripBits = nullptr;
  size_t stripStride = 0;
  int32_t stripWidth = 0;
  std::string stripText;
  // The last text converted for the wide calls and its UTF-16 form.
  std::string wideSource;
  std::wstring wide;
  bool wideValid = false;
  int32_t stripY = 0;
  int32_t view = -1;
  bool cleared = false;
  // Cleared, but the bitmap's bytes are zeroed only when they are drawn on
  // or read: a frame that shows the strip never needs them.
  bool blank = false;

  // The bitmap's bytes zeroed now if a clear is owed them.
  void Settle(int32_t height) {
    if (!blank) return;
    blank = false;
    if (bits == nullptr) return;
    GdiFlush();
    std::memset(bits, 0, stride * static_cast<size_t>(height));
  }

  HFONT font = nullptr;
  HGDIOBJ originalFont = nullptr;
  bool prepared = false;
  std::string faceName;
  int32_t points = 0;
  int32_t cellHeight = 0;

  ~Gdi() {
    if (dc == nullptr) return;
    GdiFlush();
    DropBitmap();
    DropStrip();
    DropFont();
    if (originalBrush != nullptr) SelectObject(dc, originalBrush);
    DeleteDC(dc);
  }

  bool Open() {
    if (dc != nullptr) return true;
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    originalBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    return true;
  }

  void DropBitmap() {
    blank = false;
    if (bitmap == nullptr) return;
    SelectObject(dc, originalBitmap);
    DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    stride = 0;
  }

  // A top-down 8-bit bitmap of the size, not selected; null when the system has none.
  HBITMAP NewBitmap(int32_t width, int32_t height, uint8_t*& pixelsOut, size_t& strideOut) {
    Info8 info = TopDownInfo8(width, height);
    // Black for "no ink" at 0, white for every other index, so the white
    // text colour lands on a non-zero index.
    for (int i = 1; i < 256; ++i) info.colours[i] = RGBQUAD{255, 255, 255, 0};
    void* pixels = nullptr;
    HBITMAP made =
        CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (made == nullptr || pixels == nullptr) {
      if (made != nullptr) DeleteObject(made);
      return nullptr;
    }
    pixelsOut = static_cast<uint8_t*>(pixels);
    strideOut = Dib8Stride(width);
    return made;
  }

  // The text in UTF-16; the last one is kept, as a title is drawn each frame.
  const std::wstring& Wide(std::string_view text) {
    if (!wideValid || text != wideSource) {
      WideText(text, wide);
      wideSource.assign(text);
      wideValid = true;
    }
    return wide;
  }

  // The text's width in the font in use.
  int32_t Measure(std::string_view text) {
    SIZE size{};
    const std::wstring& w = Wide(text);
    if (w.empty() || !GetTextExtentPoint32W(dc, w.data(), static_cast<int>(w.size()), &size)) return 0;
    return std::max<int32_t>(size.cx, 0);
  }

  void TextAt(int32_t x, int32_t y, std::string_view text) {
    const std::wstring& w = Wide(text);
    TextOutW(dc, x, y, w.data(), static_cast<int>(w.size()));
  }

  // The picture's own bitmap, selected; false when the system has none.
  bool MakeBitmap(int32_t width, int32_t height) {
    DropBitmap();
    bitmap = NewBitmap(width, height, bits, stride);
    if (bitmap == nullptr) return false;
    originalBitmap = SelectObject(dc, bitmap);
    return true;
  }

  void DropStrip() {
    if (strip != nullptr) DeleteObject(strip);
    strip = nullptr;
    stripBits = nullptr;
    stripText.clear();
    view = -1;
  }

  // The text drawn whole at (0, y) into the strip, unless it is there
  // already; false when it is too wide or the system has no bitmap for it.
  bool DrawStrip(int32_t width, int32_t height, int32_t y, std::string_view text) {
    if (strip != nullptr && y == stripY && text == stripText) return true;
    DropStrip();
    const int32_t textWidth = Measure(text);
    if (textWidth > kMaxStripWidth - width) return false;
    stripWidth = textWidth + width;
    strip = NewBitmap(stripWidth, height, stripBits, stripStride);
    if (strip == nullptr) return false;
    std::memset(stripBits, 0, stripStride * static_cast<size_t>(height));
    SelectObject(dc, strip);
    TextAt(0, y, text);
    GdiFlush();
    SelectObject(dc, bitmap);
    stripText.assign(text);
    stripY = y;
    return true;
  }

  void DropFont() {
    if (font == nullptr) return;
    SelectObject(dc, originalFont);
    DeleteObject(font);
    font = nullptr;
  }

  void ChooseFont(const std::string& name, int32_t size) {
    if (prepared && name == faceName && size == points) return;
    prepared = true;
    faceName = name;
    points = size;
    const int height = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT created =
        CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str());
    // Without a font of its own the context keeps its default one.
    DropFont();
    if (created != nullptr) {
      originalFont = SelectObject(dc, created);
      font = created;
    }
    // Unknown, it is taken as so tall that only absurd positions are skipped.
    TEXTMETRICA metrics{};
    cellHeight = GetTextMetricsA(dc, &metrics) && metrics.tmHeight > 0 ? metrics.tmHeight : kMaxSide * 16;
  }
};

GdiText::GdiText() : gdi_(std::make_unique<Gdi>()) {}

GdiText::~GdiText() = default;

void GdiText::Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) {
  if (!gdi_->Open()) return;
  const int32_t w = std::clamp(width, 0, kMaxSide);
  const int32_t h = std::clamp(height, 0, kMaxSide);
  const bool hasPixels = w > 0 && h > 0;
  gdi_->DropStrip();
  if (w != width_ || h != height_ || (hasPixels && gdi_->bitmap == nullptr)) {
    GdiFlush();
    gdi_->DropBitmap();
    width_ = w;
    height_ = h;
    // A bitmap the system cannot make leaves an empty picture.
    if (hasPixels && !gdi_->MakeBitmap(w, h)) width_ = height_ = 0;
  }
  gdi_->ChooseFont(FaceNameRecord(faceName), std::clamp(points, kMinPoints, kMaxPoints));
}

void GdiText::Clear() {
  gdi_->view = -1;
  if (gdi_->bits == nullptr) return;
  gdi_->blank = true;
  gdi_->cleared = true;
}

int32_t GdiText::TextWidth(std::string_view text) { return gdi_->dc == nullptr ? 0 : gdi_->Measure(text); }

void GdiText::DrawText(int32_t x, int32_t y, std::string_view text) {
  if (gdi_->bits == nullptr || text.empty()) return;
  // Text that cannot reach the picture is not handed to the system at all.
  if (x >= width_ || y >= height_ || y <= -gdi_->cellHeight || x < kMinX) return;
  Gdi& g = *gdi_;
  // Into the cleared picture at x <= 0 (a scrolling title, every frame):
  // the columns of the text drawn whole.
  if (g.cleared && x <= 0 && g.view < 0) {
    g.cleared = false;
    if (g.DrawStrip(width_, height_, y, text) && -x <= g.stripWidth - width_) {
      g.view = -x;
      return;
    }
  }
  g.cleared = false;
  g.Settle(height_);
  // Anything more is drawn over what the picture shows.
  if (g.view >= 0) {
    for (int32_t row = 0; row < height_; ++row)
      std::memcpy(g.bits + static_cast<size_t>(row) * g.stride,
                  g.stripBits + static_cast<size_t>(row) * g.stripStride + g.view,
                  static_cast<size_t>(width_));
    g.view = -1;
  }
  g.TextAt(x, y, text);
  GdiFlush();
}

const uint8_t* GdiText::Row(int32_t y) const {
  if (gdi_->bits == nullptr || y < 0 || y >= height_) return nullptr;
  if (gdi_->view >= 0) return gdi_->stripBits + static_cast<size_t>(y) * gdi_->stripStride + gdi_->view;
  gdi_->Settle(height_);
  return gdi_->bits + static_cast<size_t>(y) * gdi_->stride;
}

std::string GdiText::FaceName() const {
  if (gdi_->dc == nullptr || !gdi_->prepared) return {};
  char name[LF_FACESIZE] = {};
  const int n = GetTextFaceA(gdi_->dc, LF_FACESIZE, name);
  return n > 0 ? std::string(name) : std::string();
}

}  // namespace selv::win32
