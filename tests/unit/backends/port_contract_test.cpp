// The port's contract checks against the headless adapter.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "tests/port/LocalFolderFixture.h"
#include "tests/port/PortContract.h"

namespace selv::portcontract {

// GoogleTest finds this by the argument's type and prints the contract's name for a parameter
// instead of its raw bytes.
void PrintTo(const Contract& contract, std::ostream* out) { *out << contract.name; }

namespace {

class HeadlessFixture final : public LocalFolderFixture {
 public:
  explicit HeadlessFixture(const std::filesystem::path& dir) : LocalFolderFixture(dir) {
    platform_.SetPluginDir(dir);
    platform_.SetProfileDir(dir);
  }
  Platform& Port() override { return platform_; }
  NativeHandle HostWindowWithCaption(std::string_view caption) override {
    // The handle is a made-up number that serves as a key to the platform's window record. Each
    // call returns the same one, so a later caption replaces the earlier.
    const NativeHandle window = reinterpret_cast<NativeHandle>(0x2020);
    platform_.HostWindow(window).caption = std::string(caption);
    return window;
  }
  void RunLoop(uint32_t ms, const std::function<bool()>& done) override {
    // The condition is checked before each step, so one that already holds moves the clock not at
    // all; otherwise the clock runs at most ms single steps.
    for (uint32_t passed = 0; passed < ms && !done(); ++passed) platform_.RunClock(1);
  }

 private:
  headless::HeadlessPlatform platform_;
};

class HeadlessPort : public ::testing::TestWithParam<Contract> {};

TEST_P(HeadlessPort, KeepsTheContract) {
  // Declared before the fixture, so the folder outlives the platform that uses it.
  TempDir dir;
  HeadlessFixture fixture(dir.path);
  std::vector<std::string> faults;
  GetParam().check(fixture, faults);
  // Each fault becomes a failure of its own, so one run shows them all.
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Contracts, HeadlessPort, ::testing::ValuesIn(Contracts()),
                         [](const ::testing::TestParamInfo<Contract>& info) { return info.param.name; });

}  // namespace
}  // namespace selv::portcontract
