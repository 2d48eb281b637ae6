// One loaded library: the state that lasts as long as it is loaded, and the
// display window of the run in progress, made by StartRun and released by
// EndRun. The window reaches the state; the state knows nothing of it.
#pragma once

#include <memory>

#include "pluginstate/PluginState.h"
#include "window/PluginWindow.h"

namespace selv {

struct Plugin {
  Plugin(Platform& platform, winampVisModule& module) : state(platform, module) {}
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  PluginState state;
  // Declared after the state, so released before it.
  std::unique_ptr<PluginWindow> display;
};

}  // namespace selv
