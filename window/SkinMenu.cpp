#include "window/SkinMenu.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pluginstate/PluginState.h"
#include "window/PluginWindow.h"
#include "window/SkinBitmap.h"

namespace selv {

void BuildSkinMenu(PluginState& state, PluginWindow& display) {
  const std::string base = PluginFolder(state.module, state.platform) + "selvskin\\";
  state.skinCatalogue.clear();
  for (const FolderEntry& entry : state.platform.ListFolder(base + "*")) {
    if (entry.name == "." || entry.name == "..") continue;
    // Every folder is a skin, whatever other attributes it carries (a skin
    // unpacked from an archive or copied from a CD is read-only or has the
    // archive bit); a file is not.
    if ((entry.attributes & kAttributeDirectory) == 0) continue;
    auto item =
        std::make_unique<MenuItem>(entry.name, entry.name, MenuKind::Radio, &PluginWindow::LoadSkinEntry);
    item->Number = static_cast<int32_t>(display.SkinMenu->Count());
    display.SkinMenu->Add(std::move(item));
    state.skinCatalogue.push_back(base + entry.name);
  }
}

namespace {

// Skin files larger than this are not pictures of the window's size.
constexpr size_t kMaxSkinFileBytes = 64u << 20;

// Why a skin picture did not load.
enum class PictureFault { None, Missing, Unusable };

// Reads and decodes one skin picture into a 275 x 116 index picture. A file
// that is there but cannot be read as an 8-bit bitmap is told apart from a
// missing one, so that the report names the real fault.
PictureFault LoadPicture(Platform& platform, const std::string& path, Picture8& picture) {
  std::vector<uint8_t> bytes;
  if (!platform.ReadFileBytes(path, kMaxSkinFileBytes, bytes)) {
    return platform.FileExists(path) ? PictureFault::Unusable : PictureFault::Missing;
  }
  const std::optional<SkinPicture> decoded = DecodeBmp(bytes);
  if (!decoded) return PictureFault::Unusable;
  const auto fitted = std::make_unique<uint8_t[][kFrameBytes]>(1);
  FitToFrame(*decoded, fitted[0]);
  for (int32_t y = 0; y < kFrameHeight; ++y)
    std::memcpy(picture.Row(y), fitted[0] + y * kFrameWidth, kFrameWidth);
  return PictureFault::None;
}

void ReportFault(Platform& platform, const std::string& folder, const char* file, PictureFault fault) {
  const char* what = fault == PictureFault::Unusable ? " is not an 8-bit bitmap!" : " was not found!";
  platform.ShowMessage("Skin file \"" + folder + file + "\"" + what, "Selvarinth Error!", MessageIcon::Error);
}

}  // namespace

void LoadSkin(PluginState& state, PluginWindow& display, MenuItem& entry) {
  // Choosing a skin enters the Skin style with that skin alone. The
  // remembered skin is not loaded on the way: a broken one would report its
  // own files and send the style back to Smooth after the chosen skin had
  // loaded. (Entering the style without a choice, through its menu item or
  // the A key, loads the remembered skin through this very function.)
  display.SkinStyleItem->SetChecked(true);
  state.settings.AnalyserBar = kStyleSkin;
  Platform& platform = state.platform;
  const bool known = entry.Number >= 0 && static_cast<size_t>(entry.Number) < state.skinCatalogue.size();
  const std::string folder = known ? state.skinCatalogue[static_cast<size_t>(entry.Number)] : std::string();

  const auto load = [&](const char* file, Picture8& picture) {
    return known ? LoadPicture(platform, folder + file, picture) : PictureFault::Missing;
  };
  if (const PictureFault fault = load("\\skin.bmp", *state.skinBitmap); fault != PictureFault::None) {
    state.skinBitmap = platform.CreatePicture(kFrameWidth, kFrameHeight);
    display.ChooseAnalyserStyle(*display.SmoothStyleItem);
    ReportFault(platform, folder, "\\skin.bmp", fault);
  }
  if (const PictureFault fault = load("\\backskin.bmp", *state.backSkinBitmap); fault != PictureFault::None) {
    state.backSkinBitmap = platform.CreatePicture(kFrameWidth, kFrameHeight);
    ReportFault(platform, folder, "\\backskin.bmp", fault);
    display.ChooseAnalyserStyle(*display.SmoothStyleItem);
  }

  entry.SetChecked(true);
  state.settings.Skin = entry.Number;
  state.flags.RefreshRequested = true;
}

}  // namespace selv
