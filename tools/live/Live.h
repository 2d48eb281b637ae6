// The live run: the plug-in's window on the desktop, fed one spectrum a
// frame at the plug-in's update speed, until the window is closed, the
// plug-in ends the run or the frames asked for are drawn.
#pragma once

#include <string>

#include "tools/live/LiveOptions.h"

namespace selv::live {

// 0 on success; otherwise one message in error, and in heading what it
// means to the user ("Selvarinth cannot run", "Selvarinth did not save its
// settings").
int RunLive(const LiveOptions& options, std::string& error, std::string& heading);

// A run a user started (no frames asked for, no script, no captures): one
// whose messages are shown on the screen too.
bool UserRun(const LiveOptions& options);

}  // namespace selv::live
