// Message text built from pieces: strings and numbers side by side, without
// the chains of temporary strings that operator+ makes.
#pragma once

#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>

namespace selv::media {

template <typename... Parts>
std::string Concat(const Parts&... parts) {
  std::string text;
  const auto append = [&text](const auto& part) {
    if constexpr (std::integral<std::decay_t<decltype(part)>>) {
      text += std::to_string(part);
    } else {
      text += std::string_view(part);
    }
  };
  (append(parts), ...);
  return text;
}

// A file's name in a message, in single quotes.
inline std::string QuotedName(const std::filesystem::path& file) { return Concat("'", file.string(), "'"); }

}  // namespace selv::media
