// The song title that the banner shows, cut out of the host window's caption.
#pragma once

#include <string>
#include <string_view>

namespace selv {

constexpr size_t kMaxCaptionChars = 255;

// A title is never longer than the caption it comes from.
using TitleBuffer = char[kMaxCaptionChars + 1];

// caption: the host window's text (at most 255 characters are looked at).
// The title is written into buffer; the result views it. Allocates nothing,
// as it runs every frame.
std::string_view SongTitleFromCaption(std::string_view caption, bool capsOnly, TitleBuffer& buffer);

}  // namespace selv
