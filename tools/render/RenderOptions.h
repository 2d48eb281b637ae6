// The command line of selvarinth-render.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "media/output/MusicVideo.h"

namespace selv::render {

struct RenderOptions {
  std::filesystem::path spectrum;  // raw spectrum frames in
  std::filesystem::path audio;     // or an audio file
  std::optional<int64_t> frames;   // default: the whole input
  bool loop = false;               // past the input's end, start it over (else silence)
  std::filesystem::path pluginDir;
  std::filesystem::path profileDir;
  std::optional<std::string> title;
  std::filesystem::path out;  // a folder of frame-NNNNN.png
  std::filesystem::path gif;
  bool video = false;  // Y4M on stdout
  // A music video: a container file with the sound, and how it is coded.
  std::filesystem::path videoFile;
  media::VideoCoding coding;
  std::optional<media::Canvas> canvas;
  std::filesystem::path sound;  // the sound of a --spectrum run
  int32_t scale = 1;
  bool scaleGiven = false;
  std::filesystem::path spectrumOut;
  std::filesystem::path events;
  // Threads that encode the frames (drawn in order on the main thread); 0:
  // one per core. The output is the same for every count.
  int32_t jobs = 0;
  bool help = false;
  bool version = false;
};

// Nothing, with one message naming the fault, for a bad command line.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string& error);

std::string RenderUsage();

// The folder that stands for the library's folder when none is given:
// $XDG_CONFIG_HOME/selvarinth, else ~/.config/selvarinth.
std::filesystem::path DefaultPluginDir();

// What the native tools share on their command lines and before a run:

// The release's version, as the project's build names it (say "3.5.0").
std::string ProgramVersion();
// What --version prints, as GNU programs print it: the program and its
// version, then the copyright and the licence in short.
std::string VersionNotice(const std::string& program);

// A decimal count within [low, high] (digits only).
bool ParseCount(const std::string& text, int64_t low, int64_t high, int64_t& value);

// The settings folders made where missing; false, with one message, when one
// cannot be used.
bool PrepareSettingsFolders(const std::filesystem::path& pluginDir, const std::filesystem::path& profileDir,
                            std::string& error);

}  // namespace selv::render
