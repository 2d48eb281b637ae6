#include "plugin/Run.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "plugin/PluginState.h"
#include "window/FontList.h"
#include "window/SkinMenu.h"
#include "window/Vis.h"

namespace selv {

namespace {

constexpr int32_t kWidth = 275;
constexpr int32_t kHeight = 116;

// The menu item that stands for a loaded setting, or null for a value that
// has none.
MenuItem* ItemFor(uint8_t value, std::initializer_list<std::pair<int32_t, MenuItem*>> items) {
  for (const auto& [v, item] : items) {
    if (v == value) return item;
  }
  return nullptr;
}

void Invoke(TDisplay& d, MenuItem* item) {
  if (item != nullptr) (d.*(item->OnClick))(*item);
}

}  // namespace

int32_t StartRun(PluginState& state) {
  // A second Init without Quit starts over with a fresh window.
  state.display.reset();

  state.flags = RunFlags{};
  state.bands.FillForRunStart();
  std::memset(state.buffers.frame, 0, kFrameBytes);
  std::memset(state.buffers.background, 0, kFrameBytes);

  Settings& s = state.settings;
  LoadSettings(s, state.module, state.platform);

  Platform& platform = state.platform;
  state.displayBitmap = platform.CreatePicture(kWidth, kHeight);
  state.skinBitmap = platform.CreatePicture(kWidth, kHeight);
  state.backSkinBitmap = platform.CreatePicture(kWidth, kHeight);

  state.flags.PaletteRequested = true;

  Rect host;
  if (!platform.WindowRect(state.module.hwndParent, host)) host = Rect{};

  state.display = std::make_unique<TDisplay>(state);
  TDisplay& d = *state.display;
  d.Window().SetToolWindowStyle();

  switch (s.DockSide) {
    case 1:
      d.DockOffset = Point{-kWidth, 0};
      break;
    case 2:
      d.DockOffset = Point{0, -kHeight};
      break;
    case 3:
      d.DockOffset = Point{host.Width(), 0};
      break;
    case 4:
      d.DockOffset = Point{0, host.Height()};
      break;
    default:
      d.DockOffset = Point{0, 0};
      break;
  }

  d.AlwaysOnTop1->SetChecked(s.OnTop);
  const bool docked = s.DockSide >= 1 && s.DockSide <= 4;
  const Point at =
      docked ? Point{host.left + d.DockOffset.x, host.top + d.DockOffset.y} : Point{s.x_pos, s.y_pos};
  const int32_t w = s.DoubleSize ? 2 * kWidth : kWidth;
  const int32_t h = s.DoubleSize ? 2 * kHeight : kHeight;
  d.Window().Place(at.x, at.y, w, h, s.OnTop);
  d.Window().Show();

  // Bring every option into line through the handlers the menu uses.
  Invoke(d, ItemFor(s.AnalyserBackground, {{0, d.mBFlat}, {1, d.mBShaded}, {2, d.mBDotted}}));
  Invoke(d, ItemFor(s.Analyser, {{0, d.mSelvarinth}, {1, d.mOriginal}}));
  Invoke(d, ItemFor(s.AnalyserBar, {{0, d.mASmooth}, {1, d.mALED}, {2, d.mAWireFrame}, {3, d.mASkin}}));
  Invoke(d, ItemFor(s.PeakBar, {{0, d.mPNone}, {1, d.mPFallen}, {2, d.mPStarWars}}));
  if (s.Loudness == 40) Invoke(d, d.mVLow);
  if (s.Loudness == 90) Invoke(d, d.mVNormal);
  if (s.Loudness == 120) Invoke(d, d.mVHigh);
  if (state.module.delayMs == 20) Invoke(d, d.Crazy1);
  if (state.module.delayMs == 30) Invoke(d, d.Nice1);
  if (state.module.delayMs == 50) Invoke(d, d.Slow1);
  Invoke(d, ItemFor(s.BasePos, {{0, d.mFLower}, {1, d.mFSide}, {2, d.mFUpper}}));

  d.SlinkyDisplay1->SetChecked(s.Slinky);
  d.mWeirdoEffect->SetChecked(s.Blur);
  d.mDMCaps->SetChecked(s.CapsOnly);
  d.mDMShow->SetChecked(s.Matrix);
  d.mFlipDrawing->SetChecked(s.TopToBottom);
  d.DoubleSize1->SetChecked(s.DoubleSize);
  d.mDMTrueText->SetChecked(s.TrueText);

  BuildFontMenu(state);
  BuildSkinMenu(state, d);

  if (s.AnalyserBar == 3) {
    // A remembered skin that is gone takes the first one; with no skins at
    // all the style falls back to Smooth.
    if (MenuItem* skin = d.RememberedSkinEntry()) {
      d.Dummy1Click(*skin);
    } else {
      d.mAWireFrameClick(*d.mASmooth);
    }
  }

  d.Window().SetTimer(true, 500);
  return 0;
}

void EndRun(PluginState& state) {
  state.flags.Closing = true;
  SaveSettings(state.settings, state.module, state.platform);
  if (state.display) SaveFontMenu(state);
  state.display.reset();
  state.displayBitmap.reset();
  state.skinBitmap.reset();
  state.backSkinBitmap.reset();
}

}  // namespace selv
