// The song title that the banner shows, cut out of the host window's caption.
#pragma once

#include <string>
#include <string_view>

namespace selv {

constexpr size_t kMaxCaptionChars = 255;

// caption: the host window's text (at most 255 characters are looked at).
std::string SongTitleFromCaption(std::string_view caption, bool capsOnly);

}  // namespace selv
