// The port's contract checks against the Win32 adapter, in the Wine session:
// the checks are the ones the headless and the GTK adapters are held to.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "HostRunner.h"
#include "tests/port/PortContract.h"

namespace {

TEST(Win32Port, KeepsEveryContract) {
  TempDir dir;
  const e2e::ProcessResult run =
      e2e::RunProcess({"wine", (e2e::Win32Dir() / "selv_port_contract.exe").string()}, {}, dir.path,
                      std::chrono::seconds(120));
  std::istringstream lines(run.out);
  std::set<std::string> kept;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("FAILED ", 0) == 0) ADD_FAILURE() << line.substr(7);
    if (line.rfind("ok ", 0) == 0) kept.insert(line.substr(3));
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Every check ran and was kept.
  for (const selv::portcontract::Contract& contract : selv::portcontract::Contracts())
    EXPECT_EQ(kept.count(contract.name), 1U) << contract.name << " was not kept:\n" << run.out << run.err;
}

}  // namespace
