/*
 * Keeps the font submenu in step with its section of the settings file. Loading turns numbered
 * keys into radio entries whose Number is their position and clicks the remembered one; saving
 * writes the captions back under the same keys. settings.Font holds the chosen entry's Number,
 * which ties it to the list order.
 */
#include "window/FontList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/PluginState.h"
#include "window/Vis.h"

namespace selv {

void BuildFontMenu(PluginState& state) {
  TDisplay& display = *state.display;
  const std::string file = SettingsFileToRead(state.module, state.platform);
  const int32_t count =
      std::min(state.platform.ReadProfileInt(kFontSection, "FontCount", 0, file), kMaxFontEntries);
  // An empty or missing list leaves the submenu as it is.
  if (count <= 0) return;

  MenuItem& menu = *display.mTTFSelect;
  menu.Clear();
  for (int32_t k = 0; k < count; ++k) {
    const std::string key = "Font" + std::to_string(k);
    std::string name = state.platform.ReadProfileString(kFontSection, key, "Arial", file, kFontNameBuffer);
    auto entry = std::make_unique<MenuItem>(key, std::move(name), MenuKind::Radio, &TDisplay::DMDummyClick);
    entry->Number = k;
    menu.Insert(static_cast<size_t>(k), std::move(entry));
  }
  const int32_t font = state.settings.Font;
  // A remembered number outside the list, such as -1, or 5 with 3 entries, leaves the new entries
  // unchecked and clicks nothing.
  if (font >= 0 && font < count) {
    MenuItem& chosen = menu.Item(static_cast<size_t>(font));
    chosen.SetChecked(true);
    display.DMDummyClick(chosen);
  }
}

void SaveFontMenu(PluginState& state) {
  const MenuItem& menu = *state.display->mTTFSelect;
  const std::string file = SettingsFileToWrite(state.module, state.platform);
  const size_t count = menu.Count();
  std::vector<ProfileEntry> entries;
  entries.reserve(count + 1);
  // Testing k before lowering it lets the unsigned index stop at 0: a count of 3 gives Font2,
  // Font1, Font0, and a count of 0 gives none.
  for (size_t k = count; k-- > 0;)
    entries.push_back(ProfileEntry{"Font" + std::to_string(k), menu.Item(k).Caption});
  entries.push_back(ProfileEntry{"FontCount", std::to_string(count)});
  state.platform.WriteProfileStrings(kFontSection, entries, file);
}

void ChooseFont(PluginState& state, MenuItem& entry) {
  entry.SetChecked(true);
  state.TrueTextFontName = entry.Caption;
  state.flags.BannerFontChanged = true;
  state.settings.Font = entry.Number;
}

}  // namespace selv
