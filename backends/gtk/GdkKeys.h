// The desktop's key values as the virtual-key codes the core's key table
// is written in.
#pragma once

#include <cstdint>

namespace selv::gtk {

// The virtual-key code of a GDK key value, or 0 for a key that has none.
uint16_t VirtualKeyOf(uint32_t keyval);

}  // namespace selv::gtk
