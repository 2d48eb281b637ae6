// The caption of the host's main window while a file plays, as a visualisation
// module reads it for the song title: "1. Artist - Title - Winamp".
#pragma once

#include <filesystem>
#include <string>

namespace selv::media {

// Tags of an audio file; empty when the file has none.
struct AudioTags {
  std::string artist;
  std::string title;
};

// "1. Artist - Title - Winamp" with both tags, "1. Title - Winamp" with a title alone, and
// "1. <file name without extension> - Winamp" without a title. Tags of blanks only count as
// missing; surrounding blanks are dropped.
std::string HostCaptionFor(const std::filesystem::path& file, const AudioTags& tags);

}  // namespace selv::media
