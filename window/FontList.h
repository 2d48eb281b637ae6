// The banner's font list: section [SelvarinthFonts] of "plugin.ini", shown
// as the entries of the font submenu.
#pragma once

#include "window/Menu.h"

namespace selv {

struct PluginState;

inline constexpr const char* kFontSection = "SelvarinthFonts";
// Face names are read into a buffer of 32 characters.
inline constexpr size_t kFontNameBuffer = 32;
// The most entries the list is read with: more than a menu can show, and a
// count a damaged file may hold (two billion) must not stall a run.
inline constexpr int32_t kMaxFontEntries = 1000;

// Rebuilds the font submenu from the section and selects the remembered font.
void BuildFontMenu(PluginState& state);
// Writes the font submenu's captions back to the section.
void SaveFontMenu(PluginState& state);
// Makes the entry's font the banner's font.
void ChooseFont(PluginState& state, MenuItem& entry);

}  // namespace selv
