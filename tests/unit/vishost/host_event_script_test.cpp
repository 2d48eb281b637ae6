// The host's events file, natively: good and bad lines, skipped lines, the order of frames and
// reading the file.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "eventscript/EventScript.h"

namespace {

using selv::eventscript::InputEvent;
using selv::eventscript::InputKind;

struct GoodLine {
  const char* name;
  const char* text;
  InputEvent expected;  // its line is 1
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodLine. Without it a failing parameter is printed as the raw bytes of the struct.
void PrintTo(const GoodLine& c, std::ostream* os) { *os << c.name; }

// Serves the five kinds that take X Y: move, down, up, rdown and rup. The key code, ctrl and name
// stay at their defaults.
InputEvent Mouse(int64_t frame, InputKind kind, int x, int y) {
  InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.line = 1;
  return e;
}

InputEvent Key(int64_t frame, int vk, bool ctrl) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputKind::kKey;
  e.vk = vk;
  e.ctrl = ctrl;
  e.line = 1;
  return e;
}

InputEvent Menu(int64_t frame, const std::string& name) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputKind::kMenu;
  e.name = name;
  e.line = 1;
  return e;
}

// A leave event has no arguments, so all it sets besides its kind is the frame and the line.
InputEvent Leave(int64_t frame) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputKind::kLeave;
  e.line = 1;
  return e;
}

class EventScriptGoodLine : public ::testing::TestWithParam<GoodLine> {};

// An empty return value means success. Both ASSERT checks must come first: they stop the test
// before events[0] is read from a list that may be empty.
TEST_P(EventScriptGoodLine, Parses) {
  std::vector<InputEvent> events;
  ASSERT_EQ(selv::eventscript::ParseEventScript(GetParam().text, events), "");
  ASSERT_EQ(events.size(), 1u);
  const InputEvent& got = events[0];
  const InputEvent& want = GetParam().expected;
  EXPECT_EQ(got.frame, want.frame);
  EXPECT_EQ(got.kind, want.kind);
  // The names are C strings, so STREQ compares their characters and not their addresses. When the
  // kinds differ, this puts readable names in the failure output.
  EXPECT_STREQ(selv::eventscript::InputKindName(got.kind), selv::eventscript::InputKindName(want.kind));
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.vk, want.vk);
  EXPECT_EQ(got.ctrl, want.ctrl);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.line, 1);
}

// Several cases sit on a limit that a bad line below steps over: frame 1000000000, key code 254
// and coordinate 32767. WindowsLineEnd needs the \r dropped before the arguments are read, since
// "13\r" is not a number. In TabsAndExtraSpaces a run of blanks counts as one separator, and
// blanks at either end add no argument. GoogleTest accepts just letters, digits and underscores in
// the case names, and they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventScriptGoodLine,
    ::testing::Values(GoodLine{"Move", "0 move 10 12", Mouse(0, InputKind::kMove, 10, 12)},
                      GoodLine{"Down", "3 down 1 2", Mouse(3, InputKind::kDown, 1, 2)},
                      GoodLine{"Up", "3 up 0 0", Mouse(3, InputKind::kUp, 0, 0)},
                      GoodLine{"RightDown", "4 rdown 63 47", Mouse(4, InputKind::kRightDown, 63, 47)},
                      GoodLine{"RightUp", "5 rup 7 8", Mouse(5, InputKind::kRightUp, 7, 8)},
                      GoodLine{"NegativeAndExtremeCoordinates", "1 move -32768 32767",
                               Mouse(1, InputKind::kMove, -32768, 32767)},
                      GoodLine{"Key", "2 key 65", Key(2, 65, false)},
                      GoodLine{"KeyWithCtrl", "2 key 112 ctrl", Key(2, 112, true)},
                      GoodLine{"KeyRange", "2 key 254", Key(2, 254, false)},
                      GoodLine{"Menu", "6 menu speed.fast", Menu(6, "speed.fast")},
                      GoodLine{"MenuNameWithPunctuation", "6 menu a-b_c/#1", Menu(6, "a-b_c/#1")},
                      GoodLine{"Leave", "9 leave", Leave(9)},
                      GoodLine{"LargeFrame", "1000000000 leave", Leave(1'000'000'000)},
                      GoodLine{"TabsAndExtraSpaces", "\t7   move\t 3  4  ", Mouse(7, InputKind::kMove, 3, 4)},
                      GoodLine{"WindowsLineEnd", "8 key 13\r\n", Key(8, 13, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is searched for as a substring, so a case can give the whole text or just the piece
// it is about. It must not be empty, because an empty string is found in any error.
struct BadLine {
  const char* name;
  const char* text;     // one line, or several: the bad one is named
  const char* message;  // a part of the one message
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class EventScriptBadLine : public ::testing::TestWithParam<BadLine> {};

// Besides the wording, this holds the parser to two rules: the error is a single line even when
// the text has several, and no event survives a failure. The second rule matters most in
// LaterLineCounted and FramesOutOfOrder, where good lines come before the bad one.
TEST_P(EventScriptBadLine, NamesTheLineAndTheProblem) {
  std::vector<InputEvent> events;
  std::string error = selv::eventscript::ParseEventScript(GetParam().text, events);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << "got: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  EXPECT_TRUE(events.empty()) << "nothing is kept from a bad file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventScriptBadLine,
    ::testing::Values(
        BadLine{"UnknownKind", "0 click 1 2", "line 1 \"0 click 1 2\": unknown event kind \"click\""},
        BadLine{"OnlyAFrame", "4", "line 1 \"4\": no event kind after the frame number"},
        BadLine{"FrameNotANumber", "x move 1 2", "line 1 \"x move 1 2\": \"x\" is not a frame number"},
        BadLine{"NegativeFrame", "-1 leave", "\"-1\" is not a frame number from 0"},
        BadLine{"FrameTooLarge", "1000000001 leave", "\"1000000001\" is not a frame number"},
        BadLine{"FrameWithJunk", "2x leave", "\"2x\" is not a frame number"},
        BadLine{"KindFirst", "move 1 2", "\"move\" is not a frame number"},
        BadLine{"MoveMissingY", "0 move 1", "line 1 \"0 move 1\": move takes X Y"},
        BadLine{"DownExtraArgument", "0 down 1 2 3", "down takes X Y"},
        BadLine{"UpNoArguments", "0 up", "up takes X Y"},
        BadLine{"RightDownNotANumber", "0 rdown a 2", "\"a\" is not a client coordinate"},
        BadLine{"RightUpFraction", "0 rup 1.5 2", "\"1.5\" is not a client coordinate"},
        BadLine{"CoordinateTooLarge", "0 move 1 32768",
                "\"32768\" is not a client coordinate from -32768 to 32767"},
        BadLine{"KeyMissingCode", "0 key", "key takes VK [ctrl]"},
        BadLine{"KeyZero", "0 key 0", "\"0\" is not a virtual-key code from 1 to 254"},
        BadLine{"KeyTooLarge", "0 key 255", "\"255\" is not a virtual-key code"},
        BadLine{"KeyHex", "0 key 0x41", "\"0x41\" is not a virtual-key code"},
        BadLine{"KeyOtherModifier", "0 key 65 shift", "\"shift\" is not 'ctrl'"},
        BadLine{"KeyExtraArgument", "0 key 65 ctrl ctrl", "key takes VK [ctrl]"},
        BadLine{"MenuNoName", "0 menu", "menu takes NAME"},
        BadLine{"MenuTwoWords", "0 menu a b", "menu takes NAME"},
        BadLine{"LeaveWithArgument", "0 leave 1", "leave takes no arguments"},
        BadLine{"KindInCapitals", "0 MOVE 1 2", "unknown event kind \"MOVE\""},
        BadLine{"LaterLineCounted", "# header\n\n0 move 1 2\n1 jump\n",
                "line 4 \"1 jump\": unknown event kind"},
        BadLine{"FramesOutOfOrder", "0 move 1 2\n5 key 65\n3 leave",
                "line 3 \"3 leave\": frame 3 comes after frame 5 (line 2); events must be sorted by frame"},
        BadLine{"ControlBytesShownEscaped", "0 move 1\x01 2", "line 1 \"0 move 1\\x01 2\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventScript, SkipsBlankAndCommentLinesAndKeepsFileOrderWithinAFrame) {
  const char* text =
      "# frame kind args\n"
      "\n"
      "0 move 1 2\n"
      "   \n"
      "  # indented comment\n"
      "2 key 65\n"
      "2 menu a\n"
      "2 leave\n"
      "7 up 3 4";  // no line end at the end
  std::vector<InputEvent> events;
  ASSERT_EQ(selv::eventscript::ParseEventScript(text, events), "");
  ASSERT_EQ(events.size(), 5u);
  // One list per field lets a failure show the whole sequence instead of a single element.
  std::vector<int> lines;
  std::vector<InputKind> kinds;
  std::vector<int64_t> frames;
  for (const InputEvent& e : events) {
    lines.push_back(e.line);
    kinds.push_back(e.kind);
    frames.push_back(e.frame);
  }
  EXPECT_EQ(lines, (std::vector<int>{3, 6, 7, 8, 9}));
  EXPECT_EQ(kinds, (std::vector<InputKind>{InputKind::kMove, InputKind::kKey, InputKind::kMenu,
                                           InputKind::kLeave, InputKind::kUp}));
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 2, 2, 2, 7}));
}

TEST(EventScript, EmptyTextHasNoEvents) {
  // The list starts with one event, so the first check passes only if the parser clears what the
  // caller hands in, even for empty text.
  std::vector<InputEvent> events = {InputEvent{}};
  EXPECT_EQ(selv::eventscript::ParseEventScript("", events), "");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(selv::eventscript::ParseEventScript("# only a comment\n\n", events), "");
  EXPECT_TRUE(events.empty());
}

TEST(EventScript, LongBadLineIsCutInTheMessage) {
  // The line has 7 + 500 + 6 = 513 characters and is bad because the menu name is followed by a
  // second word. Quoted in full it would break the 250 limit below, so that limit holds only if
  // the line is cut.
  std::string line = "0 menu " + std::string(500, 'm') + " extra";
  std::vector<InputEvent> events;
  std::string error = selv::eventscript::ParseEventScript(line, events);
  EXPECT_NE(error.find("line 1 \"0 menu mmm"), std::string::npos) << error;
  // The dots belong inside the closing quote, and the problem must still follow the cut text.
  EXPECT_NE(error.find("...\": menu takes NAME"), std::string::npos) << error;
  EXPECT_LT(error.size(), 250u) << error;
}

// The same list and error string go through all the loads, so each step also shows that a call
// replaces what the one before left behind. An empty path counts as success with no events.
TEST(EventScript, LoadsAFileAndNamesItInErrors) {
  TempDir dir;
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(selv::eventscript::LoadEventScript("", events, error)) << "no path, no events";
  EXPECT_TRUE(events.empty());

  const std::string good = (dir.path / "good.txt").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded. Binary mode keeps \r\n as written; text mode on Windows would turn
  // it into \r\r\n.
  std::ofstream(good, std::ios::binary) << "0 move 5 6\r\n1 key 65 ctrl\r\n";
  ASSERT_TRUE(selv::eventscript::LoadEventScript(good, events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].vk, 65);
  EXPECT_TRUE(events[1].ctrl);

  const std::string bad = (dir.path / "bad.txt").string();
  std::ofstream(bad, std::ios::binary) << "0 move 5 6\n0 wiggle\n";
  // The list still holds the two events of the good file here, so the emptiness check below proves
  // that a failed load drops them.
  EXPECT_FALSE(selv::eventscript::LoadEventScript(bad, events, error));
  EXPECT_NE(error.find("events file '" + bad + "' line 2 \"0 wiggle\": unknown event kind"),
            std::string::npos)
      << error;
  EXPECT_TRUE(events.empty());

  // The first path does not exist; the second exists but is a folder. Both must be reported as a
  // file that cannot be opened, not taken for an empty script.
  for (const std::filesystem::path& unreadable : {dir.path / "none.txt", dir.path}) {
    // Cleared so that the text checked below can come only from this call.
    error.clear();
    EXPECT_FALSE(selv::eventscript::LoadEventScript(unreadable.string(), events, error)) << unreadable;
    EXPECT_NE(error.find("cannot open the events file '" + unreadable.string() + "'"), std::string::npos)
        << error;
  }
}

}  // namespace
