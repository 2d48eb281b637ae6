// The port's contract checks against the Win32 adapter, in the Wine session:
// the checks are the ones the headless and the GTK adapters are held to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostRunner.h"

namespace {

TEST(Win32Port, KeepsEveryContract) {
  TempDir dir;
  const e2e::ProcessResult run =
      e2e::RunProcess({"wine", (e2e::Win32Dir() / "selv_port_contract.exe").string()}, {}, dir.path,
                      std::chrono::seconds(120));
  std::istringstream lines(run.out);
  int kept = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("FAILED ", 0) == 0) ADD_FAILURE() << line.substr(7);
    if (line.rfind("ok ", 0) == 0) ++kept;
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_GT(kept, 0) << run.out << run.err;
}

}  // namespace
