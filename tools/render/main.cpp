// selvarinth-render: the plug-in's frames from a song, offline.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

// Turns the command line into one run and the outcome into an exit code: 2 with the usage on
// stderr for bad arguments, 0 for help or version, otherwise what RunRenderer returns (1, or 130
// when interrupted).
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = selv::render::ParseRenderOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "selvarinth-render: %s\n%s", error.c_str(), selv::render::RenderUsage().c_str());
    return 2;
  }
  // Tested before version, so help wins when both are set.
  if (options->help) {
    std::fputs(selv::render::RenderUsage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(selv::render::VersionNotice("selvarinth-render").c_str(), stdout);
    return 0;
  }
  if (const int code = selv::render::RunRenderer(*options, error); code != 0) {
    std::fprintf(stderr, "selvarinth-render: %s\n", error.c_str());
    return code;
  }
  return 0;
}
