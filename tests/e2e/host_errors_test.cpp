// Bad arguments and broken plug-ins end the host with one clear message and a non-zero code.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

using e2e::HostRun;

// Placeholders in the arguments, replaced before the run.
constexpr const char* kProbe = "{probe}";
constexpr const char* kNoExport = "{noexport}";
// A prefix, not a whole argument: what follows it names a file in the test's own folder, so
// {dir}none.raw becomes the Windows path of none.raw there.
constexpr const char* kDir = "{dir}";

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int exitCode;
  // A part of the expected error output, not the full text: "absent.dll' does not exist" matches
  // whatever folder comes before it.
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class HostErrors : public e2e::HostTest, public ::testing::WithParamInterface<ErrorCase> {};

// The 1000-byte file is written for each case and closed at the end of its statement, before the
// host starts. It serves two cases: as a spectrum it is shorter than one 1152-byte frame, and as a
// plug-in it is no loadable DLL.
TEST_P(HostErrors, ExitNonZeroWithAMessage) {
  { std::ofstream(Path("partial.raw"), std::ios::binary) << std::string(1000, '\1'); }
  std::vector<std::string> args;
  for (std::string arg : GetParam().args) {
    if (arg == kProbe) arg = e2e::WinPath(e2e::ProbeDll());
    if (arg == kNoExport) arg = e2e::WinPath(e2e::NoExportDll());
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    if (arg.rfind(kDir, 0) == 0) arg = e2e::WinPath(Path(arg.substr(std::string(kDir).size())));
    args.push_back(arg);
  }
  // Run gets the complete argument list, plug-in included, so a case can also leave the plug-in
  // out, as NoPlugin does.
  HostRun run = Run(args, GetParam().env);
  EXPECT_EQ(run.process.exitCode, GetParam().exitCode) << Describe(run);
  // Position 0 means the error output begins with the prefix; anything printed before it fails the
  // case.
  EXPECT_EQ(run.process.err.rfind("vishost: ", 0), 0u) << Describe(run);
  EXPECT_NE(run.process.err.find(GetParam().message), std::string::npos) << Describe(run);
}

// Code 2 covers bad options and spectrum files, 3 a plug-in that cannot be loaded or gives no
// usable header or module, and 6 a crash inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostErrors,
    ::testing::Values(
        ErrorCase{"NoPlugin", {}, {}, 2, "no plug-in given"},
        ErrorCase{"UnknownOption", {"--bogus", kProbe}, {}, 2, "unknown option --bogus"},
        ErrorCase{"MissingValue", {kProbe, "--frames"}, {}, 2, "--frames needs a value"},
        ErrorCase{"BadNumber", {"--frames", "lots", kProbe}, {}, 2, "--frames: 'lots' is not a whole number"},
        ErrorCase{"BadHostRect", {"--host-rect", "1,2", kProbe}, {}, 2, "--host-rect: '1,2' is not X,Y,W,H"},
        ErrorCase{"CaptureWithoutFile",
                  {"--capture-frame", "1", kProbe},
                  {},
                  2,
                  "--capture-frame: no --capture-file"},
        ErrorCase{"MissingSpectrumFile",
                  {"--spectrum", "{dir}none.raw", kProbe},
                  {},
                  2,
                  "cannot open the spectrum file"},
        ErrorCase{"PartialSpectrumFrame",
                  {"--spectrum", "{dir}partial.raw", kProbe},
                  {},
                  2,
                  "holds 1000 bytes, not a whole number of 1152-byte frames"},
        ErrorCase{"MissingPlugin", {"{dir}absent.dll"}, {}, 3, "absent.dll' does not exist"},
        ErrorCase{"NotADll", {"{dir}partial.raw"}, {}, 3, "cannot load the plug-in"},
        ErrorCase{"NoExport", {kNoExport}, {}, 3, "does not export winampVisGetHeader"},
        ErrorCase{"NullHeader",
                  {kProbe},
                  {{"VIS_PROBE_NULL_HEADER", "1"}},
                  3,
                  "winampVisGetHeader returned no header"},
        ErrorCase{"NullModule", {"--module", "7", kProbe}, {}, 3, "the plug-in has no module 7"},
        ErrorCase{"CrashInRender",
                  {"--frames", "5", kProbe},
                  {{"VIS_PROBE_CRASH_AT", "2"}},
                  6,
                  "crash in the plug-in's Render (frame 2): exception 0xc0000005"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
