// Counts the heap allocations of the process, so a benchmark can report how
// many a frame makes.
#pragma once

#include <cstdint>

namespace selv::bench {

uint64_t AllocationCount();

}  // namespace selv::bench
