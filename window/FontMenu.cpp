// The font submenu: one radio entry a face of the saved font list, and the
// entries' handler, which makes a face the banner's font.
#include <optional>
#include <string>
#include <vector>

#include "pluginstate/PluginState.h"
#include "state/FontList.h"
#include "window/PluginWindow.h"

namespace selv {

void PluginWindow::BuildFontMenu() { FillFontMenu(false); }

// After the dialog's "Save Fonts": the submenu shows the list as saved, also
// when it is empty, and the banner keeps its face wherever sorting put it.
void PluginWindow::RebuildFontMenu() { FillFontMenu(true); }

void PluginWindow::FillFontMenu(bool afterSave) {
  std::vector<std::string> names =
      ReadFontList(state_.platform, SettingsFileToRead(state_.module, state_.platform));
  MenuItem& menu = *FontMenu;
  const int32_t font = state_.settings.Font;
  if (names.empty()) {
    // At the start of the run an empty or missing list leaves the submenu as
    // it is. A list the user saved empty empties it, so that the end of the
    // run does not write the old entries back; the banner takes its default
    // face.
    if (!afterSave) return;
    menu.Clear();
    state_.trueTextFontName.clear();
    state_.flags.BannerFontChanged = true;
    return;
  }

  // The face of the remembered entry before the list changed.
  std::optional<std::string> face;
  if (afterSave && font >= 0 && static_cast<size_t>(font) < menu.Count())
    face = menu.Item(static_cast<size_t>(font)).Caption;

  menu.Clear();
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string key = "Font" + std::to_string(k);
    auto entry = std::make_unique<MenuItem>(key, std::move(names[k]), MenuKind::Radio,
                                            &PluginWindow::ChooseTrueTextFont);
    entry->Number = static_cast<int32_t>(k);
    menu.Insert(k, std::move(entry));
  }
  // The same face is chosen again, its first entry when it is listed more
  // than once; a face no longer listed leaves the entry of the same number.
  int32_t chosen = font;
  if (face) {
    for (size_t k = 0; k < menu.Count(); ++k) {
      if (menu.Item(k).Caption == *face) {
        chosen = static_cast<int32_t>(k);
        break;
      }
    }
  }
  if (chosen >= 0 && static_cast<size_t>(chosen) < menu.Count()) {
    MenuItem& entry = menu.Item(static_cast<size_t>(chosen));
    entry.SetChecked(true);
    ChooseTrueTextFont(entry);
  }
}

void PluginWindow::SaveFontMenu() {
  const MenuItem& menu = *FontMenu;
  const std::string file = SettingsFileToWrite(state_.module, state_.platform);
  const size_t count = menu.Count();
  std::vector<ProfileEntry> entries;
  entries.reserve(count + 1);
  for (size_t k = count; k-- > 0;)
    entries.push_back(ProfileEntry{"Font" + std::to_string(k), menu.Item(k).Caption});
  entries.push_back(ProfileEntry{"FontCount", std::to_string(count)});
  state_.platform.WriteProfileStrings(kFontSection, entries, file);
}

void PluginWindow::ChooseTrueTextFont(MenuItem& sender) {
  sender.SetChecked(true);
  state_.trueTextFontName = sender.Caption;
  state_.flags.BannerFontChanged = true;
  state_.settings.Font = sender.Number;
}

}  // namespace selv
