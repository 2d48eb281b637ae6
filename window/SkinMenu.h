// Skins: folders of two bitmaps under "selvskin\" beside the library, shown
// as the entries of the skin submenu.
#pragma once

#include "window/Menu.h"

namespace selv {

struct PluginState;
class PluginWindow;

// Rebuilds the skin catalogue and appends one entry per skin folder.
void BuildSkinMenu(PluginState& state, PluginWindow& display);
// Loads the entry's two pictures and switches the style to Skin.
void LoadSkin(PluginState& state, PluginWindow& display, MenuItem& entry);

}  // namespace selv
