// The command line of the host's fault modes, natively: a Quit from another thread while the
// Init thread is blocked, the memory lines, and the host's answers for its settings folder.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/vishost/Options.h"

namespace {

using vishost::Options;

// The plug-in name is given because a command line without one is an error. An empty memoryEvery
// means that no interval was asked for.
TEST(HostFaultOptions, OffByDefault) {
  Options o;
  ASSERT_EQ(vishost::ParseOptions({"p.dll"}, o), "");
  EXPECT_FALSE(o.quitFromThreadWhileBlocked);
  EXPECT_FALSE(o.freeLibraryOnQuitThread);
  EXPECT_FALSE(o.logMemory);
  EXPECT_FALSE(o.memoryEvery.has_value());
  EXPECT_EQ(o.iniAnswer, Options::IniAnswer::kZero) << "a host that does not know the question answers 0";
  EXPECT_EQ(o.iniDirectory, "");
}

// The arguments start after the program name. The check runs on the parsed result, and an EXPECT
// that fails inside it counts against the running test. The unnamed namespace keeps this struct
// apart from the ValidCase of other test files, which would otherwise break the one-definition
// rule.
struct ValidCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};

void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class HostFaultOptionsValid : public ::testing::TestWithParam<ValidCase> {};

// The ASSERT ends the test when parsing fails, so a check does not run on half-filled options.
TEST_P(HostFaultOptionsValid, Parses) {
  Options o;
  ASSERT_EQ(vishost::ParseOptions(GetParam().args, o), "");
  GetParam().check(o);
}

// BlockedQuitFreedOnItsThread gives the dependent flag first, so the parser can judge the pair
// only after it has read all arguments. A folder by itself turns the answer from zero to text, but
// an answer given earlier stands. Since zero is also the default, the value of iniAnswer alone
// cannot tell the parser whether the user chose it. The bad-pointer and unterminated answers need
// no folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostFaultOptionsValid,
    ::testing::Values(
        ValidCase{"BlockedQuit",
                  {"--quit-from-thread-while-blocked", "p.dll"},
                  [](const Options& o) {
                    EXPECT_TRUE(o.quitFromThreadWhileBlocked);
                    // The blocked quit must not turn on the freeing by itself.
                    EXPECT_FALSE(o.freeLibraryOnQuitThread);
                  }},
        ValidCase{
            "BlockedQuitFreedOnItsThread",
            {"--free-library-on-quit-thread", "--quit-from-thread-while-blocked", "p.dll"},
            [](const Options& o) { EXPECT_TRUE(o.quitFromThreadWhileBlocked && o.freeLibraryOnQuitThread); }},
        ValidCase{"MemoryLines",
                  {"--log-memory", "p.dll"},
                  [](const Options& o) {
                    EXPECT_TRUE(o.logMemory);
                    EXPECT_FALSE(o.memoryEvery.has_value());
                  }},
        ValidCase{"MemoryEveryNFramesLogsTheCyclesToo",
                  {"--memory-every=500", "p.dll"},
                  [](const Options& o) {
                    EXPECT_TRUE(o.logMemory);
                    // An empty optional compares unequal to 500, so this also proves that a value
                    // is there.
                    EXPECT_EQ(o.memoryEvery, 500);
                  }},
        ValidCase{"IniDirectoryIsAnsweredAsText",
                  {"--ini-directory", "C:\\Program Files\\Winamp", "p.dll"},
                  [](const Options& o) {
                    EXPECT_EQ(o.iniAnswer, Options::IniAnswer::kText);
                    EXPECT_EQ(o.iniDirectory, "C:\\Program Files\\Winamp");
                  }},
        ValidCase{"AnswerGivenBeforeTheFolderStands",
                  {"--ini-directory-answer", "zero", "--ini-directory", "C:\\W", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.iniAnswer, Options::IniAnswer::kZero); }},
        ValidCase{"BadPointer",
                  {"--ini-directory-answer", "bad-pointer", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.iniAnswer, Options::IniAnswer::kBadPointer); }},
        ValidCase{"Unterminated",
                  {"--ini-directory-answer=unterminated", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.iniAnswer, Options::IniAnswer::kUnterminated); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is a part of the expected error, not all of it.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class HostFaultOptionsError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(HostFaultOptionsError, NamesTheProblem) {
  Options o;
  const std::string error = vishost::ParseOptions(GetParam().args, o);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << "got: " << error;
}

// These are bad values and options that lack a partner: text has nothing to answer without a
// folder, and freeing on the quit thread means nothing without that thread. A folder of 260
// characters is the shortest one refused, so 259 is the longest allowed. The empty folder is given
// in the "=" form, which makes it a present but empty value and not a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostFaultOptionsError,
    ::testing::Values(
        ErrorCase{"FreedOnTheQuitThreadAlone",
                  {"--free-library-on-quit-thread", "p.dll"},
                  "--free-library-on-quit-thread needs --quit-from-thread-while-blocked"},
        ErrorCase{
            "MemoryEveryZero", {"--memory-every", "0", "p.dll"}, "--memory-every: '0' is not a frame count"},
        ErrorCase{"UnknownAnswer",
                  {"--ini-directory-answer", "maybe", "p.dll"},
                  "'maybe' is not one of text, zero, bad-pointer, unterminated"},
        ErrorCase{"TextWithoutFolder",
                  {"--ini-directory-answer", "text", "p.dll"},
                  "--ini-directory-answer text needs --ini-directory"},
        ErrorCase{"EmptyFolder", {"--ini-directory=", "p.dll"}, "--ini-directory: needs a non-empty folder"},
        ErrorCase{"FolderTooLong",
                  {"--ini-directory", std::string(260, 'a'), "p.dll"},
                  "needs a folder of fewer than 260 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
