/*
 * Takes one run from start to end over the state and window held in Plugin. StartRun puts the
 * state back to its defaults, loads the settings and makes the pictures before the window, then
 * clicks the matching menu items so that the window agrees with what was loaded. EndRun releases
 * the window and the pictures, while AbandonRun leaves them standing; both raise Closing before
 * they write the settings. Render draws only while a window exists.
 */
#include "plugin/Run.h"

#include <cstring>

#include "plugin/Plugin.h"
#include "window/FrameDriver.h"
#include "window/SkinMenu.h"

namespace selv {

namespace {

constexpr int32_t kWidth = 275;
constexpr int32_t kHeight = 116;

}  // namespace

int32_t StartRun(Plugin& plugin) {
  PluginState& state = plugin.state;
  // A second Init without Quit starts over with a fresh window.
  plugin.display.reset();

  // Also clears the Closing flag that the end of an earlier run left set.
  state.flags = RunFlags{};
  state.bands.FillForRunStart();
  std::memset(state.buffers.frame, 0, kFrameBytes);
  std::memset(state.buffers.background, 0, kFrameBytes);
  state.buffers.BackgroundChanged();

  Settings& s = state.settings;
  LoadSettings(s, state.module, state.platform);

  Platform& platform = state.platform;
  // On a restart this also moves the frame out of the old bitmap before that is freed.
  SetDisplayBitmap(state, platform.CreatePicture(kWidth, kHeight));
  state.skinBitmap = platform.CreatePicture(kWidth, kHeight);
  state.backSkinBitmap = platform.CreatePicture(kWidth, kHeight);

  // Must follow the flag reset above, which would clear it again.
  state.flags.PaletteRequested = true;

  Rect host;
  if (!platform.WindowRect(state.module.hwndParent, host)) host = Rect{};

  plugin.display = std::make_unique<PluginWindow>(state);
  PluginWindow& d = *plugin.display;
  d.Window().SetToolWindowStyle();

  // The offset is from the host's top left corner. With a host at (100, 200) that is 275 wide,
  // side 3 gives (275, 0) and opens the window at (375, 200).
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

  d.AlwaysOnTopItem->SetChecked(s.OnTop);
  const bool docked = s.DockSide >= 1 && s.DockSide <= 4;
  const Point at =
      docked ? Point{host.left + d.DockOffset.x, host.top + d.DockOffset.y} : Point{s.PositionX, s.PositionY};
  const int32_t w = s.DoubleSize ? 2 * kWidth : kWidth;
  const int32_t h = s.DoubleSize ? 2 * kHeight : kHeight;
  d.Window().Place(at.x, at.y, w, h, s.OnTop);
  d.Window().Show();

  // Bring every option into line through the handlers the menu uses; a value
  // without an item invokes nothing.
  auto invoke = [&d](MenuItem* item) {
    if (item != nullptr) d.Click(*item);
  };
  invoke(ItemForValue(s.AnalyserBackground,
                      {{0, d.FlatBackgroundItem}, {1, d.ShadedBackgroundItem}, {2, d.DottedBackgroundItem}}));
  invoke(ItemForValue(s.Analyser, {{0, d.Layout3DItem}, {1, d.LayoutOriginalItem}}));
  invoke(ItemForValue(
      s.AnalyserBar,
      {{0, d.SmoothStyleItem}, {1, d.LedStyleItem}, {2, d.WireframeStyleItem}, {3, d.SkinStyleItem}}));
  invoke(ItemForValue(s.PeakBar, {{0, d.NoPeaksItem}, {1, d.FallenPeaksItem}, {2, d.StarWarsPeaksItem}}));
  invoke(
      ItemForValue(s.Loudness, {{40, d.LowVolumeItem}, {90, d.NormalVolumeItem}, {120, d.HighVolumeItem}}));
  // The speed is kept in the module record, not in the settings. A delay of 25 matches no item, so
  // nothing is clicked.
  invoke(ItemForValue(state.module.delayMs,
                      {{20, d.CrazySpeedItem}, {30, d.NiceSpeedItem}, {50, d.SlowSpeedItem}}));
  invoke(ItemForValue(s.BasePos, {{0, d.HighMidLowItem}, {1, d.InterleavedItem}, {2, d.LowMidHighItem}}));

  d.SlinkyDisplayItem->SetChecked(s.Slinky);
  d.WeirdBlurItem->SetChecked(s.Blur);
  d.OnlyCapsItem->SetChecked(s.CapsOnly);
  d.ShowTextItem->SetChecked(s.Matrix);
  d.FlipDrawingItem->SetChecked(s.TopToBottom);
  d.DoubleSizeItem->SetChecked(s.DoubleSize);
  d.TrueTextItem->SetChecked(s.TrueText);

  d.BuildFontMenu();
  BuildSkinMenu(state, d);

  // Needs the skin menu built above, as the remembered skin is one of its entries.
  if (s.AnalyserBar == 3) {
    // A remembered skin that is gone takes the first one; with no skins at
    // all the style falls back to Smooth.
    if (MenuItem* skin = d.RememberedSkinEntry()) {
      d.LoadSkinEntry(*skin);
    } else {
      d.ChooseAnalyserStyle(*d.SmoothStyleItem);
    }
  }

  // Started last, so that no tick comes while options and menus are still being set up.
  d.Window().SetTimer(true, 500);
  return 0;
}

namespace {

// The settings and, with the window, the font list.
void WriteSettings(Plugin& plugin) {
  PluginState& state = plugin.state;
  if (plugin.display) {
    plugin.display->SaveSettingsAndFonts();
  } else {
    SaveSettings(state.settings, state.module, state.platform);
  }
}

}  // namespace

// The order matters: the settings are written while the window that saves the font list still
// exists, and the window goes before the pictures it may show.
void EndRun(Plugin& plugin) {
  PluginState& state = plugin.state;
  state.flags.Closing = true;
  WriteSettings(plugin);
  plugin.display.reset();
  SetDisplayBitmap(state, nullptr);
  state.skinBitmap.reset();
  state.backSkinBitmap.reset();
}

// Neither the window nor the pictures are reset here, since the window that stays still refers to
// the state.
void AbandonRun(Plugin& plugin) {
  PluginState& state = plugin.state;
  state.flags.Closing = true;
  // The dialog is cancelled first, so that what is written is what the
  // picture shows, not the edits the user has not accepted.
  if (DialogOpen(plugin) && state.platform.OnWindowThread()) plugin.display->ConfigurationDialog->CloseBox();
  WriteSettings(plugin);
  state.platform.KeepLibraryLoaded();
}

// Without a window the answer is false, so it can be asked before the first run and after EndRun.
bool DialogOpen(const Plugin& plugin) { return plugin.display && plugin.display->DialogShowing(); }

int32_t Render(Plugin& plugin) {
  if (plugin.display) DrawFrame(plugin.state, *plugin.display);
  return 0;
}

}  // namespace selv
