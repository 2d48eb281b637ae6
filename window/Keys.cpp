// Single-key commands of the display window. Each key steps an option to
// its next choice through the option's own handler, or changes a field
// directly; every other key goes on to the host's main window.
#include "platform/KeyCodes.h"
#include "pluginstate/PluginState.h"
#include "window/PluginWindow.h"

namespace selv {

namespace {

// The banner text's palette indexes that the dialog's slider offers.
constexpr uint8_t kTextColourMin = 1;
constexpr uint8_t kTextColourMax = 128;

}  // namespace

void PluginWindow::Click(MenuItem& item) {
  if (item.OnClick != nullptr) (this->*(item.OnClick))(item);
}

void PluginWindow::FormKeyDown(uint16_t key, bool ctrl) {
  Settings& s = state_.settings;
  RunFlags& flags = state_.flags;
  auto clickNext = [this](MenuItem* item) {
    if (item != nullptr) Click(*item);
  };

  if (ctrl && key == 'A') {
    ToggleAlwaysOnTop(*AlwaysOnTopItem);
  } else if (ctrl && key == 'D') {
    ToggleDoubleSize(*DoubleSizeItem);
  } else if (key == key::kEscape) {
    ExitVisualisation(*ExitItem);
  } else if (key == key::kPageDown) {
    if (s.TextOffsetY > -4) --s.TextOffsetY;
  } else if (key == key::kPageUp) {
    if (s.TextOffsetY < 4) ++s.TextOffsetY;
  } else if (key == 'S') {
    const size_t count = SkinMenu->Count();
    if (count == 0) return;
    if (s.AnalyserBar != kStyleSkin) {
      LoadSkinEntry(SkinMenu->Item(0));
    } else {
      if (s.Skin >= static_cast<int32_t>(count) - 1) s.Skin = -1;
      // A negative remembered number steps to the first skin.
      const int32_t next = s.Skin < -1 ? 0 : s.Skin + 1;
      LoadSkinEntry(SkinMenu->Item(static_cast<size_t>(next)));
    }
  } else if (key == 'E') {
    const int32_t count = static_cast<int32_t>(FontMenu->Count());
    if (s.Font >= count - 1) s.Font = -1;
    if (count > 0) {
      const int32_t next = s.Font < -1 ? 0 : s.Font + 1;
      ChooseTrueTextFont(FontMenu->Item(static_cast<size_t>(next)));
    }
  } else if (key == 'G') {
    clickNext(ItemForValue(s.AnalyserBackground, {{kBackgroundFlat, ShadedBackgroundItem},
                                                  {kBackgroundShaded, DottedBackgroundItem},
                                                  {kBackgroundDotted, FlatBackgroundItem}}));
  } else if (key == 'P') {
    clickNext(ItemForValue(s.Analyser, {{kLayout3D, LayoutOriginalItem}, {kLayoutOriginal, Layout3DItem}}));
  } else if (key == 'A') {
    clickNext(ItemForValue(s.AnalyserBar, {{kStyleSmooth, LedStyleItem},
                                           {kStyleLed, WireframeStyleItem},
                                           {kStyleWireframe, SkinStyleItem},
                                           {kStyleSkin, SmoothStyleItem}}));
  } else if (key == 'K') {
    clickNext(ItemForValue(s.PeakBar, {{kPeaksNone, FallenPeaksItem},
                                       {kPeaksFirstMode, StarWarsPeaksItem},
                                       {kPeaksSecondMode, NoPeaksItem}}));
  } else if (key == 'R') {
    clickNext(ItemForValue(s.Loudness, {{40, NormalVolumeItem}, {90, HighVolumeItem}, {120, LowVolumeItem}}));
  } else if (key == 'U') {
    clickNext(ItemForValue(state_.module.delayMs,
                           {{30, CrazySpeedItem}, {20, SlowSpeedItem}, {50, NiceSpeedItem}}));
  } else if (key == 'F') {
    clickNext(ItemForValue(s.BasePos, {{kFrequenciesLower, InterleavedItem},
                                       {kFrequenciesSide, LowMidHighItem},
                                       {kFrequenciesUpper, HighMidLowItem}}));
  } else if (key == 'O') {
    ToggleOnlyCaps(*OnlyCapsItem);
  } else if (key == 'W') {
    ToggleWeirdBlur(*WeirdBlurItem);
  } else if (key == 'Y') {
    ToggleSlinkyDisplay(*SlinkyDisplayItem);
  } else if (key == 'H') {
    ToggleShowText(*ShowTextItem);
  } else if (key == 'T') {
    ToggleTrueText(*TrueTextItem);
  } else if (key == 'D') {
    ToggleFlipDrawing(*FlipDrawingItem);
  } else if (key == key::kAdd) {
    s.PalettePreset = static_cast<uint8_t>((s.PalettePreset + 1) % 10);
    flags.PaletteRequested = true;
  } else if (key == key::kSubtract) {
    s.PalettePreset = s.PalettePreset == 0 ? 9 : static_cast<uint8_t>(s.PalettePreset - 1);
    flags.PaletteRequested = true;
  } else if (key == key::kMultiply) {
    s.Divisor = s.Divisor > 3 ? 1 : static_cast<uint8_t>(s.Divisor + 1);
    flags.PaletteRequested = true;
  } else if (key == key::kDivide) {
    // Steps of ten within the dialog slider's range 1..128: past its end
    // the index wraps to 1, never to 0, which the slider cannot show.
    s.TextColorIndex =
        s.TextColorIndex > kTextColourMax - 10 ? kTextColourMin : static_cast<uint8_t>(s.TextColorIndex + 10);
    flags.PaletteRequested = true;
  } else {
    // Keys the window does not use keep the host's own controls working.
    state_.platform.PostKeyDown(state_.module.hwndParent, key);
  }
}

void PluginWindow::ContextMenu(Point screen) {
  PrepareMenuToOpen();
  if (MenuItem* chosen = window_->TrackPopupMenu(MyPopup, screen)) Click(*chosen);
}

void PluginWindow::MenuCommand(std::string_view name) {
  // As a click in the opened menu: the menu is brought up to date first, and
  // a disabled item (or one under a disabled submenu) does nothing.
  PrepareMenuToOpen();
  MenuItem* item = MyPopup.Find(name);
  if (item == nullptr || item == &MyPopup || item->OnClick == nullptr) return;
  for (const MenuItem* i = item; i != nullptr && i != &MyPopup; i = i->Parent()) {
    if (!i->Enabled) return;
  }
  Click(*item);
}

}  // namespace selv
