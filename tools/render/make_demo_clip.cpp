// Writes the bundled demo clip, a synthesised groove, as a WAV file.
#include <cstdio>
#include <string>

#include "media/input/DemoClip.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selv-demo-clip FILE.wav\n");
    return 2;
  }
  std::string error;
  if (!selv::media::WriteDemoClip(argv[1], error)) {
    std::fprintf(stderr, "selv-demo-clip: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
