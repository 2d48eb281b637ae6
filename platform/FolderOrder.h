// The order in which the port lists a folder's entries: as the system the
// plug-in comes from lists a folder of its own disks, by name with letter
// case aside (ASCII letters compared as capitals), then byte for byte. The
// adapters sort what their file system gives into this order.
#pragma once

#include <algorithm>
#include <string_view>

namespace selv {

inline bool FolderOrderBefore(std::string_view a, std::string_view b) {
  auto upper = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace selv
