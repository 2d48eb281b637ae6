// Captures of the plug-in's window: the file, its size and the probe's colour.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "HostRunner.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// What the probe paints its 64 x 48 window with.
constexpr e2e::Rgb kProbeColour{0x20, 0xa0, 0x60};
constexpr int kProbeWidth = 64;
constexpr int kProbeHeight = 48;

// The ASSERT leaves only this function, so after an unreadable file the calling test goes on to
// its next check. Pixels are compared exactly, with no tolerance, because the window is painted in
// one flat colour.
void ExpectProbePicture(const std::filesystem::path& path) {
  e2e::Picture picture;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(path, picture, error)) << path << ": " << error;
  EXPECT_EQ(picture.width, kProbeWidth);
  EXPECT_EQ(picture.height, kProbeHeight);
  // Counting mismatches gives one failure for the whole picture; a check per pixel could report up
  // to 64 * 48 = 3072 of them.
  int wrong = 0;
  for (const e2e::Rgb& pixel : picture.pixels) wrong += !(pixel == kProbeColour);
  EXPECT_EQ(wrong, 0) << "pixels not " << ToString(kProbeColour) << ", e.g. " << ToString(picture.At(0, 0))
                      << " at 0,0 and " << ToString(picture.At(kProbeWidth - 1, kProbeHeight - 1))
                      << " at the far corner";
}

struct CaptureCase {
  const char* name;
  std::vector<std::string> args;
};

// GoogleTest finds this through argument-dependent lookup and prints the case by name in place of
// its raw bytes.
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class HostCapture : public e2e::HostTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(HostCapture, BmpShowsTheProbeWindow) {
  std::vector<std::string> args = GetParam().args;
  // The case's own options stay in front and the shared ones follow. Frame 2 of 3 puts the capture
  // in mid-run, with one more frame to come after it.
  args.insert(args.end(),
              {"--frames", "3", "--capture-frame", "2", "--capture-file", e2e::WinPath(Path("a.bmp"))});
  HostRun run = RunProbe(args);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ExpectProbePicture(Path("a.bmp"));
  std::vector<EventLine> captures = Only(run.host, {"capture"});
  ASSERT_EQ(captures.size(), 1u) << Describe(run);
  EXPECT_EQ(captures[0]["frame"], "2");
  EXPECT_EQ(captures[0]["size"], "64x48");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostCapture,
                         ::testing::Values(CaptureCase{"MainThread", {}},
                                           CaptureCase{"RenderThread", {"--render-thread"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class HostCaptureFiles : public e2e::HostTest {};

TEST_F(HostCaptureFiles, FrameListWritesOneFilePerFrame) {
  // Each frame list goes with the file option after it: 1,3 fills %d to give shot-1.bmp and
  // shot-3.bmp, while 4 goes to last.bmp. Frames count from 1, so 4 is the last of the four.
  HostRun run = RunProbe({"--frames", "4", "--capture-frame", "1,3", "--capture-file",
                          e2e::WinPath(Path("shot-%d.bmp")), "--capture-frame", "4", "--capture-file",
                          e2e::WinPath(Path("last.bmp"))});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ExpectProbePicture(Path("shot-1.bmp"));
  ExpectProbePicture(Path("shot-3.bmp"));
  ExpectProbePicture(Path("last.bmp"));
  EXPECT_FALSE(std::filesystem::exists(Path("shot-2.bmp")));
  std::vector<std::string> frames;
  // The events are compared in the order they come back, so a repeated, missing or out-of-order
  // capture fails here even when the files look right.
  for (const EventLine& capture : Only(run.host, {"capture"})) frames.push_back(capture["frame"]);
  EXPECT_EQ(frames, (std::vector<std::string>{"1", "3", "4"}));
}

TEST_F(HostCaptureFiles, CaptureAfterTheLastFrameFails) {
  HostRun run =
      RunProbe({"--frames", "2", "--capture-frame", "5", "--capture-file", e2e::WinPath(Path("x.bmp"))});
  EXPECT_EQ(run.process.exitCode, 5) << Describe(run);
  EXPECT_NE(run.process.err.find("no capture after frame 5: the run ended after 2 frame(s)"),
            std::string::npos)
      << Describe(run);
  EXPECT_FALSE(std::filesystem::exists(Path("x.bmp")));
}

TEST_F(HostCaptureFiles, UnwritableCaptureFileFails) {
  HostRun run = RunProbe(
      {"--frames", "2", "--capture-frame", "1", "--capture-file", e2e::WinPath(Path("no/such/x.bmp"))});
  // Code 5 also stands for a frame that was never reached, so the message is what tells the two
  // failures apart.
  EXPECT_EQ(run.process.exitCode, 5) << Describe(run);
  EXPECT_NE(run.process.err.find("capture after frame 1 failed: cannot create the capture file"),
            std::string::npos)
      << Describe(run);
  // The run itself goes on to its end.
  EXPECT_EQ(Only(run.probe, {"render"}).size(), 2u);
  EXPECT_EQ(Only(run.probe, {"quit"}).size(), 1u);
}

}  // namespace
