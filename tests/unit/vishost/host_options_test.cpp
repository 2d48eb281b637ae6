// The host's portable parts, natively: the command line, the spectrum source, the BMP writer and
// the log's quoting.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "tests/e2e/BmpFile.h"
#include "tests/e2e/EventLines.h"
#include "tools/vishost/BmpWriter.h"
#include "tools/vishost/EventLog.h"
#include "tools/vishost/Options.h"
#include "tools/vishost/SpectrumSource.h"

namespace {

using vishost::Options;

// The plug-in path is the one argument that is required, so this pins down what the host does when
// nothing else is asked for. A changed default fails here even if the option itself still parses.
TEST(HostOptions, DefaultsWithOnlyThePlugin) {
  Options o;
  ASSERT_EQ(vishost::ParseOptions({"vis.dll"}, o), "");
  EXPECT_EQ(o.pluginPath, "vis.dll");
  EXPECT_EQ(o.module, 0);
  EXPECT_EQ(o.caption, "Winamp");
  EXPECT_EQ(o.hostRect.x, 100);
  EXPECT_EQ(o.hostRect.y, 100);
  EXPECT_EQ(o.hostRect.width, 275);
  EXPECT_EQ(o.hostRect.height, 116);
  // These three are optionals because not given differs from zero: --frames 0 is a valid request,
  // as the ZeroFrames case shows.
  EXPECT_FALSE(o.frames.has_value());
  EXPECT_FALSE(o.seconds.has_value());
  EXPECT_FALSE(o.idleAfter.has_value());
  EXPECT_EQ(o.cycles, 1);
  EXPECT_TRUE(o.captures.empty());
  EXPECT_EQ(o.eventsPath, "");
  EXPECT_EQ(o.dialogPauseMs, 0);
  EXPECT_FALSE(o.dialogCapture);
  // All six flags share one check, so a failure says that one of them is on but not which.
  EXPECT_FALSE(o.renderThread || o.config || o.autoCloseDialogs || o.destroyHostFirst || o.strict || o.loop);
}

// A case passes its own check function because each option fills different fields.
struct ValidCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};

void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class HostOptionsValid : public ::testing::TestWithParam<ValidCase> {};

// Each case starts from fresh options, so a field that its arguments do not touch still has its
// default when the check runs.
TEST_P(HostOptionsValid, Parses) {
  Options o;
  ASSERT_EQ(vishost::ParseOptions(GetParam().args, o), "");
  GetParam().check(o);
}

// A value can be the next argument or follow "=". A single dash does not rule out the next
// argument, or the -20 of HostRect would be refused, but an option name such as --loop is not
// taken as a value. The "=" form has no such limit, so it is the way to pass the text --help or an
// empty caption. After "--" even a name that starts with a dash is the plug-in, and --help lifts
// the need for one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptionsValid,
    ::testing::Values(
        ValidCase{"ValueAsNextArgument",
                  {"--frames", "5", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.frames, 5); }},
        ValidCase{
            "ValueAfterEquals", {"--frames=7", "p.dll"}, [](const Options& o) { EXPECT_EQ(o.frames, 7); }},
        ValidCase{"ZeroFrames", {"--frames", "0", "p.dll"}, [](const Options& o) { EXPECT_EQ(o.frames, 0); }},
        ValidCase{"FractionalSeconds",
                  {"--seconds", "1.5", "p.dll"},
                  [](const Options& o) { EXPECT_DOUBLE_EQ(o.seconds.value_or(-1), 1.5); }},
        ValidCase{"HostRect",
                  {"--host-rect", "-20,30,300,140", "p.dll"},
                  [](const Options& o) {
                    EXPECT_EQ(o.hostRect.x, -20);
                    EXPECT_EQ(o.hostRect.y, 30);
                    EXPECT_EQ(o.hostRect.width, 300);
                    EXPECT_EQ(o.hostRect.height, 140);
                  }},
        ValidCase{"CaptionWithSpacesAndEmpty",
                  {"--caption", "1. A - B - Winamp", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.caption, "1. A - B - Winamp"); }},
        ValidCase{
            "EmptyCaption", {"--caption=", "p.dll"}, [](const Options& o) { EXPECT_EQ(o.caption, ""); }},
        ValidCase{"OptionNameAsValueAfterEquals",
                  {"--caption=--help", "p.dll"},
                  [](const Options& o) {
                    EXPECT_EQ(o.caption, "--help");
                    // Proves that the text was taken only as the caption and was not read as an
                    // option as well.
                    EXPECT_FALSE(o.help);
                  }},
        ValidCase{"Flags",
                  {"--loop", "--render-thread", "--config", "--auto-close-dialogs", "--destroy-host-first",
                   "--strict", "p.dll"},
                  [](const Options& o) {
                    EXPECT_TRUE(o.loop && o.renderThread && o.config && o.autoCloseDialogs &&
                                o.destroyHostFirst && o.strict);
                  }},
        ValidCase{"CapturePairsAndList",
                  {"--capture-frame", "2", "--capture-file", "a.bmp", "--capture-frame", "3,9",
                   "--capture-file", "s-%d.bmp", "p.dll"},
                  [](const Options& o) {
                    // An ASSERT leaves just this lambda, which is enough to protect the indexing
                    // below. Frame 2 pairs with a.bmp; the list 3,9 then pairs with s-%d.bmp and
                    // becomes two captures, with %d replaced by each frame number. The captures
                    // keep the order of the command line.
                    ASSERT_EQ(o.captures.size(), 3u);
                    EXPECT_EQ(o.captures[0].frame, 2);
                    EXPECT_EQ(o.captures[0].path, "a.bmp");
                    EXPECT_EQ(o.captures[1].frame, 3);
                    EXPECT_EQ(o.captures[1].path, "s-3.bmp");
                    EXPECT_EQ(o.captures[2].frame, 9);
                    EXPECT_EQ(o.captures[2].path, "s-9.bmp");
                  }},
        ValidCase{"EventsFile",
                  {"--events", "input.txt", "p.dll"},
                  [](const Options& o) { EXPECT_EQ(o.eventsPath, "input.txt"); }},
        ValidCase{"DialogPlayerOptions",
                  {"--dialog-pause", "250", "--dialog-capture", "p.dll"},
                  [](const Options& o) {
                    EXPECT_EQ(o.dialogPauseMs, 250);
                    EXPECT_TRUE(o.dialogCapture);
                  }},
        ValidCase{"ModuleReloadIdle",
                  {"--module", "1", "--reload", "3", "--idle-after", "4", "p.dll"},
                  [](const Options& o) {
                    EXPECT_EQ(o.module, 1);
                    // The number given to --reload is the total count of cycles: 3 replaces the
                    // default of 1 and is not added to it.
                    EXPECT_EQ(o.cycles, 3);
                    EXPECT_EQ(o.idleAfter, 4);
                  }},
        ValidCase{"DashDashEndsOptions",
                  {"--", "-odd.dll"},
                  [](const Options& o) { EXPECT_EQ(o.pluginPath, "-odd.dll"); }},
        ValidCase{"HelpNeedsNoPlugin", {"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is matched as a substring, so it has to be long enough to tell its error from the
// others.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // a part of the one message
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class HostOptionsError : public ::testing::TestWithParam<ErrorCase> {};

// The text must also stay on one line, whatever the arguments were.
TEST_P(HostOptionsError, NamesTheProblem) {
  Options o;
  std::string error = vishost::ParseOptions(GetParam().args, o);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << "got: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

// For --frames, -1 gets the complaint about the number while --loop gets "needs a value", which
// shows where the parser draws the line between a value and an option. Frame counts start at 0,
// but the frames named by --capture-frame and --repaint-frame start at 1. Each --capture-frame
// must get its --capture-file before the next one or the end. A list needs %d in the file name,
// because frames 2 and 3 would otherwise both go to a.bmp. A dialog pause of 60001 is one past its
// limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptionsError,
    ::testing::Values(
        ErrorCase{"NoPlugin", {}, "no plug-in given"},
        ErrorCase{"TwoPlugins", {"a.dll", "b.dll"}, "more than one plug-in given: 'a.dll' and 'b.dll'"},
        ErrorCase{"UnknownLong", {"--bogus", "p.dll"}, "unknown option --bogus"},
        ErrorCase{"UnknownShort", {"-x", "p.dll"}, "unknown option -x"},
        ErrorCase{"MissingValueAtEnd", {"p.dll", "--frames"}, "--frames needs a value"},
        ErrorCase{"OptionInPlaceOfValue", {"--frames", "--loop", "p.dll"}, "--frames needs a value"},
        ErrorCase{"ValueForFlag", {"--loop=1", "p.dll"}, "--loop takes no value"},
        ErrorCase{"NotANumber", {"--frames", "x", "p.dll"}, "--frames: 'x' is not a whole number"},
        ErrorCase{"TrailingJunk", {"--frames", "5x", "p.dll"}, "'5x' is not a whole number"},
        ErrorCase{"NegativeFrames", {"--frames", "-1", "p.dll"}, "'-1' is not a whole number from 0"},
        ErrorCase{"NegativeModule", {"--module", "-1", "p.dll"}, "--module: '-1' is not a module number"},
        ErrorCase{
            "NegativeSeconds", {"--seconds", "-2", "p.dll"}, "--seconds: '-2' is not a number of seconds"},
        ErrorCase{"SecondsNotFinite", {"--seconds", "inf", "p.dll"}, "'inf' is not a number of seconds"},
        ErrorCase{"RectThreeParts", {"--host-rect", "1,2,3", "p.dll"}, "--host-rect: '1,2,3' is not X,Y,W,H"},
        ErrorCase{"RectZeroWidth", {"--host-rect", "1,2,0,4", "p.dll"}, "is not X,Y,W,H"},
        ErrorCase{"RectEmptyPart", {"--host-rect", "1,,3,4", "p.dll"}, "is not X,Y,W,H"},
        ErrorCase{"ReloadZero", {"--reload", "0", "p.dll"}, "--reload: '0' is not a cycle count"},
        ErrorCase{"RepaintFrameZero",
                  {"--repaint-frame", "0", "p.dll"},
                  "--repaint-frame: '0' is not a whole number from 1"},
        ErrorCase{"CaptureFrameZero",
                  {"--capture-frame", "0", "--capture-file", "a.bmp", "p.dll"},
                  "--capture-frame: '0' is not a frame number"},
        ErrorCase{
            "CaptureFrameWithoutFile", {"--capture-frame", "2", "p.dll"}, "no --capture-file follows it"},
        ErrorCase{
            "CaptureFileWithoutFrame", {"--capture-file", "a.bmp", "p.dll"}, "without a --capture-frame"},
        ErrorCase{"CaptureFramesTwiceInARow",
                  {"--capture-frame", "2", "--capture-frame", "3", "p.dll"},
                  "has no --capture-file yet"},
        ErrorCase{"CaptureListWithoutMarker",
                  {"--capture-frame", "2,3", "--capture-file", "a.bmp", "p.dll"},
                  "needs %d"},
        ErrorCase{"EmptySpectrumPath", {"--spectrum=", "p.dll"}, "--spectrum: needs a non-empty value"},
        ErrorCase{"EmptyEventsPath", {"--events=", "p.dll"}, "--events: needs a non-empty value"},
        ErrorCase{"DialogPauseTooLong",
                  {"--dialog-pause", "60001", "p.dll"},
                  "--dialog-pause: '60001' is not a number of milliseconds from 0 to 60000"},
        ErrorCase{
            "ValueForDialogCapture", {"--dialog-capture=1", "p.dll"}, "--dialog-capture takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame k of the file: channel 0 all k*2+1, channel 1 all k*2+2.
void WriteFrames(const std::filesystem::path& path, int count, size_t extraBytes = 0) {
  // Binary mode keeps the bytes and the file size exact. The stream closes when the function
  // returns, so callers can load the file right away.
  std::ofstream out(path, std::ios::binary);
  for (int k = 0; k < count; ++k) {
    // Three frames give the values 1 and 2, 3 and 4, 5 and 6. No two channels share a value, so a
    // wrong frame or swapped channels show at once, and none is 0, which leaves 0 free to mean
    // silence.
    std::string frame(576, static_cast<char>(k * 2 + 1));
    frame += std::string(576, static_cast<char>(k * 2 + 2));
    out << frame;
  }
  // Extra bytes make the last frame incomplete, for the test of a file with a bad size.
  out << std::string(extraBytes, '\0');
}

// A channel0 of 0 stands for silence, and then channel 1 is expected to be 0 too. The index counts
// from 0 and may lie past the last frame.
struct FillCase {
  const char* name;
  bool loop;
  int64_t index;
  int channel0;  // expected value of every byte of channel 0 (channel 1 is one more, or 0)
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class SpectrumSourceFill : public ::testing::TestWithParam<FillCase> {};

// The file holds three frames, so the valid indexes are 0 to 2. Past them, loop decides between
// wrapping round and silence.
TEST_P(SpectrumSourceFill, FeedsTheFrameForTheRender) {
  TempDir dir;
  WriteFrames(dir.path / "s.raw", 3);
  vishost::SpectrumSource source;
  std::string error;
  ASSERT_TRUE(source.Load((dir.path / "s.raw").string(), error)) << error;
  EXPECT_EQ(source.FrameCount(), 3u);
  // Filled beforehand with 0xAA, a value no case expects, so a byte that Fill leaves untouched is
  // caught. This matters most for silence, where a buffer of zeros would pass even if nothing were
  // written.
  std::vector<uint8_t> out(vishost::SpectrumSource::kFrameBytes, 0xAA);
  source.Fill(GetParam().index, GetParam().loop, out.data());
  int c0 = GetParam().channel0;
  int c1 = c0 == 0 ? 0 : c0 + 1;
  // ASSERT stops at the first wrong byte; otherwise one wrong frame could report up to 1152
  // failures.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 576 ? c0 : c1) << "byte " << i;
}

// With looping, index 3 wraps to 3 % 3 = 0 and gives 1, and index 7 wraps to 7 % 3 = 1 and gives
// 3. Without it, index 3 is already past the end and gives zeros.
INSTANTIATE_TEST_SUITE_P(Cases, SpectrumSourceFill,
                         ::testing::Values(FillCase{"First", false, 0, 1}, FillCase{"Last", false, 2, 5},
                                           FillCase{"PastEndIsSilence", false, 3, 0},
                                           FillCase{"FarPastEndIsSilence", false, 1000, 0},
                                           FillCase{"LoopWrapsToFirst", true, 3, 1},
                                           FillCase{"LoopWrapsAgain", true, 7, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty path is not an error. Looping is on here on purpose: with no frames there is nothing to
// wrap by, so Fill has to handle that before it takes a remainder.
TEST(SpectrumSource, NoFileIsSilence) {
  vishost::SpectrumSource source;
  std::string error;
  ASSERT_TRUE(source.Load("", error));
  std::vector<uint8_t> out(vishost::SpectrumSource::kFrameBytes, 0xAA);
  source.Fill(0, true, out.data());
  EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
}

// The size is 2 * 1152 + 100 = 2404 bytes. The two whole frames at the start are not kept: after
// the failed load the source has no frames.
TEST(SpectrumSource, RejectsMissingFileAndPartialFrame) {
  TempDir dir;
  WriteFrames(dir.path / "partial.raw", 2, 100);
  vishost::SpectrumSource source;
  std::string error;
  EXPECT_FALSE(source.Load((dir.path / "none.raw").string(), error));
  EXPECT_NE(error.find("cannot open the spectrum file"), std::string::npos) << error;
  // The same error string is used again, so this load must put its own message in it.
  EXPECT_FALSE(source.Load((dir.path / "partial.raw").string(), error));
  EXPECT_NE(error.find("holds 2404 bytes, not a whole number of 1152-byte frames"), std::string::npos)
      << error;
  EXPECT_EQ(source.FrameCount(), 0u);
}

// The input has four bytes per pixel with the top row first; the file has three per pixel with the
// bottom row first. Each pixel byte has its own value, so a swapped row, column or colour shows up
// in the comparison.
TEST(BmpWriter, WritesBottomUpBgrRowsPaddedToFourBytes) {
  TempDir dir;
  // 3 x 2 pixels: the row of 9 bytes is padded to 12.
  const uint8_t pixels[] = {
      1,  2,  3,  0, 4,  5,  6,  0, 7,  8,  9,  0,  // top row (blue, green, red, unused)
      10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0,  // bottom row
  };
  std::string error;
  std::filesystem::path path = dir.path / "p.bmp";
  ASSERT_TRUE(vishost::WriteBmp24(path.string(), 3, 2, pixels, error)) << error;

  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator are needed: without them the compiler reads
  // this line as the declaration of a function.
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The headers take 14 + 40 = 54 bytes, and the two padded rows take 2 * 12 = 24.
  ASSERT_EQ(d.size(), 54u + 24u);
  std::vector<uint8_t> data(d.begin() + 54, d.end());
  // The bottom row, 10 to 18, comes first. The three bytes after each row are checked as zeros, so
  // the padding must be written and not left undefined.
  EXPECT_EQ(data, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0,  //
                                        1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0}));

  // The tests' own reader has to agree with the writer. It counts rows from the top and gives red
  // first, so the stored 1, 2, 3 at the top left reads as 3, 2, 1, and 16, 17, 18 at the bottom
  // right reads as 18, 17, 16.
  e2e::Picture picture;
  ASSERT_TRUE(e2e::ReadBmp24(path, picture, error)) << error;
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.At(0, 0), (e2e::Rgb{3, 2, 1}));
  EXPECT_EQ(picture.At(2, 1), (e2e::Rgb{18, 17, 16}));
}

// A width of 0 must be refused before the file is created, so that no empty file is left behind.
// In the second call the folders do not exist, and the writer reports this instead of creating
// them.
TEST(BmpWriter, RejectsEmptyPictureAndUnwritablePath) {
  TempDir dir;
  const uint8_t pixel[4] = {};
  std::string error;
  EXPECT_FALSE(vishost::WriteBmp24((dir.path / "e.bmp").string(), 0, 1, pixel, error));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "e.bmp"));
  EXPECT_FALSE(vishost::WriteBmp24((dir.path / "no" / "such" / "x.bmp").string(), 1, 1, pixel, error));
  EXPECT_NE(error.find("cannot create the capture file"), std::string::npos) << error;
}

// Quoting puts a backslash before quotes and backslashes and writes the tab as \x09, so a value
// stays on one line and its end can be found. The parser then has to undo this.
TEST(EventLog, QuotedTextReadsBackThroughTheLineParser) {
  const std::string text = "say \"hi\" \\ back\tslash";
  std::string quoted = selv::eventscript::Quoted(text);
  EXPECT_EQ(quoted, "\"say \\\"hi\\\" \\\\ back\\x09slash\"");
  // The caption contains a space and escaped quotes, and another field follows it. Reading n as 3
  // proves that the parser ended the caption at its real closing quote and not at an escaped one
  // or at the space.
  e2e::EventLine line =
      e2e::ParseEventLine("dialog-closed caption=" + selv::eventscript::Quoted("a \"b\"") + " n=3");
  EXPECT_EQ(line.event, "dialog-closed");
  EXPECT_EQ(line["caption"], "a \"b\"");
  EXPECT_EQ(line["n"], "3");
}

}  // namespace
