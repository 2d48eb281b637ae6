// The end-to-end suite runs inside one private Wine environment (wine-env.sh) for all its tests.
// Started outside one, it starts itself again through the script.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "HostRunner.h"

namespace {

class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const std::filesystem::path& file : {e2e::VishostExe(), e2e::ProbeDll(), e2e::NoExportDll()})
      ASSERT_TRUE(std::filesystem::exists(file))
          << file
          << " is missing: build the win32 preset first (cmake --preset win32 && cmake --build --preset "
          << "win32), or point SELV_WIN32_DIR at its folder";
    // The first program in the prefix pays for starting Wine's services; do it here, once.
    e2e::ProcessResult help = e2e::RunVishost({"--help"}, {}, std::filesystem::temp_directory_path());
    ASSERT_EQ(help.exitCode, 0) << "vishost.exe does not run under wine:\n" << help.err;
    ASSERT_NE(help.out.find("usage: vishost"), std::string::npos) << help.out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests needs no Wine.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::string_view(argv[i]) == "--gtest_list_tests";
  if (std::getenv("SELV_WINE_ENV") == nullptr && !listing) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words = {SELV_E2E_WINE_ENV, self};
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::perror("cannot start " SELV_E2E_WINE_ENV);
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WineEnvironment);
  return RUN_ALL_TESTS();
}
