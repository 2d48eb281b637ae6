// The library's one export and the host records it hands out.
#pragma once

#include "state/HostRecords.h"

extern "C" selv::winampVisHeader* winampVisGetHeader();

namespace selv {

// The module record's callbacks.
winampVisModule* getModule(int32_t which);
void Config(winampVisModule* module);
int Init(winampVisModule* module);
int Render(winampVisModule* module);
void Quit(winampVisModule* module);

}  // namespace selv
