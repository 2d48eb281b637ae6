// The host reads the records by byte offset: they must match its 32-bit
// layout exactly. Compiled in the 32-bit build only; nothing runs.
#include <cstddef>

#include "state/HostRecords.h"

namespace selv {

// Every offset below counts a pointer as 4 bytes. With 8-byte pointers the header's description
// would already move from 4 to 8, so this check names the cause ahead of the others.
static_assert(sizeof(void*) == 4, "the plug-in is a 32-bit library");
static_assert(offsetof(winampVisHeader, version) == 0);
static_assert(offsetof(winampVisHeader, description) == 4);
static_assert(offsetof(winampVisHeader, getModule) == 8);
static_assert(sizeof(winampVisHeader) == 12);

static_assert(offsetof(winampVisModule, description) == 0);
static_assert(offsetof(winampVisModule, hwndParent) == 4);
static_assert(offsetof(winampVisModule, hDllInstance) == 8);
static_assert(offsetof(winampVisModule, sRate) == 12);
static_assert(offsetof(winampVisModule, nCh) == 16);
static_assert(offsetof(winampVisModule, latencyMs) == 20);
static_assert(offsetof(winampVisModule, delayMs) == 24);
static_assert(offsetof(winampVisModule, spectrumNch) == 28);
static_assert(offsetof(winampVisModule, waveformNch) == 32);
static_assert(offsetof(winampVisModule, spectrumData) == 36);
// Nine 4-byte fields take 36 bytes, and two channels of 576 bytes add 1152: 36 + 1152 = 1188.
static_assert(offsetof(winampVisModule, waveformData) == 1188);
// 1188 + 1152 = 2340 is a multiple of 4, so no padding precedes the callbacks.
static_assert(offsetof(winampVisModule, Config) == 2340);
static_assert(offsetof(winampVisModule, Init) == 2344);
static_assert(offsetof(winampVisModule, Render) == 2348);
static_assert(offsetof(winampVisModule, Quit) == 2352);
static_assert(offsetof(winampVisModule, userData) == 2356);
// Catches a field added after userData, which no offset check would notice.
static_assert(sizeof(winampVisModule) == 2360);

}  // namespace selv
