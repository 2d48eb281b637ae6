// The live run: the plug-in's window on the desktop, fed one spectrum a
// frame at the plug-in's update speed, until the window is closed, the
// plug-in ends the run or the frames asked for are drawn.
#pragma once

#include <string>

#include "tools/live/LiveOptions.h"

namespace selv::live {

// 0 on success; otherwise one message in error.
int RunLive(const LiveOptions& options, std::string& error);

}  // namespace selv::live
