#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"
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
      {"1. - Winamp", false, ""},  // ". " leaves nothing before the suffix
      {"", false, ""},
      {"[Stopped]", false, ""},  // the marker at the start is not removed, and leaves nothing
      {"9. caf\xe9 \xfc - Winamp", true, "CAF\xe9 \xfc"},  // only a..z change case
      {"1. x. y - Winamp", false, "x. y"},                 // the first ". " counts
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

// The caption is UTF-8 and the cut counts its characters: a character of
// two, three or four bytes is one, as is a byte that is not UTF-8.
TEST(SongTitle, CutCountsCharactersNotBytes) {
  struct Case {
    std::string caption;
    bool caps;
    std::string title;
  };
  const std::string ya = "\xd0\xaf";   // Cyrillic capital ya, two bytes
  const std::string zhe = "\xd0\xb6";  // Cyrillic small zhe
  std::string yas, zhes;
  for (int i = 0; i < 240; ++i) yas += ya;
  for (int i = 0; i < 243; ++i) zhes += zhe;
  std::string big = "1. ";
  while (big.size() < 64 * 1024) big += zhe;
  big += " - Winamp";
  const Case cases[] = {
      {"1. Bj\xc3\xb6rk - J\xc3\xb3ga - Winamp", false, "Bj\xc3\xb6rk - J\xc3\xb3ga"},
      // Without ". " the title starts at the second character, not byte.
      {"\xc3\x84rzte - Song - Winamp", false, "rzte - Song"},
      {"\xe4\xb8\x8a\xe6\xb5\xb7 - Song - Winamp", false, "\xe6\xb5\xb7 - Song"},
      // The markers remove their count of characters.
      {"3. \xc3\x9cn\xc3\xaf"
       "c\xc3\xb6"
       "d\xc3\xa9 - Winamp [Stopped]",
       false,
       "\xc3\x9cn\xc3\xaf"
       "c\xc3\xb6"
       "d\xc3\xa9"},
      {"3. \xd0\x9c\xd0\xb8\xd1\x80 - Winamp [Paused]", true, "\xd0\x9c\xd0\xb8\xd1\x80"},
      // 240 two-byte characters: 252 characters in all, so nothing is cut.
      {"1. " + yas + " - Winamp", false, yas},
      // 64 KB: the first 255 characters count, so 243 are left.
      {big, false, zhes},
      {"1. \xf0\x9f\x8e\xb5 Song - Winamp", false, "\xf0\x9f\x8e\xb5 Song"},
      // Only a..z change case.
      {"3. caf\xc3\xa9 - Winamp", true, "CAF\xc3\xa9"},
      // Bytes that are not UTF-8 are characters of one byte, kept as they are.
      {"1. \xe9t\xe9 - Winamp", false, "\xe9t\xe9"},
      {"\xff\xfe\x80Song - Winamp", false, "\xfe\x80Song"},
      {"1. \xe6\xb5 - Winamp", false, "\xe6\xb5"},  // a sequence cut short: two characters
      {"1. ab\xe6\xb5", false, ""},
  };
  for (const Case& c : cases) {
    TitleBuffer buffer;
    EXPECT_EQ(SongTitleFromCaption(c.caption, c.caps, buffer), c.title) << c.caption.substr(0, 40);
  }
}

// A caption whose 255th character is the first half of its bytes' count:
// the cut never splits a character.
TEST(SongTitle, TheCutEndsOnACharacter) {
  std::string caption = "1. ";
  for (int i = 0; i < 300; ++i) caption += "\xe4\xb8\x8a";
  TitleBuffer buffer;
  const std::string_view title = SongTitleFromCaption(caption, false, buffer);
  EXPECT_EQ(Utf8Length(title), 255u - 3 - 9);
  EXPECT_EQ(title.size(), 3 * (255u - 3 - 9));
  for (size_t at = 0; at < title.size(); at += 3) EXPECT_TRUE(DecodeUtf8(title, at).valid);
}

}  // namespace
}  // namespace selv
