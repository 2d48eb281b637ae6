// The True-Text font manager page: the system's fonts beside the module's
// list, a preview of either on the sample text, and the list's load and
// save through section [SelvarinthFonts] of "plugin.ini".
#include <algorithm>
#include <string>
#include <vector>

#include "dialog/ConfigDialog.h"
#include "state/FontList.h"

namespace selv {

// One handler serves all five buttons and tells them apart by the sender's address; any other
// sender does nothing.
void ConfigDialog::RunFontListTool(Control& sender) {
  if (&sender == &RefreshFontsBtn) {
    std::vector<std::string> names = ctx_.platform.ScreenFontNames();
    names.emplace_back("Default");
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return ListOrderBefore(a, b); });
    SystemFonts.Clear();
    for (std::string& name : names) SystemFonts.Add(std::move(name));
  } else if (&sender == &DeleteFontBtn) {
    // Runs from the end because Delete moves later items down: going forward with 1 and 2
    // selected, deleting 1 would put the other at 1 and skip it.
    for (size_t i = SelvFonts.Count(); i-- > 0;) {
      if (SelvFonts.Selected(i)) SelvFonts.Delete(i);
    }
  } else if (&sender == &AddFontBtn) {
    // The selection stays, so pressing the button twice adds the same fonts twice.
    for (size_t i = 0; i < SystemFonts.Count(); ++i) {
      if (SystemFonts.Selected(i)) SelvFonts.Add(SystemFonts.Item(i));
    }
  } else if (&sender == &SaveFontsBtn) {
    SaveFontListBox();
  } else if (&sender == &LoadFontsBtn) {
    LoadFontListBox();
  }
}

void ConfigDialog::PreviewSystemFont(Control&) {
  // The sign is tested before the cast, since -1, meaning no current item, would turn into a huge
  // index.
  if (SystemFonts.ItemIndex >= 0 && static_cast<size_t>(SystemFonts.ItemIndex) < SystemFonts.Count())
    PreviewLabel.Font.Face = SystemFonts.Item(static_cast<size_t>(SystemFonts.ItemIndex));
}

void ConfigDialog::PreviewChosenFont(Control&) {
  if (SelvFonts.ItemIndex >= 0 && static_cast<size_t>(SelvFonts.ItemIndex) < SelvFonts.Count())
    PreviewLabel.Font.Face = SelvFonts.Item(static_cast<size_t>(SelvFonts.ItemIndex));
}

// Adds the face the preview shows, which may have come from either list.
void ConfigDialog::AddSystemFontToList(Control&) { SelvFonts.Add(PreviewLabel.Font.Face); }

void ConfigDialog::LoadFontListBox() {
  std::vector<std::string> names = ReadFontList(ctx_.platform, IniFileToRead());
  SelvFonts.Clear();
  for (std::string& name : names) SelvFonts.Add(std::move(name));
}

void ConfigDialog::SaveFontListBox() {
  const std::string file = IniFileToWrite();
  const size_t count = SelvFonts.Count();
  std::vector<ProfileEntry> entries;
  entries.reserve(count + 1);
  // Keys count from 0: two fonts give Font0, Font1 and FontCount=2.
  for (size_t k = 0; k < count; ++k)
    entries.push_back(ProfileEntry{"Font" + std::to_string(k), SelvFonts.Item(k)});
  entries.push_back(ProfileEntry{"FontCount", std::to_string(count)});
  ctx_.platform.WriteProfileStrings(kFontSection, entries, file);
  // Comes after the write, so a rebuild that reads the file finds the new list.
  ctx_.host.RebuildFontMenu();
}

}  // namespace selv
