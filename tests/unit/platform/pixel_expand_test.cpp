// The palette picture expanded into the screen's 32-bit pixels, at normal
// and at double size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/PixelExpand.h"

namespace selv {
namespace {

TEST(PixelExpand, EveryPixelIsItsColourAtEachScale) {
  // A width that is no multiple of four reaches the row's tail.
  headless::MemoryPicture picture(7, 3);
  PaletteEntry table[256];
  for (int i = 0; i < 256; ++i)
    table[i] = PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i ^ 0x5A), 0};
  picture.SetColourTable(table);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) picture.Row(y)[x] = static_cast<uint8_t>(y * 80 + x * 37 + 1);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  EXPECT_EQ(colours[0x12], 0x12ED48u) << "red, green, blue from the top byte down";

  for (const int32_t scale : {1, 2}) {
    // Rows wider than the picture: the pixels past it stay as they were.
    const size_t stride = static_cast<size_t>(7 * scale + 3);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    std::vector<uint32_t> out(stride * static_cast<size_t>(3 * scale), kUntouched);
    ExpandPicture(picture, colours, scale, out.data(), stride);
    for (int32_t y = 0; y < 3 * scale; ++y) {
      for (size_t x = 0; x < stride; ++x) {
        const uint32_t got = out[static_cast<size_t>(y) * stride + x];
        if (x >= static_cast<size_t>(7 * scale)) {
          EXPECT_EQ(got, kUntouched) << "scale " << scale << " at " << x << "," << y;
          continue;
        }
        const PaletteEntry& e = table[picture.Row(y / scale)[x / static_cast<size_t>(scale)]];
        const uint32_t want = uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue;
        EXPECT_EQ(got, want) << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace selv
