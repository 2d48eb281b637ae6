// Drives the plug-in as a host would, through its export and the module
// record's callbacks, on the headless platform, and hands every frame that
// the window shows to the outputs.
#pragma once

#include <string>

#include "tools/render/RenderOptions.h"

namespace selv::render {

// The exit code of a run stopped by Ctrl+C or a request to end, as a shell
// gives for a program ended by SIGINT.
constexpr int kInterrupted = 130;

// 0 on success; otherwise one message in error, and 1 or kInterrupted.
int RunRenderer(const RenderOptions& options, std::string& error);

}  // namespace selv::render
