/*
 * Checks the INI reader and writer on real files in a temporary folder: what a lookup gives for
 * odd spacing, quotes, repeats and missing parts, and which bytes a write leaves behind. The read
 * tests put a literal text down with the fixture's WriteFile and query it through the readers; the
 * write tests mostly compare the whole text from FileText, so a change to a line that was not
 * asked for shows too. ParseProfileInt is tested by itself, without a file. Some write tests also
 * count the folder's entries, so that a leftover helper file is noticed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "backends/posix/IniFile.h"

namespace selv::posix {
namespace {

// GoogleTest builds a new fixture object for each test, so no test sees another's file. "test.ini"
// does not exist until the test writes it, which MissingFileGivesNothing relies on.
class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Ini() const { return dir.path / "test.ini"; }
  // Binary mode keeps "\r\n" and bare "\n" exactly as given. Opening truncates, so a second call
  // replaces the old text, and the stream closes on return, before the code under test opens the
  // file.
  void WriteFile(const std::string& text) const {
    std::ofstream out(Ini(), std::ios::binary);
    out << text;
  }
  // Reads without any translation of line ends, so comparisons are byte for byte. A file that
  // cannot be opened gives the empty text, which then fails the comparison.
  std::string FileText() const {
    std::ifstream in(Ini(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The folder holds nothing but what the test puts there, so an entry count of 1 means that
  // "test.ini" stands alone.
  TempDir dir;
};

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndValuesTrimmedAndUnquoted) {
  // Blanks around the value go before the quotes do, so the two blanks inside "quoted  " survive.
  // Only a matching pair around the whole value is removed: the lone quote of OneQuote cannot be
  // both its opening and its closing one. A line splits at its first equals sign, so Equals keeps
  // "a=b".
  WriteFile(
      "[Other]\r\n"
      "Key=other\r\n"
      "[  MySection ]\r\n"
      "  Plain  =  hello world \t\r\n"
      "Double=\"quoted  \"\r\n"
      "Single=' single '\r\n"
      "Mixed=\"not stripped'\r\n"
      "OneQuote=\"\r\n"
      "Inner=a \"b\" c\r\n"
      "Empty=\r\n"
      "EmptyQuotes=\"\"\r\n"
      "Equals=a=b\r\n");
  struct Case {
    const char* section;
    const char* key;
    // No value means that the key or its section was not found; a key that is present with nothing
    // after the equals sign gives the empty text instead.
    std::optional<std::string> expected;
  };
  // "My" is only the beginning of a section's name and must not match: names are compared whole,
  // though without regard to case.
  const Case cases[] = {
      {"MySection", "Plain", "hello world"},
      {"MYSECTION", "plain", "hello world"},
      {"mysection", "PLAIN", "hello world"},
      {"MySection", "Double", "quoted  "},
      {"MySection", "Single", " single "},
      {"MySection", "Mixed", "\"not stripped'"},
      {"MySection", "OneQuote", "\""},
      {"MySection", "Inner", "a \"b\" c"},
      {"MySection", "Empty", ""},
      {"MySection", "EmptyQuotes", ""},
      {"MySection", "Equals", "a=b"},
      {"other", "key", "other"},
      {"MySection", "Key", std::nullopt},  // belongs to [Other]
      {"MySection", "Missing", std::nullopt},
      {"NoSuchSection", "Plain", std::nullopt},
      {"My", "Plain", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniValue(Ini(), c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(IniFileTest, MissingFileGivesNothing) {
  EXPECT_EQ(ReadIniValue(Ini(), "S", "K"), std::nullopt);
  EXPECT_EQ(ReadIniInt(Ini(), "S", "K", 42), 42);
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "fallback", 260), "fallback");
}

TEST_F(IniFileTest, FirstOfRepeatedKeysOrSectionsWins) {
  // "[s]" names the same section as "[S]", but the lookup stays in the first one and does not
  // merge the two. OnlyLater stands only in the repeat, so it reads as missing and gives the
  // default -1.
  WriteFile("[S]\nK=1\nK=2\n[T]\nK=3\n[s]\nK=4\nOnlyLater=5\n");
  EXPECT_EQ(ReadIniInt(Ini(), "S", "K", -1), 1);
  EXPECT_EQ(ReadIniInt(Ini(), "T", "K", -1), 3);
  EXPECT_EQ(ReadIniInt(Ini(), "S", "OnlyLater", -1), -1);
}

TEST_F(IniFileTest, FileWithoutLineEndsOrWithBareNewlines) {
  // The last line has no line end and must still be read. The empty line and the line of blanks do
  // not end the section.
  WriteFile("[S]\nA=1\n\n  \nB = 2");
  EXPECT_EQ(ReadIniInt(Ini(), "S", "A", -1), 1);
  EXPECT_EQ(ReadIniInt(Ini(), "S", "B", -1), 2);
}

TEST(ParseProfileIntTest, SignAndLeadingDigits) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Leading blanks are skipped, one sign is taken, and digits are read up to the first other
  // character; no digits there means 0. So "- 5" and "--5" give 0, since what follows the sign is
  // not a digit.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {"  17", 17},
      {"12abc", 12},
      {"3.9", 3},
      {"1 2", 1},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"--5", 0},
      {"- 5", 0},
      {"", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"4294967295", -1},  // wraps to 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(IniFileTest, IntegerReads) {
  // The default of 5 equals none of the stored numbers, so a 5 shows that the default was used. An
  // empty value, quoted or not, counts as missing here, while "abc" is a value without digits and
  // gives 0.
  WriteFile(
      "[S]\n"
      "Num= 123 \n"
      "Neg=-7\n"
      "Word=abc\n"
      "Lead=99 bottles\n"
      "Empty=\n"
      "Quoted=\"15\"\n"
      "EmptyQuotes=\"\"\n");
  struct Case {
    const char* key;
    int32_t expected;
  };
  const Case cases[] = {
      {"Num", 123}, {"Neg", -7},    {"Word", 0},        {"Lead", 99},
      {"Empty", 5}, {"Quoted", 15}, {"EmptyQuotes", 5}, {"Missing", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIniInt(Ini(), "S", c.key, 5), c.expected) << c.key;
  EXPECT_EQ(ReadIniInt(Ini(), "NoSection", "Num", 5), 5);
}

TEST_F(IniFileTest, StringReadsAreCutToTheBuffer) {
  WriteFile("[S]\nK=abcdef\nE=\n");
  // The last argument is a buffer size that includes the closing zero: 7 holds all six characters,
  // 6 leaves room for "abcde", and 1 leaves room for none.
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 260), "abcdef");
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 7), "abcdef");
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 6), "abcde");
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 2), "a");
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 1), "");
  // With size 0 there is no room even for the closing zero; the result must be empty, not a size
  // of minus one taken as a huge one.
  EXPECT_EQ(ReadIniString(Ini(), "S", "K", "", 0), "");
  // A present but empty value is the empty text, not the default.
  EXPECT_EQ(ReadIniString(Ini(), "S", "E", "dflt", 260), "");
  // The default is used, and cut, when the key is missing.
  EXPECT_EQ(ReadIniString(Ini(), "S", "Missing", "default", 260), "default");
  // A size of 4 leaves three characters of the default.
  EXPECT_EQ(ReadIniString(Ini(), "S", "Missing", "default", 4), "def");
  EXPECT_EQ(ReadIniString(Ini(), "Nowhere", "K", "d", 260), "d");
  // The default loses trailing blanks only.
  EXPECT_EQ(ReadIniString(Ini(), "S", "Missing", "  pad \t ", 260), "  pad");
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
  // Neither "sub" nor "dir" exists yet, so the write has to create the parent folders too.
  const std::filesystem::path nested = dir.path / "sub" / "dir" / "new.ini";
  ASSERT_TRUE(WriteIniString(nested, "Sec", "Key", "value"));
  EXPECT_EQ(ReadIniValue(nested, "Sec", "Key"), "value");

  WriteFile("[Old]\r\nA=1\r\n");
  ASSERT_TRUE(WriteIniString(Ini(), "New", "B", "2"));
  // The new section follows the last line directly, with no blank line put between.
  EXPECT_EQ(FileText(), "[Old]\r\nA=1\r\n[New]\r\nB=2\r\n");
}

TEST_F(IniFileTest, WriteReplacesAKeyInPlace) {
  WriteFile("; comment\r\n[S]\r\nA=1\r\n  KEY = old \r\nC=3\r\n[T]\r\nKey=other\r\n");
  // The section is found in another case, and the whole line is replaced: the key takes the
  // spelling of the call, and the old indent and blanks are gone. The Key of [T] is another key
  // and stays.
  ASSERT_TRUE(WriteIniString(Ini(), "s", "Key", "new"));
  EXPECT_EQ(FileText(), "; comment\r\n[S]\r\nA=1\r\nKey=new\r\nC=3\r\n[T]\r\nKey=other\r\n");
  EXPECT_EQ(ReadIniValue(Ini(), "S", "key"), "new");
  EXPECT_EQ(ReadIniValue(Ini(), "T", "Key"), "other");
}

TEST_F(IniFileTest, WriteAppendsANewKeyAfterTheSectionsLastKey) {
  WriteFile("[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nC=3\r\n");
  // The new line goes after "B=2" and before the blank line, so the gap between the sections stays
  // where it was.
  ASSERT_TRUE(WriteIniString(Ini(), "S", "New", "x"));
  EXPECT_EQ(FileText(), "[S]\r\nA=1\r\nB=2\r\nNew=x\r\n\r\n[T]\r\nC=3\r\n");

  // This write works on the result of the first one. [T] is the last section, so its new key ends
  // the file.
  ASSERT_TRUE(WriteIniString(Ini(), "T", "D", "4"));
  EXPECT_EQ(FileText(), "[S]\r\nA=1\r\nB=2\r\nNew=x\r\n\r\n[T]\r\nC=3\r\nD=4\r\n");
}

TEST_F(IniFileTest, WriteIntoAnEmptySectionGoesRightAfterItsHeader) {
  WriteFile("[S]\r\n\r\n[T]\r\n");
  // Without any key to follow, the new line is placed after the header, ahead of the blank line.
  ASSERT_TRUE(WriteIniString(Ini(), "S", "K", "v"));
  EXPECT_EQ(FileText(), "[S]\r\nK=v\r\n\r\n[T]\r\n");
}

TEST_F(IniFileTest, WriteUsesTheExistingSectionOfAnotherCase) {
  WriteFile("[SELVARINTH]\r\nA=1\r\n");
  ASSERT_TRUE(WriteIniString(Ini(), "selvarinth", "B", "2"));
  EXPECT_EQ(FileText(), "[SELVARINTH]\r\nA=1\r\nB=2\r\n");
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineAndItsOrder) {
  // The text mixes comments, a line without an equals sign, odd spacing and a quoted value; a
  // writer that parsed the file and printed it anew would change some of them.
  const std::string before =
      ";header comment\r\n"
      "loose line without equals\r\n"
      "[First]\r\n"
      "  Spaced  =  kept as written  \r\n"
      "; inner comment\r\n"
      "\r\n"
      "[Target]\r\n"
      "X=1\r\n"
      "[Last]\r\n"
      "Y=\"q\"\r\n";
  WriteFile(before);
  ASSERT_TRUE(WriteIniString(Ini(), "Target", "X", "2"));
  std::string expected = before;
  expected.replace(expected.find("X=1"), 3, "X=2");
  EXPECT_EQ(FileText(), expected);
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
  // Font is written twice, and the second write replaces the line in place, so Font stays the
  // second key. The first key bears the section's own name, which must not be confused with the
  // header.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"Selvarinth", "9"}, {"Font", "-3"}, {"Skin", "0"}, {"x_pos", "100"}, {"Font", "12"}};
  for (const auto& [key, value] : writes) ASSERT_TRUE(WriteIniString(Ini(), "Selvarinth", key, value));
  EXPECT_EQ(ReadIniInt(Ini(), "Selvarinth", "Selvarinth", 0), 9);
  EXPECT_EQ(ReadIniInt(Ini(), "Selvarinth", "Font", 0), 12);
  // The default of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(ReadIniInt(Ini(), "Selvarinth", "Skin", 7), 0);
  EXPECT_EQ(ReadIniInt(Ini(), "Selvarinth", "x_pos", 0), 100);
  EXPECT_EQ(FileText(), "[Selvarinth]\r\nSelvarinth=9\r\nFont=12\r\nSkin=0\r\nx_pos=100\r\n");
}

// Several keys written at once leave the file as one write per key does, in
// the same order: replaced keys in place, new ones after the section's last
// key (a font list written from its last entry down ends up reversed), a key
// written twice with its last value, a missing section at the end.
TEST_F(IniFileTest, KeysWrittenTogetherLeaveTheFileAsWrittenOneByOne) {
  const std::string before =
      "[Other]\r\nKeep=1\r\n[SelvarinthFonts]\r\nFont1=Old\r\n\r\n; note\r\n[Last]\r\nZ=9\r\n";
  // In the existing section "font1" replaces "Font1=Old" despite its case; in the new section it
  // is simply added. FontCount occurs twice, and the later value 3 must win without leaving a
  // second line.
  const std::vector<ProfileEntry> entries = {{"Font2", "Courier New"},
                                             {"font1", "Arial"},
                                             {"Font0", "Tahoma"},
                                             {"FontCount", "2"},
                                             {"FontCount", "3"}};
  const struct {
    const char* name;
    const char* section;
  } cases[] = {{"an existing section", "SelvarinthFonts"}, {"a new section", "New"}};
  for (const auto& c : cases) {
    WriteFile(before);
    // The single writes make the expected text; the file is then set back to the same start for
    // the joint write.
    for (const ProfileEntry& e : entries) ASSERT_TRUE(WriteIniString(Ini(), c.section, e.key, e.value));
    const std::string oneByOne = FileText();
    WriteFile(before);
    ASSERT_TRUE(WriteIniStrings(Ini(), c.section, entries)) << c.name;
    EXPECT_EQ(FileText(), oneByOne) << c.name;
  }
  // The file still holds the result of the last case, the new section. Spelling it out catches a
  // fault that both ways of writing would share.
  EXPECT_EQ(FileText(),
            before + "[New]\r\nFont2=Courier New\r\nfont1=Arial\r\nFont0=Tahoma\r\nFontCount=3\r\n");
  EXPECT_EQ(ReadIniString(Ini(), "SelvarinthFonts", "Font1", "", 64), "Old");
}

// All or nothing: when the new text does not fit (a file size limit stands
// for a full disk), none of the keys is written, not even the first, which
// alone would fit.
TEST_F(IniFileTest, KeysWrittenTogetherAreAllLeftUnwrittenWhenTheTextDoesNotFit) {
  WriteFile("[S]\r\nA=1\r\n");
  const std::vector<ProfileEntry> entries = {{"A", "2"}, {"B", std::string(200, 'x')}};
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // A write past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error that the code can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old one can be restored. The text with just "A=2" takes
  // 10 bytes and would fit in 64; the 200 characters of B would not.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are back, so that the
  // test's own output is not written under the limit.
  const bool written = WriteIniStrings(Ini(), "S", entries);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(FileText(), "[S]\r\nA=1\r\n");
  // The single entry is "test.ini": the unfinished new text has been removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(IniFileTest, WriteFailsWhenTheFileCannotBeWritten) {
  // A plain file cannot take the place of a folder, so the last step of the write has to fail.
  std::filesystem::create_directories(Ini());  // a folder where the file should be
  EXPECT_FALSE(WriteIniString(Ini(), "S", "K", "v"));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// A write replaces the whole file in one step: the new text goes to a file
// beside it, which takes the old one's place and permissions; nothing else
// is left in the folder.
TEST_F(IniFileTest, WriteReplacesTheFileWholeAndKeepsItsPermissions) {
  WriteFile("[Other]\r\nkey=1\r\n");
  // Read access for the group but none for others differs from what a newly created file usually
  // gets, so the check below shows that the permissions were carried over.
  std::filesystem::permissions(Ini(), std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read);
  ASSERT_TRUE(WriteIniString(Ini(), "Selvarinth", "Matrix", "0"));
  EXPECT_EQ(FileText(), "[Other]\r\nkey=1\r\n[Selvarinth]\r\nMatrix=0\r\n");
  EXPECT_EQ(std::filesystem::status(Ini()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// As the system reads them: a section header ends at the line's last
// closing bracket, and a line without one is no header (its keys stay in
// the section before it).
TEST_F(IniFileTest, ASectionHeaderNeedsItsClosingBracket) {
  // "[Selvarinth" opens no section, so "Matrix=0" belongs to [First]. In "[a]b] tail" the last
  // bracket ends the name, which gives "a]b", and the rest of the line is ignored.
  WriteFile("[First]\r\nA=1\r\n[Selvarinth\r\nMatrix=0\r\n[a]b] tail\r\nC=3\r\n");
  EXPECT_EQ(ReadIniValue(Ini(), "Selvarinth", "Matrix"), std::nullopt);
  EXPECT_EQ(ReadIniValue(Ini(), "First", "Matrix"), "0");
  EXPECT_EQ(ReadIniValue(Ini(), "a]b", "C"), "3");
}

}  // namespace
}  // namespace selv::posix
