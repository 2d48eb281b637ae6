// The Win32 plug-in's own edit of a settings file's bytes: the section's keys placed as the
// system places them, every other byte kept, and the same file as the renderer writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "backends/posix/IniFile.h"
#include "backends/win32/ProfileEdit.h"

namespace selv::win32 {
namespace {

using namespace std::string_literals;

// The order matters: keys that are not yet in the section are added in this order, after those
// replaced in place.
const std::vector<ProfileEntry> kKeys = {{"x_pos", "100"}, {"Blur", "1"}, {"y_pos", "7"}};

TEST(ProfileEdit, KeysReplacedInPlaceOrAddedAfterTheSectionsLastLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // In the second case "X_POS = 40" is replaced where it stands, while Blur and y_pos follow
  // "Other=2", ahead of the blank line; the Blur of [T] is left alone. With two [S] sections,
  // x_pos is added to the first although the second has one. Bare line feeds come out as "\r\n" on
  // every line.
  const Case cases[] = {
      {"no file", "", "[S]\r\nx_pos=100\r\nBlur=1\r\ny_pos=7\r\n"},
      {"keys in place, a new one after the last non-blank line, other case and blanks",
       "[s]\r\nX_POS = 40\r\nOther=2\r\n\r\n[T]\r\nBlur=0\r\n",
       "[s]\r\nx_pos=100\r\nOther=2\r\nBlur=1\r\ny_pos=7\r\n\r\n[T]\r\nBlur=0\r\n"},
      {"the first of two sections of the name", "[S]\r\nBlur=0\r\n[S]\r\nx_pos=1\r\n",
       "[S]\r\nBlur=1\r\nx_pos=100\r\ny_pos=7\r\n[S]\r\nx_pos=1\r\n"},
      {"NUL bytes and junk kept, the section added at the end",
       "[O]\r\nA=1\0\0tail\r\n\0\0\r\n\x01\xFF\x7F\r\n[open\r\n"s,
       "[O]\r\nA=1\0\0tail\r\n\0\0\r\n\x01\xFF\x7F\r\n[open\r\n[S]\r\nx_pos=100\r\nBlur=1\r\ny_pos=7\r\n"s},
      {"a last line without its end, bare line feeds", "[O]\nA=1\nB=2",
       "[O]\r\nA=1\r\nB=2\r\n[S]\r\nx_pos=100\r\nBlur=1\r\ny_pos=7\r\n"},
      {"a UTF-8 mark before the section's header", "\xEF\xBB\xBF[S]\r\nBlur=0\r\n",
       "\xEF\xBB\xBF[S]\r\nBlur=1\r\nx_pos=100\r\ny_pos=7\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileTextWithKeys(c.before, "S", kKeys), c.after) << c.name;
}

TEST(ProfileEdit, TheSameBytesAsTheRenderersWrite) {
  // The s suffix keeps the length of a literal; without it the text would end at its first NUL
  // byte.
  const std::string inputs[] = {
      "",
      "[O]\r\nA=1\0\0\0tail\r\nB=2\r\n\0\0\0\0\r\n[P]\r\nC=3\r\n"s,
      "\0[O]\r\nA=1\r\n"s,
      "; comment\r\nloose=1\r\n[S]\r\n\r\nBlur=0\r\n\r\n\r\n[O]\r\nx_pos=5\r\n",
      "[S\r\n[ s ]\r\nY_Pos=3\r\n\x80\x81\xFE=\xFF\r\n",
      "[O]\rA=1\rB=2\r\n",
  };
  TempDir dir;
  const std::filesystem::path file = dir.path / "plugin.ini";
  for (const std::string& before : inputs) {
    {
      // The inner block closes the stream, so the bytes are in the file before the renderer's
      // writer opens it. Truncating clears what the previous input left.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << before;
    }
    ASSERT_TRUE(posix::WriteIniStrings(file, "S", kKeys));
    std::ifstream in(file, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // The renderer's file is the expected value, so the two writers must agree even on odd input
    // such as NUL bytes or lone carriage returns. The edit starts from the same text, not from the
    // written file.
    EXPECT_EQ(ProfileTextWithKeys(before, "S", kKeys), written.str()) << before;
  }
}

}  // namespace
}  // namespace selv::win32
