// The palette picture turned into the 32-bit pixels a screen takes
// (0x00RRGGBB: a Windows 32-bit bitmap, a cairo RGB24 surface), once or
// twice its size. The platforms that show the picture expand it here: the
// systems' own conversion of an 8-bit picture costs several times this loop,
// and a 32-bit picture is copied row by row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Platform.h"

namespace selv {

// The colour table as screen pixels.
inline void ScreenColours(const PaletteEntry* table, uint32_t (&pixels)[256]) {
  for (int i = 0; i < 256; ++i) {
    pixels[i] = table == nullptr ? 0u
                                 : (uint32_t{table[i].red} << 16) | (uint32_t{table[i].green} << 8) |
                                       uint32_t{table[i].blue};
  }
}

// One row of indices into pixels, four at a time (a row of the picture is
// at most a few hundred pixels; the table stays in the first-level cache).
// With SSE2 the four pixels are gathered in a register and stored at once:
// a store per pixel is what bounds this loop, most of all in the 32-bit DLL.
inline void ExpandRow(const uint8_t* indices, int32_t width, const uint32_t (&colours)[256], uint32_t* out) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t four;
    std::memcpy(&four, indices + x, 4);
#if defined(__SSE2__)
    const __m128i a = _mm_cvtsi32_si128(static_cast<int>(colours[four & 0xFF]));
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(colours[(four >> 8) & 0xFF]));
    const __m128i c = _mm_cvtsi32_si128(static_cast<int>(colours[(four >> 16) & 0xFF]));
    const __m128i d = _mm_cvtsi32_si128(static_cast<int>(colours[four >> 24]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d)));
#else
    out[x] = colours[four & 0xFF];
    out[x + 1] = colours[(four >> 8) & 0xFF];
    out[x + 2] = colours[(four >> 16) & 0xFF];
    out[x + 3] = colours[four >> 24];
#endif
  }
  for (; x < width; ++x) out[x] = colours[indices[x]];
}

// The same row with every pixel twice, for a picture shown at double size.
inline void ExpandRowDoubled(const uint8_t* indices, int32_t width, const uint32_t (&colours)[256],
                             uint32_t* out) {
  int32_t x = 0;
#if defined(__SSE2__)
  for (; x + 2 <= width; x += 2) {
    const __m128i a = _mm_cvtsi32_si128(static_cast<int>(colours[indices[x]]));
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(colours[indices[x + 1]]));
    const __m128i two = _mm_unpacklo_epi32(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(two, two));
  }
#endif
  for (; x < width; ++x) {
    const uint32_t c = colours[indices[x]];
    out[2 * x] = c;
    out[2 * x + 1] = c;
  }
}

// n indexes of a row into `out`, at `scale` 1 or 2: at 2 each pixel twice,
// and the row twice (`stride` pixels apart).
inline void ExpandIndexes(const uint8_t* indices, size_t n, const uint32_t (&colours)[256], int32_t scale,
                          uint32_t* out, size_t stride) {
  if (scale == 2) {
    ExpandRowDoubled(indices, static_cast<int32_t>(n), colours, out);
    std::memcpy(out + stride, out, 2 * n * sizeof(uint32_t));
  } else {
    ExpandRow(indices, static_cast<int32_t>(n), colours, out);
  }
}

// The whole picture into `out` (rows `stride` pixels apart), at `scale` 1
// or 2.
inline void ExpandPicture(const Picture8& picture, const uint32_t (&colours)[256], int32_t scale,
                          uint32_t* out, size_t stride) {
  const size_t width = static_cast<size_t>(picture.Width());
  for (int32_t y = 0; y < picture.Height(); ++y) {
    ExpandIndexes(picture.Row(y), width, colours, scale, out + static_cast<size_t>(y * scale) * stride,
                  stride);
  }
}

// Whether the 16 bytes at a and b are the same.
inline bool SameSixteen(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
#else
  uint64_t x[2], y[2];
  std::memcpy(x, a, 16);
  std::memcpy(y, b, 16);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
#endif
}

// What the last expansion into one picture was made of, so that the next one
// expands only the pixels that changed since: the rows are compared 16
// indexes at a time, and a run of 16 that stands is left as it is (most of
// a frame stands from one frame to the next; what moves are the bars and
// the banner). Any change of size, scale or colours, or Forget, expands
// everything again.
//
// The indexes last expanded are kept in one of two places: a copy of its
// own (Expand, for a picture that is drawn in place), or the picture itself
// when the frame is copied into it here (ExpandCopy): each run is then
// compared, copied and expanded in one pass, without a copy of the whole
// frame before it or one of the picture kept aside.
class ExpansionMemory {
 public:
  // The picture into `out`, as ExpandPicture would leave it, given that
  // `out` still holds what the last call wrote there. Returns the part of
  // `out` that was written, in its own pixels (empty when nothing changed).
  Rect Expand(const Picture8& picture, const uint32_t (&colours)[256], int32_t scale, uint32_t* out,
              size_t stride) {
    const size_t width = static_cast<size_t>(picture.Width());
    const bool same = Same(picture, colours, scale, out, stride) && keptCurrent_;
    keptCurrent_ = true;
    if (!same) {
      indices_.resize(width * height_);
      for (size_t y = 0; y < height_; ++y)
        std::memcpy(indices_.data() + y * width, picture.Row(static_cast<int32_t>(y)), width);
      return ExpandWhole(picture, colours, out);
    }
    const auto source = [&](size_t y) { return picture.Row(static_cast<int32_t>(y)); };
    const auto kept = [&](size_t y) { return indices_.data() + y * width; };
    return scale == 2 ? ExpandChanged<2>(source, kept, colours, out)
                      : ExpandChanged<1>(source, kept, colours, out);
  }

  // The frame, rows of the picture's width `frameStride` bytes apart,
  // copied into the picture and the picture into `out`, as copying the rows
  // and then calling Expand would leave both, given that `out` still holds
  // what the last call wrote there and the picture what was expanded then.
  // Returns the part of `out` that was written.
  Rect ExpandCopy(const uint8_t* frame, size_t frameStride, Picture8& picture, const uint32_t (&colours)[256],
                  int32_t scale, uint32_t* out, size_t stride) {
    const size_t width = static_cast<size_t>(picture.Width());
    const bool same = Same(picture, colours, scale, out, stride);
    // The copy of its own no longer holds what `out` shows.
    keptCurrent_ = false;
    if (!same) {
      for (size_t y = 0; y < height_; ++y)
        std::memcpy(picture.Row(static_cast<int32_t>(y)), frame + y * frameStride, width);
      return ExpandWhole(picture, colours, out);
    }
    const auto source = [&](size_t y) { return frame + y * frameStride; };
    const auto kept = [&](size_t y) { return picture.Row(static_cast<int32_t>(y)); };
    return scale == 2 ? ExpandChanged<2>(source, kept, colours, out)
                      : ExpandChanged<1>(source, kept, colours, out);
  }

  // The next expansion writes every row (the target was drawn over).
  void Forget() { valid_ = false; }

 private:
  // Whether `out` holds an expansion of this picture at this size, scale
  // and colours; if not, those are recorded for the whole expansion that
  // follows.
  bool Same(const Picture8& picture, const uint32_t (&colours)[256], int32_t scale, const uint32_t* out,
            size_t stride) {
    const size_t width = static_cast<size_t>(picture.Width());
    const size_t height = static_cast<size_t>(picture.Height());
    const uint8_t* rows = height > 0 ? picture.Row(0) : nullptr;
    const bool same = valid_ && width == width_ && height == height_ && scale == scale_ &&
                      stride == stride_ && out == out_ && rows == rows_ && SameColours(colours);
    valid_ = true;
    if (!same) {
      std::memcpy(colours_, colours, sizeof(colours_));
      width_ = width;
      height_ = height;
      scale_ = scale;
      stride_ = stride;
      out_ = out;
      rows_ = rows;
    }
    return same;
  }

  // Whether the colours are those of the last expansion. Not the C
  // library's memcmp: some compare a byte at a time.
  bool SameColours(const uint32_t (&colours)[256]) const {
    uint32_t differ = 0;
    for (int i = 0; i < 256; ++i) differ |= colours[i] ^ colours_[i];
    return differ == 0;
  }

  Rect ExpandWhole(const Picture8& picture, const uint32_t (&colours)[256], uint32_t* out) const {
    ExpandPicture(picture, colours, scale_, out, stride_);
    return Rect{0, 0, static_cast<int32_t>(width_) * scale_, static_cast<int32_t>(height_) * scale_};
  }

  // The runs of 16 indexes of source(y) that differ from kept(y), copied
  // there and expanded at `Scale`; the rectangle they cover in `out`.
  template <int32_t Scale, typename Source, typename Kept>
  Rect ExpandChanged(Source source, Kept keptRow, const uint32_t (&colours)[256], uint32_t* out) {
    const size_t width = width_;
    const size_t height = height_;
    const size_t rowStep = static_cast<size_t>(Scale) * stride_;
    size_t left = width, right = 0, top = height, bottom = 0;
    for (size_t y = 0; y < height; ++y) {
      const uint8_t* row = source(y);
      uint8_t* kept = keptRow(y);
      uint32_t* target = out + y * rowStep;
      // The first and the end of the runs of this row that changed.
      size_t first = width, end = 0;
      auto run = [&](size_t at, size_t n) {
        std::memcpy(kept + at, row + at, n);
        ExpandIndexes(row + at, n, colours, Scale, target + at * Scale, stride_);
        first = std::min(first, at);
        end = at + n;
      };
      if (width < 16) {
        if (std::memcmp(row, kept, width) != 0) run(0, width);
      } else {
        // Runs of 16 from the left; the last one ends at the row's end and
        // may overlap the one before.
        size_t at = 0;
        for (; at + 16 <= width; at += 16) {
          if (!SameSixteen(row + at, kept + at)) run(at, 16);
        }
        if (at < width && !SameSixteen(row + width - 16, kept + width - 16)) run(width - 16, 16);
      }
      if (end == 0) continue;
      left = std::min(left, first);
      right = std::max(right, end);
      top = std::min(top, y);
      bottom = y + 1;
    }
    if (bottom == 0) return Rect{};
    const auto at = [](size_t v) { return static_cast<int32_t>(v) * Scale; };
    return Rect{at(left), at(top), at(right), at(bottom)};
  }

  bool valid_ = false;
  // Whether indices_ holds what `out` shows.
  bool keptCurrent_ = false;
  std::vector<uint8_t> indices_;
  uint32_t colours_[256] = {};
  size_t width_ = 0;
  size_t height_ = 0;
  int32_t scale_ = 0;
  size_t stride_ = 0;
  const uint32_t* out_ = nullptr;
  const uint8_t* rows_ = nullptr;
};

}  // namespace selv
