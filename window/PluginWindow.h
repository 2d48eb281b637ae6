// The display window: a borderless tool window that docks to the host's
// main window, snaps while dragged, carries the overlay strip's buttons,
// keeps frames coming when the host is idle, and owns the popup menu with
// the option handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dialog/ConfigDialog.h"
#include "platform/Platform.h"
#include "state/RunFlags.h"
#include "window/Menu.h"

namespace selv {

struct PluginState;

class PluginWindow final : public WindowEvents, public DialogHost {
 public:
  explicit PluginWindow(PluginState& state);
  ~PluginWindow() override;

  DisplayWindow& Window() { return *window_; }

  // Docking step of every frame.
  void FollowHost();
  // The start of every frame (render/Compositor); the end of the exit
  // animation ends the visualisation.
  void Compose();
  uint8_t StripHitTest(int32_t x, int32_t y) const;

  // WindowEvents
  void FormPaint() override;
  void FormResize() override;
  void FormMouseDown(MouseButton button, Point client) override;
  void FormMouseMove(Point client) override;
  void FormMouseUp(MouseButton button, Point client) override;
  void FormKeyDown(uint16_t key, bool ctrl) override;
  void ContextMenu(Point screen) override;
  void MenuCommand(std::string_view name) override;
  void TimerTimer() override;
  void WMWindowPosChanging(WindowPos& pos) override;
  void HostFrameArrived(const HostFrame& frame) override;

  // DialogHost
  void SetDisplayTimer(bool enabled) override;
  void RebuildFontMenu() override;
  void SaveSettingsAndFonts() override;
  Picture8* DisplayBitmap() override;

  // While the configuration dialog is open no frame is drawn: a host frame
  // that arrives meanwhile is kept (the latest one) and drawn when the
  // dialog closes. True when the frame was kept.
  bool HoldFrameWhileDialogOpen(const HostFrame& frame);
  bool DialogShowing() const { return ConfigurationDialog && ConfigurationDialog->IsShowing(); }

  // Runs the item's handler with the item as sender.
  void Click(MenuItem& item);

  // Option handlers shared by the menu, the keys, the strip and Init.
  void OpenConfigDialog(MenuItem& sender);
  void ChoosePluginLayout(MenuItem& sender);
  void ChooseAnalyserStyle(MenuItem& sender);
  void ChooseBackground(MenuItem& sender);
  void ChoosePeakMode(MenuItem& sender);
  void ChooseFrequencyPosition(MenuItem& sender);
  void ChooseVolumeResponse(MenuItem& sender);
  void ChooseUpdateSpeed(MenuItem& sender);
  void ToggleFpsStamp(MenuItem& sender);
  void ToggleAlwaysOnTop(MenuItem& sender);
  void ToggleDoubleSize(MenuItem& sender);
  void ToggleShowText(MenuItem& sender);
  void ToggleOnlyCaps(MenuItem& sender);
  void ToggleTrueText(MenuItem& sender);
  void ToggleFlipDrawing(MenuItem& sender);
  void ToggleSlinkyDisplay(MenuItem& sender);
  void ToggleWeirdBlur(MenuItem& sender);
  void ExitVisualisation(MenuItem& sender);
  void LoadSkinEntry(MenuItem& sender);
  void ChooseTrueTextFont(MenuItem& sender);
  // Runs just before the popup menu opens.
  void PrepareMenuToOpen();
  // Builds the font submenu from the saved list at the start of the run and
  // chooses the remembered font; an empty list leaves the submenu as it is.
  void BuildFontMenu();
  // Writes the font submenu's captions back to the saved font list.
  void SaveFontMenu();
  // The skin entry that entering the Skin style loads; null without skins.
  MenuItem* RememberedSkinEntry();

  // Placement state.
  Point DockOffset;
  Size LastHostSize;

  // The menu tree and its named items.
  MenuItem MyPopup{"MyPopup", "", MenuKind::Submenu};
  MenuItem* AboutItem;
  MenuItem* PluginMenu;
  MenuItem* Layout3DItem;
  MenuItem* LayoutOriginalItem;
  MenuItem* AnalyserMenu;
  MenuItem* SmoothStyleItem;
  MenuItem* LedStyleItem;
  MenuItem* WireframeStyleItem;
  MenuItem* SkinStyleItem;
  MenuItem* BackgroundMenu;
  MenuItem* FlatBackgroundItem;
  MenuItem* ShadedBackgroundItem;
  MenuItem* DottedBackgroundItem;
  MenuItem* SkinMenu;
  MenuItem* PeakMenu;
  MenuItem* NoPeaksItem;
  MenuItem* FallenPeaksItem;
  MenuItem* StarWarsPeaksItem;
  MenuItem* GeneralOptionsMenu;
  MenuItem* FrequencyMenu;
  MenuItem* LowMidHighItem;
  MenuItem* InterleavedItem;
  MenuItem* HighMidLowItem;
  MenuItem* VolumeMenu;
  MenuItem* LowVolumeItem;
  MenuItem* NormalVolumeItem;
  MenuItem* HighVolumeItem;
  MenuItem* UpdateSpeedMenu;
  MenuItem* SlowSpeedItem;
  MenuItem* NiceSpeedItem;
  MenuItem* CrazySpeedItem;
  MenuItem* ShowFpsItem;
  MenuItem* AlwaysOnTopItem;
  MenuItem* DoubleSizeItem;
  MenuItem* SelvarinthOptionsMenu;
  MenuItem* TextDisplayMenu;
  MenuItem* ShowTextItem;
  MenuItem* OnlyCapsItem;
  MenuItem* TrueTextItem;
  MenuItem* FontMenu;
  MenuItem* FlipDrawingItem;
  MenuItem* SlinkyDisplayItem;
  MenuItem* WeirdBlurItem;
  MenuItem* ExitItem;

  // Created with the window and freed with it.
  std::unique_ptr<ConfigDialog> ConfigurationDialog;

 private:
  void BuildMenu();
  // The font submenu from the saved list; `afterSave` when the dialog has
  // just written that list (see RebuildFontMenu and BuildFontMenu).
  void FillFontMenu(bool afterSave);
  Size WindowSize() const;

  PluginState& state_;
  std::unique_ptr<DisplayWindow> window_;
  std::optional<HostFrame> heldFrame_;
};

}  // namespace selv
