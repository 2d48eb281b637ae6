// The host's entry into the plug-in: the header record and its module's
// callbacks. The program that holds the plug-in (the DLL's export, the
// renderer, the live window) asks for the header with the platform it runs
// on; that platform is the plug-in's for as long as the program runs.
#pragma once

#include "platform/Platform.h"
#include "state/HostRecords.h"

namespace selv {

// The header, its entry points bound to `platform`. The first call binds
// it; a later call with the same platform returns the same header, and one
// with another platform returns null (one plug-in instance runs on one
// platform).
winampVisHeader* VisHeaderOn(Platform& platform);

// The module record's callbacks.
winampVisModule* getModule(int32_t which);
void Config(winampVisModule* module);
int Init(winampVisModule* module);
int Render(winampVisModule* module);
void Quit(winampVisModule* module);

}  // namespace selv
