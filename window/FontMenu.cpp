// The font submenu: one radio entry a face of the saved font list, and the
// entries' handler, which makes a face the banner's font.
#include <string>
#include <vector>

#include "library/PluginState.h"
#include "state/FontList.h"
#include "window/Vis.h"

namespace selv {

void TDisplay::RebuildFontMenu() {
  std::vector<std::string> names =
      ReadFontList(state_.platform, SettingsFileToRead(state_.module, state_.platform));
  // An empty or missing list leaves the submenu as it is.
  if (names.empty()) return;

  MenuItem& menu = *mTTFSelect;
  menu.Clear();
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string key = "Font" + std::to_string(k);
    auto entry =
        std::make_unique<MenuItem>(key, std::move(names[k]), MenuKind::Radio, &TDisplay::DMDummyClick);
    entry->Number = static_cast<int32_t>(k);
    menu.Insert(k, std::move(entry));
  }
  const int32_t font = state_.settings.Font;
  if (font >= 0 && static_cast<size_t>(font) < menu.Count()) {
    MenuItem& chosen = menu.Item(static_cast<size_t>(font));
    chosen.SetChecked(true);
    DMDummyClick(chosen);
  }
}

void TDisplay::SaveFontMenu() {
  const MenuItem& menu = *mTTFSelect;
  const std::string file = SettingsFileToWrite(state_.module, state_.platform);
  const size_t count = menu.Count();
  std::vector<ProfileEntry> entries;
  entries.reserve(count + 1);
  for (size_t k = count; k-- > 0;)
    entries.push_back(ProfileEntry{"Font" + std::to_string(k), menu.Item(k).Caption});
  entries.push_back(ProfileEntry{"FontCount", std::to_string(count)});
  state_.platform.WriteProfileStrings(kFontSection, entries, file);
}

void TDisplay::DMDummyClick(MenuItem& sender) {
  sender.SetChecked(true);
  state_.TrueTextFontName = sender.Caption;
  state_.flags.BannerFontChanged = true;
  state_.settings.Font = sender.Number;
}

}  // namespace selv
