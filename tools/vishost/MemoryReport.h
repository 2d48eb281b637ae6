// The process's memory and object counts, for a `memory` log line: private bytes as the system
// reports them, the private memory actually committed (summed over the address space), the bytes
// and blocks in use in the process's heaps, the working set, and the handle, GDI and USER object
// counts.
#pragma once

#include <string>

namespace vishost {

// "private=BYTES committed=BYTES heap=BYTES heap-blocks=N working-set=BYTES handles=N gdi=N
// user=N".
std::string MemoryFields();

}  // namespace vishost
