// Drives the plug-in as a host would, through its export and the module
// record's callbacks, on the headless platform, and hands every frame that
// the window shows to the outputs.
#pragma once

#include <string>

#include "tools/render/RenderOptions.h"

namespace selv::render {

// 0 on success; otherwise one message in error.
int RunRenderer(const RenderOptions& options, std::string& error);

}  // namespace selv::render
