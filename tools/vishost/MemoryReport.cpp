#include "MemoryReport.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdint>

namespace vishost {
namespace {

// Committed pages that belong to this process alone (heaps, stacks, private allocations),
// counted region by region, so that the figure does not depend on how the system fills in its
// counters.
uint64_t CommittedPrivateBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  const char* address = nullptr;
  while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

struct HeapUse {
  uint64_t bytes = 0;
  uint64_t blocks = 0;
};

// The blocks in use in every heap of the process: what a leak of allocations shows as, before
// the heaps grow by whole pages.
HeapUse HeapsInUse() {
  HeapUse use;
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        use.bytes += entry.cbData;
        ++use.blocks;
      }
    }
    HeapUnlock(heaps[i]);
  }
  return use;
}

}  // namespace

std::string MemoryFields() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    counters = PROCESS_MEMORY_COUNTERS_EX{};
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  const HeapUse heap = HeapsInUse();
  return "private=" + std::to_string(counters.PrivateUsage) +
         " committed=" + std::to_string(CommittedPrivateBytes()) + " heap=" + std::to_string(heap.bytes) +
         " heap-blocks=" + std::to_string(heap.blocks) +
         " working-set=" + std::to_string(counters.WorkingSetSize) + " handles=" + std::to_string(handles) +
         " gdi=" + std::to_string(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) +
         " user=" + std::to_string(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

}  // namespace vishost
