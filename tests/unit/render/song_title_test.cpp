#include <gtest/gtest.h>

#include <string>

#include "render/SongTitle.h"

namespace selv {
namespace {

TEST(SongTitle, CutFromTheHostCaption) {
  struct Case {
    const char* caption;
    bool caps;
    const char* title;
  };
  const Case cases[] = {
      {"12. Artist - Song - Winamp [Paused]", false, "Artist - Song"},
      {"12. Artist - Song - Winamp", false, "Artist - Song"},
      {"3. Abc - Winamp [Stopped]", true, "ABC"},
      {"3. Abc - Winamp [Stopped]", false, "Abc"},
      {"Artist - Song - Winamp", false, "rtist - Song"},
      {"Winamp 5.9", false, ""},
      {"Winamp", false, ""},
      {"Short", false, ""},
      {"0123456789", false, ""},
      {"1. - Winamp", false, ""},           // ". " leaves nothing before the suffix
      {"", false, ""},
      {"[Stopped]", false, ""},             // the marker at the start is not removed, and leaves nothing
      {"9. caf\xe9 \xfc - Winamp", true, "CAF\xe9 \xfc"},  // only a..z change case
      {"1. x. y - Winamp", false, "x. y"},  // the first ". " counts
  };
  for (const Case& c : cases) {
    TitleBuffer buffer;
    EXPECT_EQ(SongTitleFromCaption(c.caption, c.caps, buffer), c.title) << c.caption;
  }
}

TEST(SongTitle, LooksAtNoMoreThan255Characters) {
  std::string caption = "1. " + std::string(300, 'a') + " - Winamp";
  TitleBuffer buffer;
  const std::string_view title = SongTitleFromCaption(caption, false, buffer);
  EXPECT_EQ(title.size(), 255u - 2 - 10);
  EXPECT_EQ(title, std::string(243, 'a'));
}

}  // namespace
}  // namespace selv
