// A fresh plug-in on the headless platform, with a host window, for tests
// that drive whole runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/IniFile.h"
#include "plugin/Plugin.h"
#include "plugin/Run.h"
#include "pluginstate/PluginState.h"
#include "window/FrameDriver.h"
#include "window/PluginWindow.h"

namespace selv {

using headless::HostWindowModel;
using headless::WindowModel;

// Sets up the temporary directories, the headless platform and the module's fields before it
// constructs the plug-in from them. A test can then write options to the ini file, call Start and
// Frame to drive the run, and look at the results through Saved, Window and Host.
class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    std::filesystem::create_directories(dir.path / "plugins");
    std::filesystem::create_directories(dir.path / "windows");
    platform.SetPluginDir(dir.path / "plugins");
    platform.SetProfileDir(dir.path / "windows");
    platform.SetTick(1'000'000);
    module.hwndParent = kHost;
    module.hDllInstance = reinterpret_cast<void*>(0x10000000);
    module.delayMs = 30;
    module.latencyMs = 20;
    module.spectrumNch = 2;
    // Taken as left, top, right and bottom, this is 575 - 300 = 275 wide and 316 - 200 = 116 high.
    Host().rect = Rect{300, 200, 575, 316};
    Host().caption = "Winamp";
    plugin = std::make_unique<Plugin>(platform, module);
    // Points into the object plugin owns, so a test that replaces plugin must set it again.
    state = &plugin->state;
  }

  // The module's parent and Host() both use this value, so they mean the same window model.
  static inline NativeHandle const kHost = reinterpret_cast<NativeHandle>(0x1234);

  HostWindowModel& Host() { return platform.HostWindow(kHost); }
  std::filesystem::path Ini() const { return dir.path / "plugins" / "plugin.ini"; }
  void SetOption(std::string_view key, std::string_view value) {
    posix::WriteIniString(Ini(), "Selvarinth", key, value);
  }
  // A key that is absent gives "<missing>", which keeps it distinct from one saved empty.
  std::string Saved(std::string_view key) {
    return posix::ReadIniValue(Ini(), "Selvarinth", key).value_or("<missing>");
  }
  void Start() { StartRun(*plugin); }
  // Dereferences plugin->display unchecked, so it must be set by then.
  PluginWindow& Display() { return *plugin->display; }
  WindowModel& Window() { return platform.Window(); }
  void Frame() { Render(*plugin); }

  TempDir dir;
  headless::HeadlessPlatform platform;
  winampVisModule module{};
  // Declared after dir, platform and module, so it is destroyed before them.
  std::unique_ptr<Plugin> plugin;
  // The library's state of `plugin`.
  PluginState* state = nullptr;
};

}  // namespace selv
