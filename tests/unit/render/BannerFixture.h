// The banner's collaborators for tests: a fake text picture whose ink is
// known to the pixel, a platform that hands out such pictures (or none),
// and a rig of buffers, settings, flags and banner state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "render/Banner.h"
#include "render/FrameBuffers.h"
#include "state/RunFlags.h"
#include "state/SettingsFile.h"

namespace selv::test {

// Every character is an 8-pixel cell; a space leaves it blank, any other
// character inks columns 1..6 and rows 0..9 of its cell (relative to the
// position DrawText is given), with the ink value 1 + the character's index
// in the text, so that any non-zero value counts as ink.
class FakeTextPicture final : public TextPicture {
 public:
  static constexpr int32_t kAdvance = 8;
  static constexpr int32_t kInkLeft = 1;
  static constexpr int32_t kInkWidth = 6;
  static constexpr int32_t kInkHeight = 10;

  struct Prepared {
    int32_t width, height;
    std::string face;
    int32_t points;
  };
  struct Drawn {
    int32_t x, y;
    std::string text;
  };

  void Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) override {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xEE);  // undefined contents
    prepared.push_back({width, height, std::string(faceName), points});
  }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void Clear() override {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    ++clears;
  }
  int32_t TextWidth(std::string_view text) override { return kAdvance * static_cast<int32_t>(text.size()); }
  void DrawText(int32_t x, int32_t y, std::string_view text) override {
    drawn.push_back({x, y, std::string(text)});
    for (size_t c = 0; c < text.size(); ++c) {
      if (text[c] == ' ') continue;
      const int32_t left = x + kAdvance * static_cast<int32_t>(c) + kInkLeft;
      for (int32_t row = y; row < y + kInkHeight; ++row) {
        for (int32_t col = left; col < left + kInkWidth; ++col) {
          if (row < 0 || row >= height_ || col < 0 || col >= width_) continue;
          pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col)] =
              static_cast<uint8_t>(1 + c);
        }
      }
    }
  }
  const uint8_t* Row(int32_t y) const override {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }

  // True where DrawText(x, y, text) puts ink at picture pixel (k, i).
  static bool InkAt(int32_t x, int32_t y, std::string_view text, int32_t k, int32_t i) {
    if (i < y || i >= y + kInkHeight || k < x) return false;
    const int32_t c = (k - x) / kAdvance;
    const int32_t within = (k - x) % kAdvance;
    if (c >= static_cast<int32_t>(text.size()) || text[static_cast<size_t>(c)] == ' ') return false;
    return within >= kInkLeft && within < kInkLeft + kInkWidth;
  }

  std::vector<Prepared> prepared;
  std::vector<Drawn> drawn;
  int clears = 0;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> pixels_;
};

// The headless platform, except that text pictures are fakes (or, with
// giveTextPictures false, none at all); counts the requests.
struct TextPicturePlatform {
  TextPicturePlatform() {
    base.SetTextPictureFactory([this]() -> std::unique_ptr<TextPicture> {
      ++textPictureRequests;
      if (!giveTextPictures) return nullptr;
      auto picture = std::make_unique<FakeTextPicture>();
      lastPicture = picture.get();
      return picture;
    });
  }
  bool giveTextPictures = true;
  int textPictureRequests = 0;
  FakeTextPicture* lastPicture = nullptr;
  headless::HeadlessPlatform base;
};

// One banner with everything it draws with.
struct BannerRig {
  std::unique_ptr<FrameBuffers> buffers = std::make_unique<FrameBuffers>();
  Settings settings;
  RunFlags flags;
  BannerState banner;
  TextPicturePlatform platform;
  std::string fontName;

  BannerContext Context() { return BannerContext{*buffers, settings, flags, banner, platform.base, fontName}; }
  void Draw(std::string_view text) {
    BannerContext ctx = Context();
    DrawBanner(ctx, text);
  }
  // Gives the banner a fake text picture of its own, as a platform with a
  // font service would at the first True-Text rebuild.
  FakeTextPicture& InstallTextPicture() {
    auto picture = std::make_unique<FakeTextPicture>();
    FakeTextPicture& ref = *picture;
    banner.TrueTextPicture = std::move(picture);
    return ref;
  }
  void FillFrame(uint8_t v) { std::memset(buffers->frame, v, kFrameBytes); }
  void FillBackground(uint8_t v) {
    std::memset(buffers->background, v, kFrameBytes);
    buffers->BackgroundChanged();
  }
  uint8_t Pixel(int32_t x, int32_t y) const { return buffers->frame[y * kFrameWidth + x]; }
  const uint8_t* Frame() const { return buffers->frame; }
};

}  // namespace selv::test
