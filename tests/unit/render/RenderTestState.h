// A fresh set of the analyser's state per test, and helpers to build and
// compare whole pictures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>

#include "render/Analyser.h"
#include "render/FrameBuffers.h"
#include "render/Primitives.h"
#include "state/BandTable.h"
#include "state/RunFlags.h"
#include "state/SettingsFile.h"

namespace selv::test {

using Picture = std::array<uint8_t, kFrameBytes>;

inline Picture Filled(uint8_t v) {
  Picture p;
  p.fill(v);
  return p;
}

inline Picture Copy(const uint8_t* buffer) {
  Picture p;
  // The buffer must hold at least kFrameBytes bytes, since that many are copied whatever its real
  // size.
  std::memcpy(p.data(), buffer, kFrameBytes);
  return p;
}

// Rows lie one after another and the coordinates go unchecked: an x of kFrameWidth is the first
// pixel of the row below.
inline uint8_t& At(Picture& p, int32_t x, int32_t y) { return p[y * kFrameWidth + x]; }
inline uint8_t At(const uint8_t* buffer, int32_t x, int32_t y) { return buffer[y * kFrameWidth + x]; }

// Sets columns x .. x + w - 1 of rows y .. y + rows - 1 to value(x, y).
template <typename Value>
void Paint(Picture& p, int32_t x, int32_t y, int32_t w, int32_t rows, Value value) {
  // The callback gets picture coordinates, not offsets into the rectangle, and its result is cut
  // to a byte. With no rows or no columns nothing is painted.
  for (int32_t r = y; r < y + rows; ++r) {
    for (int32_t c = x; c < x + w; ++c) At(p, c, r) = static_cast<uint8_t>(value(c, r));
  }
}

inline void PaintSolid(Picture& p, int32_t x, int32_t y, int32_t w, int32_t rows, uint8_t v) {
  Paint(p, x, y, w, rows, [v](int32_t, int32_t) { return v; });
}

// Outline of a rectangle of `rows` rows.
inline void PaintOutline(Picture& p, int32_t x, int32_t y, int32_t w, int32_t rows, uint8_t v) {
  PaintSolid(p, x, y, w, 1, v);
  PaintSolid(p, x, y + rows - 1, w, 1, v);
  PaintSolid(p, x, y, 1, rows, v);
  PaintSolid(p, x + w - 1, y, 1, rows, v);
}

// Equal pictures, or the first differences with their (x, y).
inline ::testing::AssertionResult SamePicture(const uint8_t* actual, const Picture& expected) {
  int32_t differences = 0;
  std::ostringstream out;
  for (int32_t i = 0; i < kFrameBytes; ++i) {
    if (actual[i] == expected[i]) continue;
    // The counter rises for every differing pixel, but only the first twelve are written out, in
    // row order, so the message stays readable when a whole picture is off.
    if (differences++ < 12) {
      out << " (" << i % kFrameWidth << ", " << i / kFrameWidth << ") is " << int{actual[i]} << ", expected "
          << int{expected[i]} << ";";
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " pixels differ:" << out.str();
}

struct RenderState {
  std::unique_ptr<FrameBuffers> buffers = std::make_unique<FrameBuffers>();
  ShadeTables shades;
  BandTable bands;
  RunFlags flags;
  Settings settings;

  RenderState() {
    // Slot s shows band s unless a test says otherwise.
    for (int32_t s = 1; s <= kMaxBands; ++s) bands.BandOrder[s] = static_cast<uint8_t>(s);
    // Tests that want peaks must choose a mode themselves.
    settings.PeakBar = kPeaksNone;
  }

  BlockContext Blocks() { return {*buffers, shades, settings, flags}; }
  // Drawing through this context changes the state held here, so tests read consumed flags and
  // zeroed levels back from it afterwards.
  AnalyserContext Analyser() { return {*buffers, shades, bands, flags, settings}; }

  void FillFrame(uint8_t v) { std::memset(buffers->frame, v, kFrameBytes); }
  void FillBackground(uint8_t v) {
    std::memset(buffers->background, v, kFrameBytes);
    // The bytes were written directly, so the buffers have to be told about the new background.
    buffers->BackgroundChanged();
  }
  // Bands count from 1, so entry 0 is left out; a level is one byte, which lets a memset of
  // kMaxBands reach the last band.
  void SetAllLevels(uint8_t v) { std::memset(bands.BandLevels + 1, v, kMaxBands); }
  void SetAllPeaks(uint8_t v) { std::memset(bands.BandPeaks + 1, v, kMaxBands); }
  const uint8_t* Frame() const { return buffers->frame; }
  const uint8_t* Background() const { return buffers->background; }
};

}  // namespace selv::test
