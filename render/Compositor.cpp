#include "render/Compositor.h"

#include <cmath>
#include <cstring>

#include "platform/BlockCopy.h"
#include "render/Analyser.h"
#include "render/MinMax.h"
#include "render/ShortRuns.h"

namespace selv {

namespace {

constexpr int32_t W = kFrameWidth;
constexpr int32_t H = kFrameHeight;

// The banner box, which the trail rule leaves alone.
constexpr int32_t kBannerLeft = 57;
constexpr int32_t kBannerRight = 217;
constexpr int32_t kBannerTop = 42;
constexpr int32_t kBannerBottom = 73;

void Fill2x2(FrameBuffers& b, int32_t x, int32_t y, uint8_t v) {
  b.Background(x, y) = v;
  b.Background(x + 1, y) = v;
  b.Background(x, y + 1) = v;
  b.Background(x + 1, y + 1) = v;
}

// The buffers never overlap; saying so lets the loop run on whole vectors.
void TrailSpan(uint8_t* __restrict frame, const uint8_t* __restrict background, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t p = frame[i];
    const uint8_t fade = static_cast<uint8_t>(-(p > 136));  // all ones where the pixel fades
    frame[i] = static_cast<uint8_t>((fade & static_cast<uint8_t>(p - 7)) | (~fade & background[i]));
  }
}

// The skin's pictures into the skin and background buffers. Pictures of
// another size are cut or padded, never read past their end.
void CopySkinPictures(const CompositorContext& context) {
  FrameBuffers& b = context.buffers;
  std::memset(b.skin, kBackgroundIndex, kFrameBytes);
  auto copy = [](const Picture8* picture, uint8_t* target) {
    if (picture == nullptr) return;
    const int32_t rows = Min(picture->Height(), H);
    const int32_t columns = Min(picture->Width(), W);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(target + y * W, picture->Row(y), static_cast<size_t>(columns));
  };
  copy(context.skin, b.skin);
  copy(context.backSkin, b.background);
}

// The trail rule applied to a frame that was just laid from the background:
// bright background pixels fade by 7, the rest (and the banner box) are the
// background's. One pass instead of the copy and the trail after it.
void FadeSpan(uint8_t* __restrict frame, const uint8_t* __restrict background, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t p = background[i];
    frame[i] = static_cast<uint8_t>(p > 136 ? p - 7 : p);
  }
}

void LayFadedBackground(uint8_t* __restrict to, const uint8_t* __restrict background) {
  constexpr int32_t kBoxWidth = kBannerRight - kBannerLeft + 1;
  FadeSpan(to, background, W * kBannerTop);
  for (int32_t y = kBannerTop; y <= kBannerBottom; ++y) {
    const int32_t row = y * W;
    FadeSpan(to + row, background + row, kBannerLeft);
    CopyRun(to + row + kBannerLeft, background + row + kBannerLeft, kBoxWidth);
    FadeSpan(to + row + kBannerRight + 1, background + row + kBannerRight + 1, W - kBannerRight - 1);
  }
  const int32_t below = (kBannerBottom + 1) * W;
  FadeSpan(to + below, background + below, W * (H - kBannerBottom - 1));
}

// The frame laid from the faded background, which is made again only when
// the background changed since (DrawBorder keeps it up to date itself).
void LayKeptFadedBackground(FrameBuffers& b) {
  if (b.fadedVersion != b.backgroundVersion) {
    LayFadedBackground(b.faded, b.background);
    b.fadedVersion = b.backgroundVersion;
  }
  CopyBlock(b.frame, b.faded, kFrameBytes);
}

}  // namespace

void DrawDottedPattern(FrameBuffers& b, bool wireframe) {
  b.BackgroundChanged();
  const int32_t n = H / 7 + 2;
  if (wireframe) {
    for (int32_t e = 0; e <= n; ++e) {
      // 2.7 e rounded to the nearest integer, halves to the even one.
      const uint8_t v = static_cast<uint8_t>(64 + std::nearbyint(2.7 * e));
      for (int32_t l = 0; l <= W / 3; ++l) {
        b.Background(3 * l + 1, 3 * e + 1) = v;
        b.Background(3 * l + 1, H - 4 - 3 * e) = v;
      }
    }
    return;
  }
  for (int32_t e = 0; e <= n; ++e) {
    for (int32_t l = 0; l <= (W / 3) / 2; ++l) {
      const uint8_t v = static_cast<uint8_t>(Max(127 - 2 * e - l, 0));
      Fill2x2(b, 3 * l, 3 * e, v);
      Fill2x2(b, W - 2 - 3 * l, 3 * e, v);
      Fill2x2(b, 3 * l, H - 5 - 3 * e, v);
      Fill2x2(b, W - 2 - 3 * l, H - 5 - 3 * e, v);
    }
  }
}

void DrawBorder(FrameBuffers& b, int32_t stripHeight) {
  // While the strip slides only the border changes: a faded copy of the
  // background as it stood is brought up to date here, border alone.
  const bool fadedWasCurrent = b.fadedVersion == b.backgroundVersion;
  ++b.backgroundVersion;
  b.borderHeight = stripHeight;
  const uint8_t outer = static_cast<uint8_t>(8 * stripHeight);
  const uint8_t inner = static_cast<uint8_t>(10 * stripHeight);
  for (int32_t y = 1; y <= H - 2; ++y) {
    b.Background(0, y) = outer;
    b.Background(1, y) = inner;
    b.Background(W - 2, y) = inner;
    b.Background(W - 1, y) = outer;
  }
  FillRun(&b.Background(0, 0), W, outer);
  FillRun(&b.Background(2, 1), W - 3, inner);
  FillRun(&b.Background(0, H - 1), W, outer);
  FillRun(&b.Background(2, H - 2), W - 3, inner);
  if (!fadedWasCurrent) return;
  // The border's pixels lie outside the banner box: all of them fade.
  for (const int32_t y : {0, 1, H - 2, H - 1}) FadeSpan(b.faded + y * W, b.background + y * W, W);
  for (int32_t y = 2; y <= H - 3; ++y) {
    FadeSpan(b.faded + y * W, b.background + y * W, 2);
    FadeSpan(b.faded + y * W + W - 2, b.background + y * W + W - 2, 2);
  }
  b.fadedVersion = b.backgroundVersion;
}

void ApplyTrail(FrameBuffers& b) {
  TrailSpan(&b.Frame(0, 0), &b.Background(0, 0), W * kBannerTop);
  for (int32_t y = kBannerTop; y <= kBannerBottom; ++y) {
    TrailSpan(&b.Frame(0, y), &b.Background(0, y), kBannerLeft);
    TrailSpan(&b.Frame(kBannerRight + 1, y), &b.Background(kBannerRight + 1, y), W - kBannerRight - 1);
  }
  TrailSpan(&b.Frame(0, kBannerBottom + 1), &b.Background(0, kBannerBottom + 1), W * (H - kBannerBottom - 1));
}

bool ComposeFrame(const CompositorContext& context) {
  RunFlags& flags = context.flags;
  const Settings& settings = context.settings;
  FrameBuffers& b = context.buffers;

  // Strip slide: two rows a frame in, one row a frame out; at the end of the
  // exit animation the visualisation ends.
  if (flags.StripRequested && !flags.ExitRequested) {
    if (flags.StripHeight < kStripFullHeight)
      flags.StripHeight = Min(flags.StripHeight + 2, kStripFullHeight);
  } else if (flags.StripHeight > kStripShut) {
    flags.StripHeight -= 1;
  }
  const bool exitEnded = flags.StripHeight <= kStripShut && flags.ExitRequested;

  if (flags.PaletteRequested) {
    GeneratePalette(context.palette, LoadPreset, settings.PalettePreset, context.platform, context.presets);
    if (context.displayBitmap) ApplyPalette(context.palette, settings.Divisor, *context.displayBitmap);
    BuildShadeTables(context.shades, settings.TopToBottom);
    flags.PaletteRequested = false;
  }

  if (flags.ExitRequested) {
    std::memset(b.background, kBackgroundIndex, kFrameBytes);
    b.BackgroundChanged();
  }

  if (flags.RefreshRequested) {
    std::memset(b.background, kBackgroundIndex, kFrameBytes);
    b.BackgroundChanged();
    if (settings.AnalyserBar == kStyleSkin) {
      CopySkinPictures(context);
    } else if (settings.AnalyserBackground == kBackgroundShaded) {
      flags.ShadeRequest = true;
      AnalyserContext analyser{b, context.shades, context.bands, flags, settings};
      DrawAnalyser(analyser);
    } else if (settings.AnalyserBackground == kBackgroundDotted) {
      DrawDottedPattern(b, settings.AnalyserBar == kStyleWireframe);
    }
  }

  // A new background or a border that follows the strip restarts the
  // frame from the background, so the trail then fades the background
  // itself.
  const bool restart = flags.RefreshRequested || flags.StripHeight > kStripShut;
  // A border that already shows this height is not drawn again, so that a
  // background that stands keeps its faded copy.
  if (restart && b.borderHeight != flags.StripHeight) DrawBorder(b, flags.StripHeight);

  flags.RefreshRequested = false;
  flags.SizeChanged = false;

  if (settings.Blur && settings.Analyser == kLayout3D) {
    if (restart) {
      LayKeptFadedBackground(b);
    } else {
      ApplyTrail(b);
    }
  } else {
    CopyBlock(b.frame, b.background, kFrameBytes);
  }
  return exitEnded;
}

}  // namespace selv
