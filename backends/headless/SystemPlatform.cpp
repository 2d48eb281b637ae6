#include "backends/headless/SystemPlatform.h"

namespace selv {

namespace headless {

HeadlessPlatform& SystemHeadless() {
  static HeadlessPlatform platform;
  return platform;
}

}  // namespace headless

// The exported entry points run on one headless platform per process; the
// renderer configures it before it calls Init.
Platform& SystemPlatform() { return headless::SystemHeadless(); }

}  // namespace selv
