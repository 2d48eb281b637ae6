// The dialog's drawing through cairo, pixel by pixel: the glow canvas's
// fills and one-pixel lines (end point left out), and an 8-bit picture
// through its colour table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/gtk/CairoPainting.h"
#include "dialog/GlowButton.h"

namespace {

using selv::CanvasColour;
using selv::Rgb;
using selv::SystemColour;

// A target surface read back as (red, green, blue).
class Target {
 public:
  Target(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        cr_(cairo_create(surface_)) {}
  ~Target() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  cairo_t* cr() { return cr_; }
  Rgb At(int x, int y) {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const uint32_t p =
        *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + 4 * x);
    return Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

TEST(CairoGlowCanvas, FillsAndLinesCoverTheirPixelsAndLeaveTheEndPointOut) {
  Target target(4, 6);
  {
    selv::gtk::CairoGlowCanvas canvas(target.cr(), 4, 6);
    canvas.FillRect(selv::Rect{0, 0, 4, 6}, CanvasColour::Of(SystemColour::ButtonFace));
    // Up the left edge from the bottom, then along the top: the frame's
    // first two sides as a flat glow button draws them.
    canvas.Line({0, 6}, {0, 0}, CanvasColour::Of(Rgb{255, 0, 0}));
    canvas.Line({0, 0}, {3, 0}, CanvasColour::Of(Rgb{0, 0, 255}));
    // Right to left along the bottom row.
    canvas.Line({3, 5}, {1, 5}, CanvasColour::Of(SystemColour::ButtonShadow));
    canvas.CopyToButton();
  }
  const Rgb face{240, 240, 240}, red{255, 0, 0}, blue{0, 0, 255}, shadow{160, 160, 160};
  EXPECT_EQ(target.At(0, 0), blue);  // the top line's start, drawn over the left line's end
  EXPECT_EQ(target.At(2, 0), blue);
  EXPECT_EQ(target.At(3, 0), face);  // the top line's end point
  for (int y = 1; y < 6; ++y) EXPECT_EQ(target.At(0, y), red) << y;
  EXPECT_EQ(target.At(3, 5), shadow);
  EXPECT_EQ(target.At(2, 5), shadow);
  EXPECT_EQ(target.At(1, 5), face);  // the bottom line's end point
  EXPECT_EQ(target.At(2, 3), face);
}

// A picture of three pixels with two entries of its table in use.
class SmallPicture final : public selv::Picture8 {
 public:
  SmallPicture() {
    table_[0] = selv::PaletteEntry{1, 2, 3, 0};
    table_[5] = selv::PaletteEntry{200, 100, 50, 0};
  }
  int32_t Width() const override { return 3; }
  int32_t Height() const override { return 1; }
  uint8_t* Row(int32_t) override { return bytes_; }
  const uint8_t* Row(int32_t) const override { return bytes_; }
  void SetColourTable(const selv::PaletteEntry (&colours)[256]) override {
    for (int i = 0; i < 256; ++i) table_[i] = colours[i];
  }
  const selv::PaletteEntry* ColourTable() const override { return table_; }
  void DrawTextOpaque(int32_t, int32_t, std::string_view) override {}
  selv::Rect TextBox(int32_t, int32_t, std::string_view) override { return {}; }

 private:
  uint8_t bytes_[3] = {5, 0, 5};
  selv::PaletteEntry table_[256] = {};
};

TEST(CairoPicture, EachByteShowsItsTableEntry) {
  Target target(3, 1);
  SmallPicture picture;
  selv::gtk::PaintPicture(target.cr(), picture);
  EXPECT_EQ(target.At(0, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(target.At(1, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(target.At(2, 0), (Rgb{200, 100, 50}));
}

// The palette page's glow buttons in MS Sans Serif, 8 points, the face the
// desktop does not have: their captions fit in the buttons whole, as on
// Windows, where the plain caption's box runs from 4 pixels in to 1 pixel
// short of the button's right edge.
TEST(CairoGlowCanvas, ThePalettePagesCaptionsFitTheirButtonsWhole) {
  struct Case {
    const char* caption;
    int32_t buttonWidth;
  };
  const Case cases[] = {{"Step-by-Step", 73}, {"First-to-Last", 73}, {"Save Preset", 73}, {"Load Preset", 72},
                        {"Darker", 49},       {"Lighter", 49},       {"Mirror", 57},      {"Default", 49}};
  Target target(80, 17);
  selv::gtk::CairoGlowCanvas canvas(target.cr(), 80, 17);
  canvas.SetFont(selv::ControlFont{});
  for (const Case& c : cases) {
    EXPECT_EQ(selv::EllipsisFit(c.caption, c.buttonWidth - 5, canvas), c.caption)
        << "width " << canvas.TextExtent(c.caption).width;
  }
}

}  // namespace
