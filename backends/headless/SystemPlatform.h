// The headless platform that the library's exported entry points use.
#pragma once

#include "backends/headless/HeadlessPlatform.h"

namespace selv::headless {

HeadlessPlatform& SystemHeadless();

}  // namespace selv::headless
