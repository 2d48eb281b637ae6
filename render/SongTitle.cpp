#include "render/SongTitle.h"

#include "platform/Utf8.h"

namespace selv {

namespace {

// The text without its last `count` characters (empty when it has fewer).
std::string_view DropLastChars(std::string_view text, size_t count) {
  const size_t n = Utf8Length(text);
  return text.substr(0, n >= count ? Utf8Offset(text, n - count) : 0);
}

}  // namespace

std::string_view SongTitleFromCaption(std::string_view caption, bool capsOnly, TitleBuffer& buffer) {
  std::string_view text = caption.substr(0, Utf8Offset(caption, kMaxCaptionChars));

  // The host ends its caption with " [Stopped]" or " [Paused]" while not
  // playing; only the count of characters removed matters. The markers are
  // ASCII, and an ASCII byte is always a character of its own, so a byte
  // offset above 0 is a character position above 1.
  const size_t stopped = text.find("[Stopped]");
  const size_t paused = text.find("[Paused]");
  if (stopped != std::string_view::npos && stopped > 0) {
    text = DropLastChars(text, 10);
  } else if (paused != std::string_view::npos && paused > 0) {
    text = DropLastChars(text, 9);
  }

  // Nothing loaded: the caption is the player's name.
  if (text.substr(0, 6) == "Winamp") return {};

  // Drop the playlist number with its ". " and the " - Winamp" suffix, in
  // characters: p is the one-based position of the first ". ".
  const size_t dot = text.find(". ");
  const long p = dot == std::string_view::npos ? 0 : static_cast<long>(Utf8Length(text.substr(0, dot))) + 1;
  const long n = static_cast<long>(Utf8Length(text));
  const long count = n - p - 10;
  const long start = p + 1;  // zero-based start of one-based position p + 2
  if (count <= 0 || start >= n) return {};

  const size_t first = Utf8Offset(text, static_cast<size_t>(start));
  const std::string_view rest = text.substr(first);
  const std::string_view title = rest.substr(0, Utf8Offset(rest, static_cast<size_t>(count)));
  const size_t length = title.copy(buffer, kMaxCaptionBytes);
  buffer[length] = '\0';
  if (capsOnly) {
    // Bytes a..z are the letters a..z: no byte of a longer character is ASCII.
    for (size_t i = 0; i < length; ++i) {
      if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
    }
  }
  return std::string_view(buffer, length);
}

}  // namespace selv
