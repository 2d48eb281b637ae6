// The skin pictures: a bounds-checked reader for the 8-bit Windows bitmap
// files a skin folder holds, and the step that turns a decoded picture into
// the 275 x 116 index picture the renderers copy from. Files come from users
// and may be malformed or hostile; nothing here reads outside the bytes given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selv {

// An 8-bit picture whose pixel bytes are palette indexes as they stand.
struct SkinPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height bytes, top row first
};

// Limits on what a file may claim, so that a hostile header cannot make the
// reader allocate more than a few megabytes.
constexpr int32_t kMaxBmpSide = 16384;
constexpr int64_t kMaxBmpPixels = int64_t{1} << 24;

// Decodes a BMP file's bytes: file header, then a core (12 bytes), info
// (40 bytes) or larger info header (52, 56, 108 or 124 bytes), 8 bits per
// pixel, uncompressed or RLE8, bottom-up or (uncompressed only) top-down.
// The colour table is skipped. Gives nothing, and a reason in whyNot when one
// is asked for, for anything that is not such a bitmap.
std::optional<SkinPicture> DecodeBmp(std::span<const uint8_t> bytes, std::string* whyNot = nullptr);

// The picture as the 275 x 116 index picture the renderers copy from.
void FitToFrame(const SkinPicture& picture, uint8_t (&out)[275 * 116]);

}  // namespace selv
