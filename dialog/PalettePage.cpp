// The palette editor page: key colours as nine swatches, presets, the dim
// factor, the banner's text colour, and the palette's two-row preview.
#include <algorithm>
#include <utility>

#include "dialog/ConfigDialog.h"
#include "state/SettingsFile.h"

namespace selv {

namespace {

// Fills columns left..right and rows top..bottom (all included) of the
// picture with one index; what lies outside the picture is not drawn.
void FillBlock(Picture8& picture, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t index) {
  right = std::min(right, picture.Width() - 1);
  bottom = std::min(bottom, picture.Height() - 1);
  for (int32_t y = std::max(top, 0); y <= bottom; ++y) {
    uint8_t* row = picture.Row(y);
    for (int32_t x = std::max(left, 0); x <= right; ++x) row[x] = index;
  }
}

}  // namespace

void ConfigDialog::DrawPalettePreview() {
  if (!preview_) return;
  // Each entry's rectangle is 3 columns wide at a step of 2; the lower row of
  // rectangles starts on the last row of the upper one and covers it.
  for (int32_t i = 0; i < 128; ++i) {
    FillBlock(*preview_, 2 * i, 0, 2 * i + 2, 11, static_cast<uint8_t>(i));
    FillBlock(*preview_, 2 * i, 11, 2 * i + 2, 22, static_cast<uint8_t>(128 + i));
  }
  ++previewVersion_;
}

void ConfigDialog::ApplyAndDraw() {
  if (preview_) ApplyPalette(ctx_.palette, ctx_.settings.Divisor, *preview_);
  DrawPalettePreview();
}

void ConfigDialog::ShowKeyColours() {
  for (int k = 0; k < kKeyColourCount; ++k)
    KeyColourBoxes[static_cast<size_t>(k)]->Colour = ctx_.palette.KeyColours[k];
  ApplyAndDraw();
}

void ConfigDialog::PaintPalettePreview(Control&) { DrawPalettePreview(); }

void ConfigDialog::MixColourFromSpinEdits(Control&) {
  // Each component keeps the low 8 bits of its edit's value.
  MixedColourBox.Colour = Rgb{static_cast<uint8_t>(RedSpinEdit.Value() & 0xFF),
                              static_cast<uint8_t>(GreenSpinEdit.Value() & 0xFF),
                              static_cast<uint8_t>(BlueSpinEdit.Value() & 0xFF)};
}

void ConfigDialog::SetKeyColourToMix(Control& sender) {
  for (auto& swatch : KeyColourBoxes) {
    if (&sender == swatch.get()) swatch->Colour = MixedColourBox.Colour;
  }
  for (int k = 0; k < kKeyColourCount; ++k)
    ctx_.palette.KeyColours[k] = KeyColourBoxes[static_cast<size_t>(k)]->Colour;
  ApplyAndDraw();
}

void ConfigDialog::SetTextColourFromSlider(Control&) {
  ctx_.settings.TextColorIndex = static_cast<uint8_t>(TextColourSlider.Position());
  // A move of the user's rebuilds the palette from the preset.
  if (!settingUp_) ctx_.flags.PaletteRequested = true;
}

void ConfigDialog::RunPaletteTool(Control& sender) {
  Settings& s = ctx_.settings;
  auto generate = [this](uint8_t mode) {
    // Presets are kept beside the settings file; those saved before in the
    // system's folder are still read.
    PresetFiles files;
    if (mode == SavePreset)
      files.file = FileBesideSettingsToWrite(ctx_.module, ctx_.platform, kPresetFileName);
    if (mode == LoadPreset)
      files.file = FileBesideSettingsToRead(ctx_.module, ctx_.platform, kPresetFileName);
    GeneratePalette(ctx_.palette, mode, ctx_.settings.PalettePreset, ctx_.platform, files);
  };
  // These change the key colours and the preview, not the swatches.
  const std::pair<const GlowButton*, uint8_t> operations[] = {
      {&GradientBtn, FirstToLast}, {&MirroredBtn, Mirror},       {&DarkerBtn, Darker},
      {&LighterBtn, Lighter},      {&DefaultBtn, BuiltInScheme},
  };
  for (const auto& [button, mode] : operations) {
    if (&sender == button) {
      generate(mode);
      ApplyAndDraw();
      return;
    }
  }
  if (&sender == &SaveBtn) {
    generate(SavePreset);
  } else if (&sender == &LoadBtn) {
    generate(LoadPreset);
    ShowKeyColours();
  } else if (&sender == &LeftPalBtn) {
    s.PalettePreset = s.PalettePreset == 0 ? 9 : static_cast<uint8_t>((s.PalettePreset - 1) % 10);
    generate(BuiltInScheme);
    ShowKeyColours();
  } else if (&sender == &RightPalBtn) {
    s.PalettePreset = static_cast<uint8_t>((s.PalettePreset + 1) % 10);
    generate(BuiltInScheme);
    ShowKeyColours();
  } else if (&sender == &BackDarkerBtn) {
    s.Divisor = s.Divisor < 4 ? static_cast<uint8_t>(s.Divisor + 1) : 1;
    ApplyAndDraw();
  } else if (&sender == &BackLighterBtn) {
    s.Divisor = s.Divisor > 1 ? static_cast<uint8_t>(s.Divisor - 1) : 4;
    ApplyAndDraw();
  } else if (&sender == &StepsBtn) {
    // The key colours as the swatches show them.
    SetKeyColourToMix(sender);
  }
}

}  // namespace selv
