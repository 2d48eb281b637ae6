#include "window/SkinMenu.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/PluginState.h"
#include "window/SkinBitmap.h"
#include "window/Vis.h"

namespace selv {

void BuildSkinMenu(PluginState& state, TDisplay& display) {
  const std::string base = PluginFolder(state.module, state.platform) + "selvskin\\";
  state.SkinCatalogue.clear();
  for (const FolderEntry& entry : state.platform.ListFolder(base + "*")) {
    if (entry.name == "." || entry.name == "..") continue;
    // Only a plain folder is a skin: no file, and no folder that carries
    // any attribute besides the directory bit.
    if (entry.attributes != kAttributeDirectory) continue;
    auto item = std::make_unique<MenuItem>(entry.name, entry.name, MenuKind::Radio, &TDisplay::Dummy1Click);
    item->Number = static_cast<int32_t>(display.SkinOptions1->Count());
    display.SkinOptions1->Add(std::move(item));
    state.SkinCatalogue.push_back(base + entry.name);
  }
}

namespace {

// Skin files larger than this are not pictures of the window's size.
constexpr size_t kMaxSkinFileBytes = 64u << 20;

// Reads and decodes one skin picture into a 275 x 116 index picture.
bool LoadPicture(Platform& platform, const std::string& path, Picture8& picture) {
  std::vector<uint8_t> bytes;
  if (!platform.ReadFileBytes(path, kMaxSkinFileBytes, bytes)) return false;
  const std::optional<SkinPicture> decoded = DecodeBmp(bytes);
  if (!decoded) return false;
  const auto fitted = std::make_unique<uint8_t[][kFrameBytes]>(1);
  FitToFrame(*decoded, fitted[0]);
  for (int32_t y = 0; y < kFrameHeight; ++y)
    std::memcpy(picture.Row(y), fitted[0] + y * kFrameWidth, kFrameWidth);
  return true;
}

void ReportMissing(Platform& platform, const std::string& folder, const char* file) {
  platform.ShowMessage("Skin file \"" + folder + file + "\" was not found!", "Selvarinth Error!",
                       MessageIcon::Error);
}

}  // namespace

void LoadSkin(PluginState& state, TDisplay& display, MenuItem& entry) {
  // Entering the Skin style loads the remembered skin first; when that is
  // the very entry chosen, it is loaded once, not twice with two reports.
  if (state.settings.AnalyserBar != 3 && display.RememberedSkinEntry() == &entry) {
    display.mASkin->SetChecked(true);
    state.settings.AnalyserBar = 3;
  } else {
    display.mAWireFrameClick(*display.mASkin);
  }
  Platform& platform = state.platform;
  const bool known = entry.Number >= 0 && static_cast<size_t>(entry.Number) < state.SkinCatalogue.size();
  const std::string folder = known ? state.SkinCatalogue[static_cast<size_t>(entry.Number)] : std::string();

  if (!known || !LoadPicture(platform, folder + "\\skin.bmp", *state.skinBitmap)) {
    state.skinBitmap = platform.CreatePicture(kFrameWidth, kFrameHeight);
    display.mAWireFrameClick(*display.mASmooth);
    ReportMissing(platform, folder, "\\skin.bmp");
  }
  if (!known || !LoadPicture(platform, folder + "\\backskin.bmp", *state.backSkinBitmap)) {
    state.backSkinBitmap = platform.CreatePicture(kFrameWidth, kFrameHeight);
    ReportMissing(platform, folder, "\\backskin.bmp");
    display.mAWireFrameClick(*display.mASmooth);
  }

  entry.SetChecked(true);
  state.settings.Skin = entry.Number;
  state.flags.RefreshRequested = true;
}

}  // namespace selv
