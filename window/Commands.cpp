// The popup menu's tree and the option handlers. Every path that changes an
// option (menu, keys, strip buttons, Init) goes through these handlers; they
// set check marks and settings fields and raise requests, and never draw.
#include "pluginstate/PluginState.h"
#include "render/BandOrder.h"
#include "window/SkinMenu.h"
#include "window/PluginWindow.h"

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
  mAbout = Add(root, "mAbout", "About Selvarinth...", K::Command, &PluginWindow::mAboutClick);
  mSelectPlugin = Add(root, "mSelectPlugin", "(P)lugin", K::Submenu);
  mSelvarinth = Add(mSelectPlugin, "mSelvarinth", "Selvarinth", K::Radio, &PluginWindow::mOriginalClick,
                    "Selvarinth 3D Plugin");
  mOriginal = Add(mSelectPlugin, "mOriginal", "Original", K::Radio, &PluginWindow::mOriginalClick,
                  "Original Kavex's Plug (2D)");
  AddSeparator(root);
  mAnalyser1 = Add(root, "mAnalyser1", "(A)nalyser", K::Submenu);
  mASmooth = Add(mAnalyser1, "mASmooth", "Smooth", K::Radio, &PluginWindow::mAWireFrameClick);
  mALED = Add(mAnalyser1, "mALED", "LED", K::Radio, &PluginWindow::mAWireFrameClick);
  mAWireFrame = Add(mAnalyser1, "mAWireFrame", "Wireframe", K::Radio, &PluginWindow::mAWireFrameClick);
  mASkin = Add(mAnalyser1, "mASkin", "Skin", K::Radio, &PluginWindow::mAWireFrameClick);
  AddSeparator(mAnalyser1);
  mBackground1 = Add(mAnalyser1, "mBackground1", "Back(g)round", K::Submenu);
  mBFlat = Add(mBackground1, "mBFlat", "Flat", K::Radio, &PluginWindow::mBDottedClick,
               "Black background - no shading");
  mBShaded = Add(mBackground1, "mBShaded", "Shaded", K::Radio, &PluginWindow::mBDottedClick,
                 "Shaded with current analyser mode");
  mBDotted = Add(mBackground1, "mBDotted", "Dotted", K::Radio, &PluginWindow::mBDottedClick,
                 "Shaded with dotted pattern");
  SkinOptions1 = Add(mAnalyser1, "SkinOptions1", "Select (S)kin", K::Submenu);
  mPeak1 = Add(root, "mPeak1", "Pea(k)", K::Submenu);
  mPNone = Add(mPeak1, "mPNone", "None", K::Radio, &PluginWindow::mPStarWarsClick);
  mPFallen = Add(mPeak1, "mPFallen", "Fallen", K::Radio, &PluginWindow::mPStarWarsClick);
  mPStarWars = Add(mPeak1, "mPStarWars", "Star Wars", K::Radio, &PluginWindow::mPStarWarsClick);
  AddSeparator(root);
  OtherOptions1 = Add(root, "OtherOptions1", "General Options", K::Submenu);
  mFrequency1 = Add(OtherOptions1, "mFrequency1", "(F)requency Position", K::Submenu);
  mFUpper = Add(mFrequency1, "mFUpper", "Low - Med - Hi", K::Radio, &PluginWindow::mFSideClick);
  mFSide = Add(mFrequency1, "mFSide", "Interleaved", K::Radio, &PluginWindow::mFSideClick);
  mFLower = Add(mFrequency1, "mFLower", "Hi - Med - Lo", K::Radio, &PluginWindow::mFSideClick);
  mVolume1 = Add(OtherOptions1, "mVolume1", "Volume (R)esponse", K::Submenu);
  mVLow = Add(mVolume1, "mVLow", "Low", K::Radio, &PluginWindow::mVLowClick);
  mVNormal = Add(mVolume1, "mVNormal", "Normal", K::Radio, &PluginWindow::mVLowClick);
  mVHigh = Add(mVolume1, "mVHigh", "High", K::Radio, &PluginWindow::mVLowClick);
  UpdateSpeed1 = Add(OtherOptions1, "UpdateSpeed1", "(U)pdate Speed", K::Submenu);
  Slow1 = Add(UpdateSpeed1, "Slow1", "Slow", K::Radio, &PluginWindow::Crazy1Click);
  Nice1 = Add(UpdateSpeed1, "Nice1", "Nice", K::Radio, &PluginWindow::Crazy1Click);
  Crazy1 = Add(UpdateSpeed1, "Crazy1", "Crazy", K::Radio, &PluginWindow::Crazy1Click);
  ShowFPS1 = Add(OtherOptions1, "ShowFPS1", "Show FPS :)", K::Check, &PluginWindow::ShowFPS1Click);
  AddSeparator(OtherOptions1);
  AlwaysOnTop1 = Add(OtherOptions1, "AlwaysOnTop1", "Always On Top", K::Check, &PluginWindow::AlwaysOnTop1Click);
  AlwaysOnTop1->ShortCutText = "Ctrl+A";
  DoubleSize1 = Add(OtherOptions1, "DoubleSize1", "Double Size", K::Check, &PluginWindow::DoubleSize1Click);
  DoubleSize1->ShortCutText = "Ctrl+D";
  SelvarinthOptions1 = Add(root, "SelvarinthOptions1", "Selvarinth Options", K::Submenu);
  mMatrix1 = Add(SelvarinthOptions1, "mMatrix1", "Text Display", K::Submenu, nullptr, "Selvarinth only!");
  mDMShow = Add(mMatrix1, "mDMShow", "S(h)ow Text", K::Check, &PluginWindow::mDMShowClick);
  mDMCaps = Add(mMatrix1, "mDMCaps", "(O)nly CAPS", K::Check, &PluginWindow::mDMCapsClick,
                "Use upper case alphabet only");
  mDMTrueText = Add(mMatrix1, "mDMTrueText", "(T)rue Text", K::Check, &PluginWindow::mDMTrueTextClick);
  AddSeparator(mMatrix1);
  mTTFSelect = Add(mMatrix1, "mTTFSelect", "S(e)lect Font", K::Submenu);
  AddSeparator(SelvarinthOptions1);
  mFlipDrawing = Add(SelvarinthOptions1, "mFlipDrawing", "Flip (D)rawing", K::Check,
                     &PluginWindow::mFlipDrawingClick, "Draw Analyser using mirror mode (Selvarinth Only!)");
  SlinkyDisplay1 =
      Add(SelvarinthOptions1, "SlinkyDisplay1", "Slink(y) Display", K::Check, &PluginWindow::SlinkyDisplay1Click);
  mWeirdoEffect = Add(SelvarinthOptions1, "mWeirdoEffect", "(W)eird Blur Effect", K::Check,
                      &PluginWindow::mWeirdoEffectClick);
  AddSeparator(root);
  mTerminate = Add(root, "mTerminate", "Exit", K::Command, &PluginWindow::mTerminateClick);

  // The form's design checks these; Init brings them in line with the settings.
  mSelvarinth->SetChecked(true);
  mASmooth->SetChecked(true);
  mBFlat->SetChecked(true);
  mPStarWars->SetChecked(true);
  mFSide->SetChecked(true);
  mVHigh->SetChecked(true);
  Nice1->SetChecked(true);
}

void PluginWindow::mOriginalClick(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mOriginal) s.Analyser = 1;
  if (&sender == mSelvarinth) s.Analyser = 0;
  mFSideClick(sender);
  const bool original = &sender == mOriginal;
  mMatrix1->Enabled = !original;
  mFlipDrawing->Enabled = !original;
  mPFallen->Caption = original ? "Faded" : "Fallen";
  mPStarWars->Caption = original ? "Fallen" : "Star Wars";
  state_.flags.RefreshRequested = true;
}

void PluginWindow::mAWireFrameClick(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mASmooth) {
    s.AnalyserBar = 0;
  } else if (&sender == mALED) {
    s.AnalyserBar = 1;
  } else if (&sender == mAWireFrame) {
    s.AnalyserBar = 2;
  } else if (s.AnalyserBar != 3) {
    if (SkinOptions1->Count() == 0) {
      // No skins: the style stays Smooth, and so does the check mark.
      s.AnalyserBar = 0;
      mASmooth->SetChecked(true);
    } else {
      s.AnalyserBar = 3;
      Dummy1Click(*RememberedSkinEntry());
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

void PluginWindow::mBDottedClick(MenuItem& sender) {
  sender.SetChecked(true);
  state_.settings.AnalyserBackground = &sender == mBShaded ? 1 : (&sender == mBDotted ? 2 : 0);
  state_.flags.RefreshRequested = true;
}

void PluginWindow::mPStarWarsClick(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mPNone) s.PeakBar = 0;
  if (&sender == mPFallen) s.PeakBar = 1;
  if (&sender == mPStarWars) s.PeakBar = 2;
}

void PluginWindow::mFSideClick(MenuItem& sender) {
  sender.SetChecked(true);
  Settings& s = state_.settings;
  if (&sender == mFLower) s.BasePos = 0;
  if (&sender == mFUpper) s.BasePos = 2;
  if (&sender == mFSide) s.BasePos = 1;
  FillBandOrder(state_.bands, s.Analyser, s.BasePos);
}

void PluginWindow::mVLowClick(MenuItem& sender) {
  sender.SetChecked(true);
  state_.settings.Loudness = &sender == mVHigh ? 120 : (&sender == mVNormal ? 90 : 40);
}

void PluginWindow::Crazy1Click(MenuItem& sender) {
  sender.SetChecked(true);
  if (&sender == Crazy1) state_.module.delayMs = 20;
  if (&sender == Slow1) state_.module.delayMs = 50;
  if (&sender == Nice1) state_.module.delayMs = 30;
}

void PluginWindow::ShowFPS1Click(MenuItem& sender) { sender.SetChecked(!sender.Checked()); }

void PluginWindow::AlwaysOnTop1Click(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.OnTop = sender.Checked();
  window_->SetTopMost(state_.settings.OnTop);
}

void PluginWindow::DoubleSize1Click(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.DoubleSize = sender.Checked();
  state_.flags.RefreshRequested = true;
  state_.flags.SizeChanged = true;
}

void PluginWindow::mDMShowClick(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Matrix = sender.Checked();
  state_.flags.RefreshRequested = true;
}

void PluginWindow::mDMCapsClick(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.CapsOnly = sender.Checked();
}

void PluginWindow::mDMTrueTextClick(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.TrueText = sender.Checked();
}

void PluginWindow::mFlipDrawingClick(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.TopToBottom = sender.Checked();
  BuildShadeTables(state_.shades, state_.settings.TopToBottom);
  state_.flags.RefreshRequested = true;
}

void PluginWindow::SlinkyDisplay1Click(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Slinky = sender.Checked();
  state_.flags.RefreshRequested = true;
}

void PluginWindow::mWeirdoEffectClick(MenuItem& sender) {
  sender.SetChecked(!sender.Checked());
  state_.settings.Blur = sender.Checked();
  state_.flags.RefreshRequested = true;
}

void PluginWindow::mTerminateClick(MenuItem&) {
  state_.flags.Closing = true;
  state_.platform.TerminateApplication();
}

void PluginWindow::Dummy1Click(MenuItem& sender) { LoadSkin(state_, *this, sender); }

void PluginWindow::MyPopupPopup() {
  while (SkinOptions1->Count() > 0) SkinOptions1->Delete(SkinOptions1->Count() - 1);
  BuildSkinMenu(state_, *this);
  const bool haveSkins = SkinOptions1->Count() > 0;
  mASkin->Enabled = haveSkins && state_.settings.AnalyserBar == 3;
  SkinOptions1->Enabled = haveSkins;
  mBackground1->Enabled = state_.settings.AnalyserBar != 3;
  mTTFSelect->Enabled = mTTFSelect->Count() > 0;
  const int32_t skin = state_.settings.Skin;
  if (skin >= 0 && static_cast<size_t>(skin) < SkinOptions1->Count()) {
    SkinOptions1->Item(static_cast<size_t>(skin)).SetChecked(true);
  }
}

}  // namespace selv
