// The song title that the banner shows, cut out of the host window's caption.
#pragma once

#include <string>
#include <string_view>

namespace selv {

// The caption's characters looked at; the host's window text holds no more.
constexpr size_t kMaxCaptionChars = 255;
// The bytes those characters take at most in UTF-8.
constexpr size_t kMaxCaptionBytes = 4 * kMaxCaptionChars;

// A title is never longer than the caption it comes from.
using TitleBuffer = char[kMaxCaptionBytes + 1];

// caption: the host window's text in UTF-8 (at most its first 255
// characters are looked at). The cut counts characters, not bytes; a byte
// that is not UTF-8 counts as one character and is kept as it is. The title
// is written into buffer; the result views it. Allocates nothing, as it runs
// every frame.
std::string_view SongTitleFromCaption(std::string_view caption, bool capsOnly, TitleBuffer& buffer);

}  // namespace selv
