// The command line of selvarinth-live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selv::live {

struct Capture {
  int64_t frame = 0;  // after this many frames (from 1)
  std::filesystem::path file;
};

struct LiveOptions {
  std::filesystem::path spectrum;  // raw spectrum frames in
  std::filesystem::path audio;     // or an audio file, played and shown in step
  bool mute = false;               // the audio file shown without sound (no sound server needed)
  std::string source;              // else a source of the sound server (empty: the default output's monitor)
  bool loop = false;               // start the input over at its end (else silence)
  std::optional<int64_t> frames;   // end after N frames (default: until the window is closed)
  std::filesystem::path pluginDir;
  std::filesystem::path profileDir;
  std::optional<std::string> title;
  std::vector<Capture> captures;
  bool printMenus = false;
  std::filesystem::path events;  // scripted input, in the renderer's format
  bool help = false;
  bool version = false;
};

// Nothing, with one message naming the fault, for a bad command line.
std::optional<LiveOptions> ParseLiveOptions(const std::vector<std::string>& args, std::string& error);

std::string LiveUsage();

}  // namespace selv::live
