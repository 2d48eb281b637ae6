#include "render/Analyser.h"

#include <cstring>

#include "render/Layouts.h"
#include "state/Settings.h"

namespace selv {
namespace {

void DrawLayout(const AnalyserContext& ctx) {
  if (ctx.settings.Analyser == kLayoutOriginal) {
    DrawFlatLayout(ctx.Blocks(), ctx.bands);
  } else {
    DrawLayout3D(ctx.Blocks(), ctx.bands);
  }
}

}  // namespace

void DrawAnalyser(AnalyserContext& ctx) {
  if (ctx.flags.ShadeRequest) {
    // The Skin style has no shaded background; the request is consumed all the same.
    ctx.flags.ShadeRequest = false;
    if (ctx.settings.AnalyserBar != kStyleSkin) {
      BandTable& b = ctx.bands;
      std::memcpy(b.SavedLevels + 1, b.BandLevels + 1, kMaxBands);
      const uint8_t full = ctx.settings.Analyser == kLayoutOriginal ? 32 : 8;
      std::memset(b.BandLevels + 1, full, kMaxBands);
      ctx.flags.ShadingPass = true;
      ctx.buffers.BackgroundChanged();
      DrawLayout(ctx);
      // This frame's bars are drawn empty; the next analysis measures them again.
      std::memset(b.BandLevels + 1, 0, kMaxBands);
      ctx.flags.ShadingPass = false;
    }
  }
  DrawLayout(ctx);
}

}  // namespace selv
