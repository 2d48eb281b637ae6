#include "platform/win32/GdiText.h"

#include <windows.h>
// windows.h maps DrawText to DrawTextA; here it is the picture's own method.
#undef DrawText

#include <algorithm>
#include <cstring>

namespace selv::win32 {

namespace {

// Pictures larger than this on a side are cut to it.
constexpr int32_t kMaxSide = 4096;
// Font sizes in points are kept within this range.
constexpr int32_t kMinPoints = 1;
constexpr int32_t kMaxPoints = 400;
// Texts are measured and drawn up to this many bytes.
constexpr size_t kMaxTextBytes = size_t{1} << 20;
// GDI's coordinates end at plus or minus 2^27.
constexpr int32_t kMinX = -(int32_t{1} << 27);
constexpr const char* kDefaultFace = "Arial";

// BITMAPINFO with room for the whole colour table.
struct Info8 {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The face name as the font record keeps it: up to the first zero byte and
// at most LF_FACESIZE - 1 bytes; empty gives the default face.
std::string FaceNameRecord(std::string_view name) {
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  std::string record(name.substr(0, LF_FACESIZE - 1));
  return record.empty() ? std::string(kDefaultFace) : record;
}

int TextLength(std::string_view text) { return static_cast<int>(std::min(text.size(), kMaxTextBytes)); }

}  // namespace

struct GdiText::Gdi {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ originalBitmap = nullptr;
  HGDIOBJ originalBrush = nullptr;
  uint8_t* bits = nullptr;
  size_t stride = 0;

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
    if (bitmap == nullptr) return;
    SelectObject(dc, originalBitmap);
    DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    stride = 0;
  }

  // A top-down 8-bit bitmap of the size; false when the system has none.
  bool MakeBitmap(int32_t width, int32_t height) {
    DropBitmap();
    Info8 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    // Black for "no ink" at 0, white for every other index, so the white
    // text colour lands on a non-zero index.
    for (int i = 1; i < 256; ++i) info.colours[i] = RGBQUAD{255, 255, 255, 0};
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr || pixels == nullptr) {
      if (bitmap != nullptr) DeleteObject(bitmap);
      bitmap = nullptr;
      return false;
    }
    originalBitmap = SelectObject(dc, bitmap);
    bits = static_cast<uint8_t*>(pixels);
    stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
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
  if (gdi_->bits == nullptr) return;
  GdiFlush();
  std::memset(gdi_->bits, 0, gdi_->stride * static_cast<size_t>(height_));
}

int32_t GdiText::TextWidth(std::string_view text) {
  if (gdi_->dc == nullptr || text.empty()) return 0;
  SIZE size{};
  if (!GetTextExtentPoint32A(gdi_->dc, text.data(), TextLength(text), &size)) return 0;
  return std::max<int32_t>(size.cx, 0);
}

void GdiText::DrawText(int32_t x, int32_t y, std::string_view text) {
  if (gdi_->bits == nullptr || text.empty()) return;
  // Text that cannot reach the picture is not handed to the system at all.
  if (x >= width_ || y >= height_ || y <= -gdi_->cellHeight || x < kMinX) return;
  TextOutA(gdi_->dc, x, y, text.data(), TextLength(text));
  GdiFlush();
}

const uint8_t* GdiText::Row(int32_t y) const {
  if (gdi_->bits == nullptr || y < 0 || y >= height_) return nullptr;
  return gdi_->bits + static_cast<size_t>(y) * gdi_->stride;
}

std::string GdiText::FaceName() const {
  if (gdi_->dc == nullptr || !gdi_->prepared) return {};
  char name[LF_FACESIZE] = {};
  const int n = GetTextFaceA(gdi_->dc, LF_FACESIZE, name);
  return n > 0 ? std::string(name) : std::string();
}

}  // namespace selv::win32
