#include "render/SongTitle.h"

namespace selv {

std::string_view SongTitleFromCaption(std::string_view caption, bool capsOnly, TitleBuffer& buffer) {
  std::string_view text = caption.substr(0, kMaxCaptionChars);

  // The host ends its caption with " [Stopped]" or " [Paused]" while not
  // playing; only the count of characters removed matters.
  const size_t stopped = text.find("[Stopped]");
  const size_t paused = text.find("[Paused]");
  if (stopped != std::string_view::npos && stopped > 0) {
    text = text.substr(0, text.size() >= 10 ? text.size() - 10 : 0);
  } else if (paused != std::string_view::npos && paused > 0) {
    text = text.substr(0, text.size() >= 9 ? text.size() - 9 : 0);
  }

  // Nothing loaded: the caption is the player's name.
  if (text.substr(0, 6) == "Winamp") return {};

  // Drop the playlist number with its ". " and the " - Winamp" suffix.
  const size_t dot = text.find(". ");
  const long p = dot == std::string_view::npos ? 0 : static_cast<long>(dot) + 1;
  const long n = static_cast<long>(text.size());
  const long count = n - p - 10;
  const long start = p + 1;  // zero-based start of one-based position p + 2
  if (count <= 0 || start >= n) return {};

  const size_t length = text.copy(buffer, static_cast<size_t>(count), static_cast<size_t>(start));
  buffer[length] = '\0';
  if (capsOnly) {
    for (size_t i = 0; i < length; ++i) {
      if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
    }
  }
  return std::string_view(buffer, length);
}

}  // namespace selv
