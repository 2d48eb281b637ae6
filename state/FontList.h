// The banner's font list: section [SelvarinthFonts] of "plugin.ini", the face
// names that the font submenu and the dialog's font manager show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace selv {

inline constexpr const char* kFontSection = "SelvarinthFonts";
// Face names are read into a buffer of 32 characters.
inline constexpr size_t kFontNameBuffer = 32;
// The most entries the list is read with: more than a menu can show, and a
// count a damaged file may hold (two billion) must not stall a run.
inline constexpr int32_t kMaxFontEntries = 1000;

// The list as saved in `file`: "FontCount" names, "Font0", "Font1", ... (a
// missing one reads "Arial"), at most kMaxFontEntries of them; none for a
// count of 0 or less.
std::vector<std::string> ReadFontList(Platform& platform, const std::string& file);

}  // namespace selv
