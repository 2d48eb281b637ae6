/*
 * Checks the caption built from a file's tags, with the file's name standing in when the title is
 * blank.
 */
#include <gtest/gtest.h>

#include "media/input/HostCaption.h"

namespace selv::media {
namespace {

TEST(HostCaptionTest, TagsOrFileNameMakeTheCaption) {
  struct Case {
    const char* file;
    AudioTags tags;
    const char* caption;
  };
  // An artist without a title is ignored. White space is trimmed before the test for blank, so a
  // lone tab counts as no title. Just the last extension goes: "My Song.final.flac" keeps
  // ".final".
  const Case cases[] = {
      {"music/track.wav", {"Artist", "Title"}, "1. Artist - Title - Winamp"},
      {"music/track.wav", {"", "Title"}, "1. Title - Winamp"},
      {"music/track.wav", {"Artist", ""}, "1. track - Winamp"},
      {"music/track.wav", {"", ""}, "1. track - Winamp"},
      {"music/track.wav", {"  ", "\t"}, "1. track - Winamp"},
      {"music/track.wav", {" Artist ", " Title\n"}, "1. Artist - Title - Winamp"},
      {"a.b/My Song.final.flac", {}, "1. My Song.final - Winamp"},
      {"noextension", {}, "1. noextension - Winamp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostCaptionFor(c.file, c.tags), c.caption)
        << c.file << " '" << c.tags.artist << "' '" << c.tags.title << "'";
  }
}

}  // namespace
}  // namespace selv::media
