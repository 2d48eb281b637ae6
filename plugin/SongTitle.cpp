#include "plugin/SongTitle.h"

namespace selv {

std::string SongTitleFromCaption(std::string_view caption, bool capsOnly) {
  std::string text(caption.substr(0, kMaxCaptionChars));

  // The host ends its caption with " [Stopped]" or " [Paused]" while not
  // playing; only the count of characters removed matters.
  const size_t stopped = text.find("[Stopped]");
  const size_t paused = text.find("[Paused]");
  if (stopped != std::string::npos && stopped > 0) {
    text.resize(text.size() >= 10 ? text.size() - 10 : 0);
  } else if (paused != std::string::npos && paused > 0) {
    text.resize(text.size() >= 9 ? text.size() - 9 : 0);
  }

  // Nothing loaded: the caption is the player's name.
  if (text.rfind("Winamp", 0) == 0) return {};

  // Drop the playlist number with its ". " and the " - Winamp" suffix.
  const size_t dot = text.find(". ");
  const long p = dot == std::string::npos ? 0 : static_cast<long>(dot) + 1;
  const long n = static_cast<long>(text.size());
  const long count = n - p - 10;
  const long start = p + 1;  // zero-based start of one-based position p + 2
  if (count <= 0 || start >= n) return {};
  std::string title = text.substr(static_cast<size_t>(start), static_cast<size_t>(count));

  if (capsOnly) {
    for (char& c : title) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return title;
}

}  // namespace selv
