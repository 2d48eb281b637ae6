// The check that a system rewrite of a shared settings file is complete before the rewritten
// copy replaces the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/win32/ProfileRewrite.h"

namespace selv::win32 {
namespace {

// Our section, then another plug-in's.
const std::string kBefore =
    "[Selvarinth]\r\nx_pos=40\r\n; a comment\r\n\r\n[Other]\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n";

TEST(ProfileRewrite, CompleteOnlyWithEveryOtherKeyAndTheNewValue) {
  struct Case {
    const char* name;
    std::string after;
    bool complete;
  };
  // The two complete cases show what may differ: comments, blank lines, the case of names, blanks
  // around them and a missing last line end. In the others a key or its value is lost, changed or
  // in the wrong section. "Last=e" still looks like a whole line, so only comparing it with the
  // old value "end" reveals the cut.
  const Case cases[] = {
      {"the key added to its section",
       "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\n[Other]\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n", true},
      {"comments and blank lines dropped, names in other cases, blanks around",
       "[selvarinth]\r\nX_POS = 40\r\nblur=1\r\n[ OTHER ]\r\nname=Some Value\r\nSIZE=12\r\nlast=end", true},
      {"cut inside the last value",
       "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\n[Other]\r\nName=Some Value\r\nSize=12\r\nLast=e", false},
      {"cut at a line's end", "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\n[Other]\r\nName=Some Value\r\n", false},
      {"cut inside a section header", "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\n[Oth", false},
      {"empty", "", false},
      {"the key missing", "[Selvarinth]\r\nx_pos=40\r\n[Other]\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n",
       false},
      {"the key with another value",
       "[Selvarinth]\r\nx_pos=40\r\nBlur=0\r\n[Other]\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n", false},
      {"the key in another section",
       "[Selvarinth]\r\nx_pos=40\r\n[Other]\r\nBlur=1\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n", false},
      {"another key moved to another section",
       "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\nSize=12\r\n[Other]\r\nName=Some Value\r\nLast=end\r\n", false},
      {"a header without its bracket is no header",
       "[Selvarinth]\r\nx_pos=40\r\nBlur=1\r\n[Other\r\nName=Some Value\r\nSize=12\r\nLast=end\r\n", false},
  };
  // The old text has no Blur, so it can be found only if the rewrite added it.
  for (const Case& c : cases)
    EXPECT_EQ(ProfileRewriteComplete(kBefore, c.after, "Selvarinth", "Blur", "1"), c.complete) << c.name;
}

TEST(ProfileRewrite, TheKeysOwnOldValueMayGo) {
  // "x_pos=40" is missing from the new text because 100 took its place, which is no loss.
  EXPECT_TRUE(ProfileRewriteComplete("[S]\r\nx_pos=40\r\ny_pos=3\r\n", "[S]\r\nx_pos=100\r\ny_pos=3\r\n", "S",
                                     "x_pos", "100"));
  // Here "y_pos=3" is gone too. It was not the key being written, so the copy is incomplete.
  EXPECT_FALSE(
      ProfileRewriteComplete("[S]\r\nx_pos=40\r\ny_pos=3\r\n", "[S]\r\nx_pos=100\r\n", "S", "x_pos", "100"));
}

TEST(ProfileRewrite, EachOfTwoEqualLinesIsMatchedByOneLine) {
  // The old text holds the same section, key and value twice. A rewrite with one "k=1" must not
  // pass by matching that line two times, so each match has to use up a line.
  const std::string before = "[A]\r\nk=1\r\n[A]\r\nk=1\r\n";
  EXPECT_TRUE(ProfileRewriteComplete(before, "[A]\r\nk=1\r\n[A]\r\nk=1\r\n[S]\r\nv=2\r\n", "S", "v", "2"));
  EXPECT_FALSE(ProfileRewriteComplete(before, "[A]\r\nk=1\r\n[S]\r\nv=2\r\n", "S", "v", "2"));
}

TEST(ProfileRewrite, KeysBeforeAnySectionAndAUtf8MarkCount) {
  // "loose=1" stands before the first header and so in no section, yet it must survive like any
  // other key. The three bytes of the UTF-8 mark before it must not hide it.
  EXPECT_TRUE(ProfileRewriteComplete("\xEF\xBB\xBFloose=1\r\n[S]\r\n",
                                     "\xEF\xBB\xBFloose=1\r\n[S]\r\nv=2\r\n", "S", "v", "2"));
  // The mark is kept but "loose=1" is lost, which makes the rewrite incomplete.
  EXPECT_FALSE(
      ProfileRewriteComplete("\xEF\xBB\xBFloose=1\r\n[S]\r\n", "\xEF\xBB\xBF[S]\r\nv=2\r\n", "S", "v", "2"));
  // A new file: only the key itself is needed.
  EXPECT_TRUE(ProfileRewriteComplete("", "[S]\r\nv=2\r\n", "S", "v", "2"));
}

// Several keys written into one copy: each with the value written last,
// every other key of the old text kept.
TEST(ProfileRewrite, SeveralKeysEachWithTheValueWrittenLast) {
  // FontCount and fontcount are one key, so the value to look for is the later one, 2. The old 7
  // may go, since that key is written; Font0 is not written and must stay.
  const std::vector<ProfileEntry> written = {{"Font1", "Arial"}, {"FontCount", "1"}, {"fontcount", "2"}};
  const std::string before = "[F]\r\nFont0=Old\r\nFontCount=7\r\n[Other]\r\nK=v\r\n";
  struct Case {
    const char* name;
    std::string after;
    bool complete;
  };
  // Each incomplete case breaks one rule: "FontCount=1" is a value that was written over, Font1
  // was to be written but is absent, Font0 was lost, and the cut at "[Oth" takes "K=v" with it.
  const Case cases[] = {
      {"all written", "[F]\r\nFont0=Old\r\nFontCount=2\r\nFont1=Arial\r\n[Other]\r\nK=v\r\n", true},
      {"an earlier value of a key written twice",
       "[F]\r\nFont0=Old\r\nFontCount=1\r\nFont1=Arial\r\n[Other]\r\nK=v\r\n", false},
      {"one key missing", "[F]\r\nFont0=Old\r\nFontCount=2\r\n[Other]\r\nK=v\r\n", false},
      {"a key not written lost", "[F]\r\nFontCount=2\r\nFont1=Arial\r\n[Other]\r\nK=v\r\n", false},
      {"cut in the other section", "[F]\r\nFont0=Old\r\nFontCount=2\r\nFont1=Arial\r\n[Oth", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProfileRewriteComplete(before, c.after, "F", written), c.complete) << c.name;
}

TEST(ProfileRewrite, Utf16TextIsNotChecked) {
  // The length is given because the text contains NUL bytes, at which a plain literal would end.
  // FF FE and FE FF are the UTF-16 byte order marks, low byte first and high byte first.
  EXPECT_FALSE(ProfileTextCheckable(std::string("\xFF\xFE[\0S\0]\0", 8)));
  EXPECT_FALSE(ProfileTextCheckable(std::string("\xFE\xFF\0[\0S\0]", 8)));
  EXPECT_TRUE(ProfileTextCheckable("[S]\r\nv=2\r\n"));
  // The UTF-8 mark does not stop the check, as the bytes after it are still read as plain text. An
  // empty text can be checked too, as for a new file.
  EXPECT_TRUE(ProfileTextCheckable("\xEF\xBB\xBF[S]\r\n"));
  EXPECT_TRUE(ProfileTextCheckable(""));
}

}  // namespace
}  // namespace selv::win32
