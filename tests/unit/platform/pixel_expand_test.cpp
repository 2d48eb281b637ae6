// The palette picture expanded into the screen's 32-bit pixels, at normal
// and at double size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/MemoryPicture.h"
#include "platform/PixelExpand.h"

namespace selv {
namespace {

TEST(PixelExpand, EveryPixelIsItsColourAtEachScale) {
  // A width that is no multiple of four reaches the row's tail.
  posix::MemoryPicture picture(7, 3);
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

// The expansion that remembers the last one rewrites only the rows whose
// indexes changed (the target keeps the rest), and every row again after a
// change of colours or scale, or when told to forget.
TEST(PixelExpand, OnlyChangedRowsAreExpandedAgain) {
  posix::MemoryPicture picture(6, 4);
  PaletteEntry table[256];
  for (int i = 0; i < 256; ++i) table[i] = PaletteEntry{static_cast<uint8_t>(i), 0, 0, 0};
  picture.SetColourTable(table);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) picture.Row(y)[x] = static_cast<uint8_t>(10 * y + x);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  constexpr uint32_t kMark = 0xDEADBEEF;

  for (const int32_t scale : {1, 2}) {
    const size_t stride = static_cast<size_t>(6 * scale);
    std::vector<uint32_t> out(stride * static_cast<size_t>(4 * scale), kMark);
    auto rowIs = [&](int32_t y, bool expanded) {
      for (int32_t sy = y * scale; sy < (y + 1) * scale; ++sy) {
        for (size_t x = 0; x < stride; ++x) {
          const uint32_t want =
              expanded ? uint32_t{table[picture.Row(y)[x / static_cast<size_t>(scale)]].red} << 16 : kMark;
          if (out[static_cast<size_t>(sy) * stride + x] != want) return false;
        }
      }
      return true;
    };
    auto mark = [&] { std::fill(out.begin(), out.end(), kMark); };
    ExpansionMemory memory;
    memory.Expand(picture, colours, scale, out.data(), stride);
    for (int y = 0; y < 4; ++y) EXPECT_TRUE(rowIs(y, true)) << "first, row " << y << ", scale " << scale;

    mark();
    picture.Row(2)[5] = static_cast<uint8_t>(200 + scale);
    memory.Expand(picture, colours, scale, out.data(), stride);
    for (int y = 0; y < 4; ++y)
      EXPECT_TRUE(rowIs(y, y == 2)) << "one changed, row " << y << ", scale " << scale;

    mark();
    colours[0] = 0x00FF00;
    table[0].green = 0xFF;
    memory.Expand(picture, colours, scale, out.data(), stride);
    for (int y = 0; y < 4; ++y) {
      // Row 0 holds index 0, now green.
      const uint32_t first = out[static_cast<size_t>(y) * static_cast<size_t>(scale) * stride];
      EXPECT_NE(first, kMark) << "new colours, row " << y << ", scale " << scale;
    }

    mark();
    memory.Forget();
    memory.Expand(picture, colours, scale, out.data(), stride);
    for (int y = 1; y < 4; ++y) EXPECT_TRUE(rowIs(y, true)) << "forgotten, row " << y << ", scale " << scale;
    table[0].green = 0;
    colours[0] = 0;
  }
}

// Within a row, runs of 16 indexes that stand are left alone, the last run
// ending at the row's end; the expansion says which part it wrote.
TEST(PixelExpand, OnlyChangedRunsAreExpandedAndReported) {
  // Runs at 0, 16 and 24: the last one overlaps the one before, which is
  // compared first, so a change in the overlap is its run alone.
  constexpr int32_t kWidth = 40;
  constexpr int32_t kHeight = 3;
  posix::MemoryPicture picture(kWidth, kHeight);
  PaletteEntry table[256];
  for (int i = 0; i < 256; ++i) table[i] = PaletteEntry{0, static_cast<uint8_t>(i), 0, 0};
  picture.SetColourTable(table);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.Row(y)[x] = static_cast<uint8_t>(3 * y + x);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  constexpr uint32_t kMark = 0xDEADBEEF;

  struct Case {
    int32_t x, y;      // the pixel changed
    int32_t from, to;  // the columns expanded again
  };
  const Case cases[] = {{0, 0, 0, 16}, {20, 1, 16, 32}, {15, 2, 0, 16}, {39, 1, 24, 40}, {30, 0, 16, 32}};
  for (const int32_t scale : {1, 2}) {
    const size_t stride = static_cast<size_t>(kWidth * scale);
    std::vector<uint32_t> out(stride * static_cast<size_t>(kHeight * scale), kMark);
    ExpansionMemory memory;
    EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride),
              (Rect{0, 0, kWidth * scale, kHeight * scale}));
    for (const Case& c : cases) {
      std::fill(out.begin(), out.end(), kMark);
      picture.Row(c.y)[c.x] = static_cast<uint8_t>(picture.Row(c.y)[c.x] + 100);
      const Rect written = memory.Expand(picture, colours, scale, out.data(), stride);
      EXPECT_EQ(written, (Rect{c.from * scale, c.y * scale, c.to * scale, (c.y + 1) * scale}))
          << "pixel " << c.x << "," << c.y << ", scale " << scale;
      for (int32_t y = 0; y < kHeight * scale; ++y) {
        for (int32_t x = 0; x < kWidth * scale; ++x) {
          const bool inside = y / scale == c.y && x >= c.from * scale && x < c.to * scale;
          const uint32_t want = inside ? uint32_t{picture.Row(y / scale)[x / scale]} << 8 : kMark;
          ASSERT_EQ(out[static_cast<size_t>(y) * stride + static_cast<size_t>(x)], want)
              << "pixel " << c.x << "," << c.y << " changed; at " << x << "," << y << ", scale " << scale;
        }
      }
    }
    // Two rows apart: the area spans both.
    picture.Row(0)[2] = static_cast<uint8_t>(picture.Row(0)[2] + 1);
    picture.Row(2)[33] = static_cast<uint8_t>(picture.Row(2)[33] + 1);
    EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride),
              (Rect{0, 0, kWidth * scale, kHeight * scale}));
    EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride), Rect{}) << "nothing changed";
  }
}

// A row of 600 indexes (37 runs of 16 from the left and the last one at
// 584): runs far along the row, two side by side, two far apart and the last
// one are each expanded alone; the area spans the first to the last of them.
TEST(PixelExpand, ChangedRunsOfAWideRowAreExpandedAndReported) {
  constexpr int32_t kWidth = 600;
  constexpr int32_t kHeight = 2;
  posix::MemoryPicture picture(kWidth, kHeight);
  PaletteEntry table[256];
  for (int i = 0; i < 256; ++i) table[i] = PaletteEntry{0, 0, static_cast<uint8_t>(i), 0};
  picture.SetColourTable(table);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.Row(y)[x] = static_cast<uint8_t>(x + y);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  constexpr uint32_t kMark = 0xDEADBEEF;

  struct Span {
    int32_t from, to;
  };
  struct Case {
    std::vector<int32_t> changed;  // columns changed in row 1
    std::vector<Span> written;     // the columns expanded again
    Span area;                     // the columns reported
  };
  const Case cases[] = {
      {{520}, {{512, 528}}, {512, 528}},
      {{5, 530}, {{0, 16}, {528, 544}}, {0, 544}},
      {{496, 512}, {{496, 528}}, {496, 528}},
      {{597}, {{584, 600}}, {584, 600}},
      // In the run before the last, which is kept first: the last one then
      // stands.
      {{590}, {{576, 592}}, {576, 592}},
  };
  for (const int32_t scale : {1, 2}) {
    const size_t stride = static_cast<size_t>(kWidth * scale);
    std::vector<uint32_t> out(stride * static_cast<size_t>(kHeight * scale), kMark);
    ExpansionMemory memory;
    memory.Expand(picture, colours, scale, out.data(), stride);
    for (const Case& c : cases) {
      std::fill(out.begin(), out.end(), kMark);
      for (const int32_t x : c.changed) picture.Row(1)[x] = static_cast<uint8_t>(picture.Row(1)[x] + 100);
      EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride),
                (Rect{c.area.from * scale, scale, c.area.to * scale, 2 * scale}))
          << "first change at " << c.changed[0] << ", scale " << scale;
      for (int32_t y = 0; y < kHeight * scale; ++y) {
        for (int32_t x = 0; x < kWidth * scale; ++x) {
          const bool inside = y / scale == 1 && std::any_of(c.written.begin(), c.written.end(), [&](Span w) {
                                return x >= w.from * scale && x < w.to * scale;
                              });
          const uint32_t want = inside ? uint32_t{picture.Row(1)[x / scale]} : kMark;
          ASSERT_EQ(out[static_cast<size_t>(y) * stride + static_cast<size_t>(x)], want)
              << "first change at " << c.changed[0] << "; at " << x << "," << y << ", scale " << scale;
        }
      }
    }
  }
}

// The frame copied into the picture and expanded in one pass: the picture
// holds what was expanded last and takes only the runs of the frame that
// differ from it, which alone are expanded; an expansion from the picture's
// own copy after that starts over with every row, that copy being stale.
TEST(PixelExpand, FrameCopiedInExpandsOnlyTheRunsThatDifferFromThePicture) {
  constexpr int32_t kWidth = 40;  // runs at 0, 16 and 24
  constexpr int32_t kHeight = 3;
  constexpr size_t kFrameStride = 41;  // the frame's rows lie closer than the picture's
  posix::MemoryPicture picture(kWidth, kHeight);
  PaletteEntry table[256];
  for (int i = 0; i < 256; ++i) table[i] = PaletteEntry{static_cast<uint8_t>(i), 0, 0, 0};
  picture.SetColourTable(table);
  std::vector<uint8_t> frame(kFrameStride * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      frame[static_cast<size_t>(y) * kFrameStride + x] = static_cast<uint8_t>(5 * y + x);
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  constexpr uint32_t kMark = 0xDEADBEEF;
  const auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * kFrameStride + x]; };

  struct Case {
    int32_t x, y;      // the frame's pixel changed
    int32_t from, to;  // the columns copied and expanded again
  };
  const Case cases[] = {{3, 0, 0, 16}, {18, 2, 16, 32}, {39, 1, 24, 40}};
  for (const int32_t scale : {1, 2}) {
    const size_t stride = static_cast<size_t>(kWidth * scale);
    std::vector<uint32_t> out(stride * static_cast<size_t>(kHeight * scale), kMark);
    ExpansionMemory memory;
    for (int y = 0; y < kHeight; ++y) std::fill_n(picture.Row(y), kWidth, uint8_t{7});
    EXPECT_EQ(memory.ExpandCopy(frame.data(), kFrameStride, picture, colours, scale, out.data(), stride),
              (Rect{0, 0, kWidth * scale, kHeight * scale}))
        << "first, scale " << scale;
    for (int32_t y = 0; y < kHeight * scale; ++y)
      for (int32_t x = 0; x < kWidth * scale; ++x)
        ASSERT_EQ(out[static_cast<size_t>(y) * stride + static_cast<size_t>(x)],
                  uint32_t{at(x / scale, y / scale)} << 16)
            << "first, at " << x << "," << y << ", scale " << scale;
    for (const Case& c : cases) {
      std::fill(out.begin(), out.end(), kMark);
      frame[static_cast<size_t>(c.y) * kFrameStride + c.x] = static_cast<uint8_t>(at(c.x, c.y) + 100);
      EXPECT_EQ(memory.ExpandCopy(frame.data(), kFrameStride, picture, colours, scale, out.data(), stride),
                (Rect{c.from * scale, c.y * scale, c.to * scale, (c.y + 1) * scale}))
          << "pixel " << c.x << "," << c.y << ", scale " << scale;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
          ASSERT_EQ(picture.Row(y)[x], at(x, y)) << "copied, at " << x << "," << y;
      for (int32_t y = 0; y < kHeight * scale; ++y) {
        for (int32_t x = 0; x < kWidth * scale; ++x) {
          const bool inside = y / scale == c.y && x >= c.from * scale && x < c.to * scale;
          const uint32_t want = inside ? uint32_t{at(x / scale, y / scale)} << 16 : kMark;
          ASSERT_EQ(out[static_cast<size_t>(y) * stride + static_cast<size_t>(x)], want)
              << "pixel " << c.x << "," << c.y << " changed; at " << x << "," << y << ", scale " << scale;
        }
      }
    }
    EXPECT_EQ(memory.ExpandCopy(frame.data(), kFrameStride, picture, colours, scale, out.data(), stride),
              Rect{})
        << "nothing changed, scale " << scale;
    // The picture's own copy last held the first frame: every row again.
    EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride),
              (Rect{0, 0, kWidth * scale, kHeight * scale}))
        << "after the copies, scale " << scale;
    EXPECT_EQ(memory.Expand(picture, colours, scale, out.data(), stride), Rect{})
        << "then nothing, scale " << scale;
  }
}

}  // namespace
}  // namespace selv
