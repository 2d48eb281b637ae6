/*
 * Builds the caption from trimmed tags, falling back to the file's stem when the title is blank,
 * in which case the artist is left out too.
 */
#include "media/input/HostCaption.h"

#include <string_view>

namespace selv::media {
namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // Both positions are indices, hence the + 1: " ab " gives 2 - 1 + 1 = 2 characters.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::string HostCaptionFor(const std::filesystem::path& file, const AudioTags& tags) {
  const std::string_view artist = Trimmed(tags.artist);
  const std::string_view title = Trimmed(tags.title);
  std::string caption = "1. ";
  if (title.empty()) {
    caption += file.stem().string();
  } else {
    if (!artist.empty()) {
      caption += artist;
      caption += " - ";
    }
    caption += title;
  }
  caption += " - Winamp";
  return caption;
}

}  // namespace selv::media
