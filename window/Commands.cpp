// The popup menu's tree and the option handlers. Every path that changes an
// option (menu, keys, strip buttons, Init) goes through these handlers; they
// set check marks and settings fields and raise requests, and never draw.
#include "pluginstate/PluginState.h"
#include "render/BandOrder.h"
#include "window/PluginWindow.h"
#include "window/SkinMenu.h"

namespace selv {

namespace {

MenuItem* Add(MenuItem* parent, const char* name, const char* caption, MenuKind kind,
              MenuHandler handler = nullptr, const char* hint = "") {
  auto item = std::make_unique<MenuItem>(name, caption, kind, handler);
  item->Hint = hint;
  return parent->Add(std::move(item));
}

void AddSeparator(MenuItem* parent) { Add(parent, "", "-", MenuKind::Separator); }

}  // namespace

void PluginWindow::BuildMenu() {
  using K = MenuKind;
  MenuItem* root = &MyPopup;
  mAbout = Add(root, "mAbout", "About Selvarinth...", K::Command, &PluginWindow::OpenConfigDialog);
  mSelectPlugin = Add(root, "mSelectPlugin", "(P)lugin", K::Submenu);
  mSelvarinth = Add(mSelectPlugin, "mSelvarinth", "Selvarinth", K::Radio, &PluginWindow::ChoosePluginLayout,
                    "Selvarinth 3D Plugin");
  mOriginal = Add(mSelectPlugin, "mOriginal", "Original", K::Radio, &PluginWindow::ChoosePluginLayout,
                  "Original Kavex's Plug (2D)");
  AddSeparator(root);
  mAnalyser1 = Add(root, "mAnalyser1", "(A)nalyser", K::Submenu);
  mASmooth = Add(mAnalyser1, "mASmooth", "Smooth", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  mALED = Add(mAnalyser1, "mALED", "LED", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  mAWireFrame = Add(mAnalyser1, "mAWireFrame", "Wireframe", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  mASkin = Add(mAnalyser1, "mASkin", "Skin", K::Radio, &PluginWindow::ChooseAnalyserStyle);
  AddSeparator(mAnalyser1);
  mBackground1 = Add(mAnalyser1, "mBackground1", "Back(g)round", K::Submenu);
  mBFlat = Add(mBackground1, "mBFlat", "Flat", K::Radio, &PluginWindow::ChooseBackground,
               "Black background - no shading");
  mBShaded = Add(mBackground1, "mBShaded", "Shaded", K::Radio, &PluginWindow::ChooseBackground,
                 "Shaded with current analyser mode");
  mBDotted = Add(mBackground1, "mBDotted", "Dotted", K::Radio, &PluginWindow::ChooseBackground,
                 "Shaded with dotted pattern");
  SkinOptions1 = Add(mAnalyser1, "SkinOptions1", "Select (S)kin", K::Submenu);
  mPeak1 = Add(root, "mPeak1", "Pea(k)", K::Submenu);
  mPNone = Add(mPeak1, "mPNone", "None", K::Radio, &PluginWindow::ChoosePeakMode);
  mPFallen = Add(mPeak1, "mPFallen", "Fallen", K::Radio, &PluginWindow::ChoosePeakMode);
  mPStarWars = Add(mPeak1, "mPStarWars", "Star Wars", K::Radio, &PluginWindow::ChoosePeakMode);
  AddSeparator(root);
  OtherOptions1 = Add(root, "OtherOptions1", "General Options", K::Submenu);
  mFrequency1 = Add(OtherOptions1, "mFrequency1", "(F)requency Position", K::Submenu);
  mFUpper = Add(mFrequency1, "mFUpper", "Low - Med - Hi", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  mFSide = Add(mFrequency1, "mFSide", "Interleaved", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  mFLower = Add(mFrequency1, "mFLower", "Hi - Med - Lo", K::Radio, &PluginWindow::ChooseFrequencyPosition);
  mVolume1 = Add(OtherOptions1, "mVolume1", "Volume (R)esponse", K::Submenu);
  mVLow = Add(mVolume1, "mVLow", "Low", K::Radio, &PluginWindow::ChooseVolumeResponse);
  mVNormal = Add(mVolume1, "mVNormal", "Normal", K::Radio, &PluginWindow::ChooseVolumeResponse);
  mVHigh = Add(mVolume1, "mVHigh", "High", K::Radio, &PluginWindow::ChooseVolumeResponse);
  UpdateSpeed1 = Add(OtherOptions1, "UpdateSpeed1", "(U)pdate Speed", K::Submenu);
  Slow1 = Add(UpdateSpeed1, "Slow1", "Slow", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  Nice1 = Add(UpdateSpeed1, "Nice1", "Nice", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  Crazy1 = Add(UpdateSpeed1, "Crazy1", "Crazy", K::Radio, &PluginWindow::ChooseUpdateSpeed);
  ShowFPS1 = Add(OtherOptions1, "ShowFPS1", "Show FPS :)", K::Check, &PluginWindow::ToggleFpsStamp);
  AddSeparator(OtherOptions1);
  AlwaysOnTop1 =
      Add(OtherOptions1, "AlwaysOnTop1", "Always On Top", K::Check, &PluginWindow::ToggleAlwaysOnTop);
  AlwaysOnTop1->ShortCutText = "Ctrl+A";
  DoubleSize1 = Add(OtherOptions1, "DoubleSize1", "Double Size", K::Check, &PluginWindow::ToggleDoubleSize);
  DoubleSize1->ShortCutText = "Ctrl+D";
  SelvarinthOptions1 = Add(root, "SelvarinthOptions1", "Selvarinth Options", K::Submenu);
  mMatrix1 = Add(SelvarinthOptions1, "mMatrix1", "Text Display", K::Submenu, nullptr, "Selvarinth only!");
  mDMShow = Add(mMatrix1, "mDMShow", "S(h)ow Text", K::Check, &PluginWindow::ToggleShowText);
  mDMCaps = Add(mMatrix1, "mDMCaps", "(O)nly CAPS", K::Check, &PluginWindow::ToggleOnlyCaps,
                "Use upper case alphabet only");
  mDMTrueText = Add(mMatrix1, "mDMTrueText", "(T)rue Text", K::Check, &PluginWindow::ToggleTrueText);
  AddSeparator(mMatrix1);
  mTTFSelect = Add(mMatrix1, "mTTFSelect", "S(e)lect Font", K::Submenu);
  AddSeparator(SelvarinthOptions1);
  mFlipDrawing = Add(SelvarinthOptions1, "mFlipDrawing", "Flip (D)rawing", K::Check,
                     &PluginWindow::ToggleFlipDrawing, "Draw Analyser using mirror mode (Selvarinth Only!)");
  SlinkyDisplay1 = Add(SelvarinthOptions1, "SlinkyDisplay1", "Slink(y) Display", K::Check,
                       &PluginWindow::ToggleSlinkyDisplay);
  mWeirdoEffect = Add(SelvarinthOptions1, "mWeirdoEffect", "(W)eird Blur Effect", K::Check,
                      &PluginWindow::ToggleWeirdBlur);
  AddSeparator(root);
  mTerminate = Add(root, "mTerminate", "Exit", K::Command, &PluginWindow::ExitVisualisation);

  // The form's design checks these; Init brings them in line with the settings.
  mSelvarinth->SetChecked(true);
  mASmooth->SetChecked(true);
  mBFlat->SetChecked(true);
  mPStarWars->SetChecked(true);
  mFSide->SetChecked(true);
  mVHigh->SetChecked(true);
  Nice1->SetChecked(true);
}

void PluginWindow::ChoosePluginLayout(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mOriginal) s.Analyser = kLayoutOriginal;
  if (&sender == mSelvarinth) s.Analyser = kLayout3D;
  ChooseFrequencyPosition(sender);
  const bool original = &sender == mOriginal;
  mMatrix1->Enabled = !original;
  mFlipDrawing->Enabled = !original;
  mPFallen->Caption = original ? "Faded" : "Fallen";
  mPStarWars->Caption = original ? "Fallen" : "Star Wars";
  state_.flags.RefreshRequested = true;
}

void PluginWindow::ChooseAnalyserStyle(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mASmooth) {
    s.AnalyserBar = kStyleSmooth;
  } else if (&sender == mALED) {
    s.AnalyserBar = kStyleLed;
  } else if (&sender == mAWireFrame) {
    s.AnalyserBar = kStyleWireframe;
  } else if (s.AnalyserBar != kStyleSkin) {
    if (SkinOptions1->Count() == 0) {
      // No skins: the style stays Smooth, and so does the check mark.
      s.AnalyserBar = kStyleSmooth;
      mASmooth->SetChecked(true);
    } else {
      s.AnalyserBar = kStyleSkin;
      LoadSkinEntry(*RememberedSkinEntry());
    }
  }
  state_.flags.RefreshRequested = true;
}

MenuItem* PluginWindow::RememberedSkinEntry() {
  const size_t count = SkinOptions1->Count();
  if (count == 0) return nullptr;
  // A remembered number past the end of the list (folders removed since)
  // takes the first entry, as a negative one does.
  const int32_t skin = state_.settings.Skin;
  return &SkinOptions1->Item(skin >= 0 && static_cast<size_t>(skin) < count ? static_cast<size_t>(skin) : 0);
}

void PluginWindow::ChooseBackground(MenuItem& sender) {
  sender.SetChecked(true);
  state_.settings.AnalyserBackground =
      &sender == mBShaded ? kBackgroundShaded : (&sender == mBDotted ? kBackgroundDotted : kBackgroundFlat);
  state_.flags.RefreshRequested = true;
}

void PluginWindow::ChoosePeakMode(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mPNone) s.PeakBar = kPeaksNone;
  if (&sender == mPFallen) s.PeakBar = kPeaksFirstMode;
  if (&sender == mPStarWars) s.PeakBar = kPeaksSecondMode;
}

void PluginWindow::ChooseFrequencyPosition(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mFLower) s.BasePos = kFrequenciesLower;
  if (&sender == mFUpper) s.BasePos = kFrequenciesUpper;
  if (&sender == mFSide) s.BasePos = kFrequenciesSide;
  FillBandOrder(state_.bands, s.Analyser, s.BasePos);
}

void PluginWindow::ChooseVolumeResponse(MenuItem& sender) {
  sender.SetChecked(true);
  state_.settings.Loudness = &sender == mVHigh ? 120 : (&sender == mVNormal ? 90 : 40);
}

void PluginWindow::ChooseUpdateSpeed(MenuItem& sender) {
  sender.SetChecked(true);
  if (&sender == Crazy1) state_.module.delayMs = 20;
  if (&sender == Slow1) state_.module.delayMs = 50;
  if (&sender == Nice1) state_.module.delayMs = 30;
}

void PluginWindow::ToggleFpsStamp(MenuItem& sender) { sender.SetChecked(!sender.Checked()); }

void PluginWindow::ToggleAlwaysOnTop(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.OnTop = sender.Checked();
  window_->SetTopMost(state_.settings.OnTop);
}

void PluginWindow::ToggleDoubleSize(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.DoubleSize = sender.Checked();
  state_.flags.RefreshRequested = true;
  state_.flags.SizeChanged = true;
}

void PluginWindow::ToggleShowText(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Matrix = sender.Checked();
  state_.flags.RefreshRequested = true;
}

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
  state_.flags.Closing = true;
  state_.platform.TerminateApplication();
}

void PluginWindow::LoadSkinEntry(MenuItem& sender) { LoadSkin(state_, *this, sender); }

void PluginWindow::PrepareMenuToOpen() {
  while (SkinOptions1->Count() > 0) SkinOptions1->Delete(SkinOptions1->Count() - 1);
  BuildSkinMenu(state_, *this);
  const bool haveSkins = SkinOptions1->Count() > 0;
  mASkin->Enabled = haveSkins && state_.settings.AnalyserBar == kStyleSkin;
  SkinOptions1->Enabled = haveSkins;
  mBackground1->Enabled = state_.settings.AnalyserBar != kStyleSkin;
  mTTFSelect->Enabled = mTTFSelect->Count() > 0;
  const int32_t skin = state_.settings.Skin;
  if (skin >= 0 && static_cast<size_t>(skin) < SkinOptions1->Count()) {
    SkinOptions1->Item(static_cast<size_t>(skin)).SetChecked(true);
  }
}

}  // namespace selv
