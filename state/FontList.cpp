/*
 * Reads the count first, then one key per entry, in index order.
 */
#include "state/FontList.h"

#include <algorithm>

namespace selv {

std::vector<std::string> ReadFontList(Platform& platform, const std::string& file) {
  // Only the upper end is clamped: a count of -1 stays -1 and the loop never starts.
  const int32_t count =
      std::min(platform.ReadProfileInt(kFontSection, "FontCount", 0, file), kMaxFontEntries);
  std::vector<std::string> names;
  for (int32_t k = 0; k < count; ++k) {
    names.push_back(
        platform.ReadProfileString(kFontSection, "Font" + std::to_string(k), "Arial", file, kFontNameBuffer));
  }
  return names;
}

}  // namespace selv
