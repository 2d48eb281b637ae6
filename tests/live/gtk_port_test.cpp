// The port's contract checks against the GTK adapter, on an X server of
// this test's own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "TestServers.h"
#include "backends/gtk/GtkPlatform.h"
#include "tests/port/LocalFolderFixture.h"
#include "tests/port/PortContract.h"
#include "unit/TempDir.h"

namespace selv::portcontract {

// Runs each entry of Contracts() as a test of its own against the GTK platform. The suite's setup
// starts the X server and initialises GTK once; each test then builds a new fixture in a new
// folder, hands it to the contract's check and reports the faults gathered. PrintTo lets
// GoogleTest show a contract by its name.
void PrintTo(const Contract& contract, std::ostream* out) { *out << contract.name; }

namespace {

class GtkFixture final : public LocalFolderFixture {
 public:
  explicit GtkFixture(const std::filesystem::path& dir) : LocalFolderFixture(dir) {
    platform_.Files().SetPluginDir(dir);
    platform_.Files().SetProfileDir(dir);
  }
  Platform& Port() override { return platform_; }
  NativeHandle HostWindowWithCaption(std::string_view caption) override {
    gtk::GtkPlatform::HostWindowStandIn& host = platform_.HostWindow();
    host.handle = reinterpret_cast<NativeHandle>(0x2020);
    host.caption = std::string(caption);
    return host.handle;
  }
  // Returns once done() holds or ms have passed; if done() holds at the start, no event is
  // handled. The guard timer also wakes the blocking iteration when nothing else happens.
  void RunLoop(uint32_t ms, const std::function<bool()>& done) override {
    bool over = false;
    const guint guard = g_timeout_add(
        ms,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &over);
    while (!over && !done()) g_main_context_iteration(nullptr, TRUE);
    // A guard that fired has removed itself. One still pending must go, as it points at a local
    // variable.
    if (!over) g_source_remove(guard);
  }

 private:
  gtk::GtkPlatform platform_;
};

class GtkPort : public ::testing::TestWithParam<Contract> {
 protected:
  static void SetUpTestSuite() {
    // Static, so the display GTK opened lasts beyond the suite.
    static live::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open " << server.Display();
  }
};

TEST_P(GtkPort, KeepsTheContract) {
  TempDir dir;
  GtkFixture fixture(dir.path);
  std::vector<std::string> faults;
  GetParam().check(fixture, faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The contract's name ends the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Contracts, GtkPort, ::testing::ValuesIn(Contracts()),
                         [](const ::testing::TestParamInfo<Contract>& info) { return info.param.name; });

}  // namespace
}  // namespace selv::portcontract
