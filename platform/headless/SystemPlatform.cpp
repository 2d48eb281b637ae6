#include "platform/headless/HeadlessPlatform.h"

namespace selv {

// The exported entry points run on one headless platform per process; the
// renderer configures it before it calls Init.
Platform& SystemPlatform() {
  static headless::HeadlessPlatform platform;
  return platform;
}

}  // namespace selv
