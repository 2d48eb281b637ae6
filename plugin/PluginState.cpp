#include "plugin/PluginState.h"

#include "window/Vis.h"

namespace selv {

PluginState::PluginState(Platform& p, winampVisModule& m) : platform(p), module(m) {}

PluginState::~PluginState() = default;

}  // namespace selv
