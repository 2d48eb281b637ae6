// The popup menu's tree and the option handlers. Every path that changes an
// option (menu, keys, strip buttons, Init) goes through these handlers; they
// set check marks and settings fields and raise requests, and never draw.
#include "pluginstate/PluginState.h"
#include "render/BandOrder.h"
#include "window/PluginWindow.h"
#include "window/SkinMenu.h"

namespace selv {

namespace {

// The parent takes ownership of the new item and the caller gets a plain pointer to it, which
// stays good only as long as the parent keeps the item. Without a handler OnClick is null, and
// Click and MenuCommand then do nothing for the item.
MenuItem* Add(MenuItem* parent, const char* name, const char* caption, MenuKind kind,
              MenuHandler handler = nullptr, const char* hint = "") {
  auto item = std::make_unique<MenuItem>(name, caption, kind, handler);
  item->Hint = hint;
  return parent->Add(std::move(item));
}

void AddSeparator(MenuItem* parent) { Add(parent, "", "-", MenuKind::Separator); }

}  // namespace

// Builds the fixed part of the tree, and entries appear in the order they are added. It appends
// and never clears, so it must run once, and before anything that uses the item fields. Radio
// items under one parent form one group, so two independent choices need two submenus. Handlers
// shared by several items tell them apart by comparing the sender's address with these fields, so
// each new choice needs a field and a branch in its handler.
void PluginWindow::BuildMenu() {
  using K = MenuKind;
  MenuItem* root = &MyPopup;
  AboutItem = Add(root, "mAbout", "About Selvarinth...", K::Command, &PluginWindow::OpenConfigDialog);
  PluginMenu = Add(root, "mSelectPlugin", "(P)lugin", K::Submenu);
  Layout3DItem = Add(PluginMenu, "mSelvarinth", "Selvarinth", K::Radio, &PluginWindow::ChoosePluginLayout,
                     "Selvarinth 3D Plugin");
  LayoutOriginalItem = Add(PluginMenu, "mOriginal", "Original", K::Radio, &PluginWindow::ChoosePluginLayout,
                           "Original Kavex's Plug (2D)");
  AddSeparator(root);
  AnalyserMenu = Add(root, "mAnalyser1", "(A)nalyser", K::Submenu);
  SmoothStyleItem = Add(AnalyserMenu, "mASmooth", "Smooth", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  LedStyleItem = Add(AnalyserMenu, "mALED", "LED", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  WireframeStyleItem =
      Add(AnalyserMenu, "mAWireFrame", "Wireframe", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  SkinStyleItem = Add(AnalyserMenu, "mASkin", "Skin", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  AddSeparator(AnalyserMenu);
  BackgroundMenu = Add(AnalyserMenu, "mBackground1", "Back(g)round", K::Submenu);
  FlatBackgroundItem = Add(BackgroundMenu, "mBFlat", "Flat", K::Radio, &PluginWindow::ChooseBackground,
                           "Black background - no shading");
  ShadedBackgroundItem = Add(BackgroundMenu, "mBShaded", "Shaded", K::Radio, &PluginWindow::ChooseBackground,
                             "Shaded with current analyser mode");
  DottedBackgroundItem = Add(BackgroundMenu, "mBDotted", "Dotted", K::Radio, &PluginWindow::ChooseBackground,
                             "Shaded with dotted pattern");
  // Starts without entries. PrepareMenuToOpen empties it and has BuildSkinMenu fill it again
  // whenever the menu is about to be used.
  SkinMenu = Add(AnalyserMenu, "SkinOptions1", "Select (S)kin", K::Submenu);
  PeakMenu = Add(root, "mPeak1", "Pea(k)", K::Submenu);
  NoPeaksItem = Add(PeakMenu, "mPNone", "None", K::Radio, &PluginWindow::ChoosePeakMode);
  FallenPeaksItem = Add(PeakMenu, "mPFallen", "Fallen", K::Radio, &PluginWindow::ChoosePeakMode);
  StarWarsPeaksItem = Add(PeakMenu, "mPStarWars", "Star Wars", K::Radio, &PluginWindow::ChoosePeakMode);
  AddSeparator(root);
  GeneralOptionsMenu = Add(root, "OtherOptions1", "General Options", K::Submenu);
  FrequencyMenu = Add(GeneralOptionsMenu, "mFrequency1", "(F)requency Position", K::Submenu);
  LowMidHighItem =
      Add(FrequencyMenu, "mFUpper", "Low - Med - Hi", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  InterleavedItem =
      Add(FrequencyMenu, "mFSide", "Interleaved", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  HighMidLowItem =
      Add(FrequencyMenu, "mFLower", "Hi - Med - Lo", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  VolumeMenu = Add(GeneralOptionsMenu, "mVolume1", "Volume (R)esponse", K::Submenu);
  LowVolumeItem = Add(VolumeMenu, "mVLow", "Low", K::Radio, &PluginWindow::ChooseVolumeResponse);
  NormalVolumeItem = Add(VolumeMenu, "mVNormal", "Normal", K::Radio, &PluginWindow::ChooseVolumeResponse);
  HighVolumeItem = Add(VolumeMenu, "mVHigh", "High", K::Radio, &PluginWindow::ChooseVolumeResponse);
  UpdateSpeedMenu = Add(GeneralOptionsMenu, "UpdateSpeed1", "(U)pdate Speed", K::Submenu);
  SlowSpeedItem = Add(UpdateSpeedMenu, "Slow1", "Slow", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  NiceSpeedItem = Add(UpdateSpeedMenu, "Nice1", "Nice", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  CrazySpeedItem = Add(UpdateSpeedMenu, "Crazy1", "Crazy", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  // This check mark is itself the option: DrawFrame and RepaintDisplay read it directly, and no
  // settings field mirrors it.
  ShowFpsItem = Add(GeneralOptionsMenu, "ShowFPS1", "Show FPS :)", K::Check, &PluginWindow::ToggleFpsStamp);
  AddSeparator(GeneralOptionsMenu);
  AlwaysOnTopItem =
      Add(GeneralOptionsMenu, "AlwaysOnTop1", "Always On Top", K::Check, &PluginWindow::ToggleAlwaysOnTop);
  // FormKeyDown tests for Ctrl+A and Ctrl+D itself and calls the same handlers, so a changed
  // shortcut text needs the matching change there.
  AlwaysOnTopItem->ShortCutText = "Ctrl+A";
  DoubleSizeItem =
      Add(GeneralOptionsMenu, "DoubleSize1", "Double Size", K::Check, &PluginWindow::ToggleDoubleSize);
  DoubleSizeItem->ShortCutText = "Ctrl+D";
  SelvarinthOptionsMenu = Add(root, "SelvarinthOptions1", "Selvarinth Options", K::Submenu);
  TextDisplayMenu =
      Add(SelvarinthOptionsMenu, "mMatrix1", "Text Display", K::Submenu, nullptr, "Selvarinth only!");
  ShowTextItem = Add(TextDisplayMenu, "mDMShow", "S(h)ow Text", K::Check, &PluginWindow::ToggleShowText);
  OnlyCapsItem = Add(TextDisplayMenu, "mDMCaps", "(O)nly CAPS", K::Check, &PluginWindow::ToggleOnlyCaps,
                     "Use upper case alphabet only");
  TrueTextItem = Add(TextDisplayMenu, "mDMTrueText", "(T)rue Text", K::Check, &PluginWindow::ToggleTrueText);
  AddSeparator(TextDisplayMenu);
  // The entries come from FillFontMenu. An empty or missing list at the start of the run leaves
  // this submenu empty.
  FontMenu = Add(TextDisplayMenu, "mTTFSelect", "S(e)lect Font", K::Submenu);
  AddSeparator(SelvarinthOptionsMenu);
  FlipDrawingItem =
      Add(SelvarinthOptionsMenu, "mFlipDrawing", "Flip (D)rawing", K::Check, &PluginWindow::ToggleFlipDrawing,
          "Draw Analyser using mirror mode (Selvarinth Only!)");
  SlinkyDisplayItem = Add(SelvarinthOptionsMenu, "SlinkyDisplay1", "Slink(y) Display", K::Check,
                          &PluginWindow::ToggleSlinkyDisplay);
  WeirdBlurItem = Add(SelvarinthOptionsMenu, "mWeirdoEffect", "(W)eird Blur Effect", K::Check,
                      &PluginWindow::ToggleWeirdBlur);
  AddSeparator(root);
  ExitItem = Add(root, "mTerminate", "Exit", K::Command, &PluginWindow::ExitVisualisation);

  // The form's design checks these; Init brings them in line with the settings.
  Layout3DItem->SetChecked(true);
  // Only marks are set here. No handler runs, so settings, band order and request flags stay
  // untouched.
  SmoothStyleItem->SetChecked(true);
  FlatBackgroundItem->SetChecked(true);
  StarWarsPeaksItem->SetChecked(true);
  InterleavedItem->SetChecked(true);
  HighVolumeItem->SetChecked(true);
  NiceSpeedItem->SetChecked(true);
}

// Switches between the two layouts and adapts what depends on the layout: the band order, the
// submenus that apply, and the peak captions.
void PluginWindow::ChoosePluginLayout(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == LayoutOriginalItem) s.Analyser = kLayoutOriginal;
  if (&sender == Layout3DItem) s.Analyser = kLayout3D;
  // The layout item is passed on purpose. It matches none of the three position items, so BasePos
  // keeps its value, but the band order is filled again for the new layout. s.Analyser must
  // therefore be set before this call.
  ChooseFrequencyPosition(sender);
  const bool original = &sender == LayoutOriginalItem;
  // DrawFrame draws the song title only in the 3D layout, so its options are switched off in the
  // other one.
  TextDisplayMenu->Enabled = !original;
  FlipDrawingItem->Enabled = !original;
  // The two peak values keep their meaning as first and second mode, and only their captions
  // depend on the layout. "Fallen" names the first mode in 3D but the second in the original
  // layout, so code must go by the item or the value, never by the caption.
  FallenPeaksItem->Caption = original ? "Faded" : "Fallen";
  StarWarsPeaksItem->Caption = original ? "Fallen" : "Star Wars";
  state_.flags.RefreshRequested = true;
}

// A sender that is none of the first three items counts as the Skin choice. If the skin style is
// already active, nothing is loaded again and only the refresh is requested.
void PluginWindow::ChooseAnalyserStyle(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == SmoothStyleItem) {
    s.AnalyserBar = kStyleSmooth;
  } else if (&sender == LedStyleItem) {
    s.AnalyserBar = kStyleLed;
  } else if (&sender == WireframeStyleItem) {
    s.AnalyserBar = kStyleWireframe;
  } else if (s.AnalyserBar != kStyleSkin) {
    if (SkinMenu->Count() == 0) {
      // No skins: the style stays Smooth, and so does the check mark.
      s.AnalyserBar = kStyleSmooth;
      // The sender was marked on entry, so the mark has to be moved back to match the setting. The
      // A key relies on this too: without skins its cycle goes from Wireframe straight back to
      // Smooth.
      SmoothStyleItem->SetChecked(true);
    } else {
      s.AnalyserBar = kStyleSkin;
      // The entry cannot be null here, because the submenu was just found not to be empty.
      LoadSkinEntry(*RememberedSkinEntry());
    }
  }
  state_.flags.RefreshRequested = true;
}

// Returns null only for an empty submenu, so callers check the count first. The setting itself is
// not corrected.
MenuItem* PluginWindow::RememberedSkinEntry() {
  const size_t count = SkinMenu->Count();
  if (count == 0) return nullptr;
  // A remembered number past the end of the list (folders removed since)
  // takes the first entry, as a negative one does.
  const int32_t skin = state_.settings.Skin;
  // With three skins, a remembered 2 gives the third entry, while 3 or -1 gives the first.
  return &SkinMenu->Item(skin >= 0 && static_cast<size_t>(skin) < count ? static_cast<size_t>(skin) : 0);
}

// A sender that is neither Shaded nor Dotted selects the flat background.
void PluginWindow::ChooseBackground(MenuItem& sender) {
  sender.SetChecked(true);
  state_.settings.AnalyserBackground =
      &sender == ShadedBackgroundItem
          ? kBackgroundShaded
          : (&sender == DottedBackgroundItem ? kBackgroundDotted : kBackgroundFlat);
  state_.flags.RefreshRequested = true;
}

// Stores the mode without asking for a refresh. The values are named by mode, not by caption,
// because ChoosePluginLayout renames the items.
void PluginWindow::ChoosePeakMode(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == NoPeaksItem) s.PeakBar = kPeaksNone;
  if (&sender == FallenPeaksItem) s.PeakBar = kPeaksFirstMode;
  if (&sender == StarWarsPeaksItem) s.PeakBar = kPeaksSecondMode;
}

// Also called by ChoosePluginLayout with a layout item, which leaves BasePos alone.
void PluginWindow::ChooseFrequencyPosition(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == HighMidLowItem) s.BasePos = kFrequenciesLower;
  if (&sender == LowMidHighItem) s.BasePos = kFrequenciesUpper;
  if (&sender == InterleavedItem) s.BasePos = kFrequenciesSide;
  // The order depends on both layout and position, so it is filled only after both fields hold
  // their new values.
  FillBandOrder(state_.bands, s.Analyser, s.BasePos);
}

void PluginWindow::ChooseVolumeResponse(MenuItem& sender) {
  sender.SetChecked(true);
  // FormKeyDown's R key looks up exactly 40, 90 and 120 to find the next step. A value changed
  // only here would find no pair there, and the key would stop working from that setting.
  state_.settings.Loudness = &sender == HighVolumeItem ? 120 : (&sender == NormalVolumeItem ? 90 : 40);
}

// The choice is kept in the module's delayMs, not in Settings. FormKeyDown's U key matches the
// same 20, 30 and 50, so both places must change together.
void PluginWindow::ChooseUpdateSpeed(MenuItem& sender) {
  sender.SetChecked(true);
  if (&sender == CrazySpeedItem) state_.module.delayMs = 20;
  if (&sender == SlowSpeedItem) state_.module.delayMs = 50;
  if (&sender == NiceSpeedItem) state_.module.delayMs = 30;
}

// Nothing else needs telling: the next frame or repaint reads the mark.
void PluginWindow::ToggleFpsStamp(MenuItem& sender) { sender.SetChecked(!sender.Checked()); }

// Like the other toggles, this flips the mark first and copies it into the setting. The mark must
// agree with the setting beforehand, or the first click only brings the two together. The window
// changes at once, without waiting for a frame.
void PluginWindow::ToggleAlwaysOnTop(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.OnTop = sender.Checked();
  window_->SetTopMost(state_.settings.OnTop);
}

void PluginWindow::ToggleDoubleSize(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.DoubleSize = sender.Checked();
  state_.flags.RefreshRequested = true;
  // FollowHost sees this flag on the next frame and gives the window its new size, 550 by 232 when
  // doubled.
  state_.flags.SizeChanged = true;
}

void PluginWindow::ToggleShowText(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Matrix = sender.Checked();
  state_.flags.RefreshRequested = true;
}

// No refresh is requested, since DrawFrame passes CapsOnly along with each title it draws.
void PluginWindow::ToggleOnlyCaps(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.CapsOnly = sender.Checked();
}

void PluginWindow::ToggleTrueText(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.TrueText = sender.Checked();
}

void PluginWindow::ToggleFlipDrawing(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.TopToBottom = sender.Checked();
  // The shade tables depend on the drawing direction, so they are rebuilt after the setting has
  // its new value.
  BuildShadeTables(state_.shades, state_.settings.TopToBottom);
  state_.flags.RefreshRequested = true;
}

void PluginWindow::ToggleSlinkyDisplay(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Slinky = sender.Checked();
  state_.flags.RefreshRequested = true;
}

void PluginWindow::ToggleWeirdBlur(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Blur = sender.Checked();
  state_.flags.RefreshRequested = true;
}

void PluginWindow::ExitVisualisation(MenuItem&) {
  // Set before the application is told to end, so that a frame arriving meanwhile is dropped by
  // DrawFrame and a closing dialog does not draw its held frame.
  state_.flags.Closing = true;
  state_.platform.TerminateApplication();
}

void PluginWindow::LoadSkinEntry(MenuItem& sender) { LoadSkin(state_, *this, sender); }

// Must run before an item is looked up or shown, as ContextMenu and MenuCommand do. It deletes
// every skin entry, so a pointer to one taken earlier is no longer valid afterwards.
void PluginWindow::PrepareMenuToOpen() {
  while (SkinMenu->Count() > 0) SkinMenu->Delete(SkinMenu->Count() - 1);
  BuildSkinMenu(state_, *this);
  // Taken after the rebuild, so the enabled states follow the list as it is now.
  const bool haveSkins = SkinMenu->Count() > 0;
  SkinStyleItem->Enabled = haveSkins && state_.settings.AnalyserBar == kStyleSkin;
  SkinMenu->Enabled = haveSkins;
  BackgroundMenu->Enabled = state_.settings.AnalyserBar != kStyleSkin;
  FontMenu->Enabled = FontMenu->Count() > 0;
  const int32_t skin = state_.settings.Skin;
  // The rebuilt entries are new items, so the mark has to be set again. Unlike
  // RememberedSkinEntry, a number outside the list marks nothing: with four skins, a remembered 4
  // leaves them all unmarked.
  if (skin >= 0 && static_cast<size_t>(skin) < SkinMenu->Count()) {
    SkinMenu->Item(static_cast<size_t>(skin)).SetChecked(true);
  }
}

}  // namespace selv
