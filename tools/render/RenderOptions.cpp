/*
 * Turns the command line into RenderOptions and holds the helpers for usage, version and settings
 * folders that go with it. ParseRenderOptions first reads the arguments one by one and checks each
 * value alone, then checks the options against each other, and last fills in the folders that were
 * not given. Rules between options therefore hold whatever order they come in. A failure returns
 * nothing and sets one message; a request for help or the version returns at once, before the
 * options are checked together.
 */
#include "tools/render/RenderOptions.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace selv::render {

// The ranges, names and defaults here are plain text, so a limit changed in ParseRenderOptions has
// to be changed here too.
std::string RenderUsage() {
  return "usage: selvarinth-render (--spectrum FILE | --audio FILE) [options]\n"
         "  --spectrum FILE      raw spectrum frames (1152 bytes each), one per frame\n"
         "  --audio FILE         any audio file; spectra as the player makes them\n"
         "  --frames N           render N frames (default: the whole input)\n"
         "  --loop               with --frames: start the input over at its end (default: silence)\n"
         "  --plugin-dir DIR     the plug-in's folder: plugin.ini, selvskin/ (default ~/.config/selvarinth)\n"
         "  --profile-dir DIR    the system's INI folder, older presets (default: the plug-in's folder)\n"
         "  --title TEXT         the player's window caption (default \"Winamp\", or from the audio's tags)\n"
         "  --out DIR            write frame-00000.png, frame-00001.png, ... (8-bit indexed)\n"
         "  --gif FILE           write an animated GIF at the frame rate\n"
         "  --video -            write a Y4M video stream to stdout\n"
         "  --video FILE         write a music video with the sound: .mp4 or .mov (H.264 and AAC),\n"
         "                       .mkv (H.264 and the song's own sound, else FLAC), .webm (VP9 and Opus)\n"
         "  --sound FILE         with --spectrum: the music video's sound (default: none)\n"
         "  --canvas WxH         centre the video's frame on a canvas (say 1920x1080) of its border\n"
         "                       colour, at the largest whole scale that fits (or at --scale)\n"
         "  --quality N          the video encoder's constant quality, lower is better: H.264 0..51\n"
         "                       (default 18), VP9 0..63 (default 24)\n"
         "  --preset NAME        the video encoder's speed: ultrafast, superfast, veryfast, faster,\n"
         "                       fast, medium (default), slow, slower, veryslow\n"
         "  --lossless           with --video FILE.mkv: H.264 in RGB that decodes to the frames exactly\n"
         "  --scale N            enlarge GIF and video N times (1..16)\n"
         "  --spectrum-out FILE  write the spectra made from --audio as raw spectrum frames\n"
         "  --events FILE        scripted input, one event a line: FRAME KIND ARGS\n"
         "  --jobs N             encode frames on N threads (default: one per core); same output\n"
         "  --version            print the version and exit\n";
}

std::string ProgramVersion() { return SELV_VERSION; }

std::string VersionNotice(const std::string& program) {
  return program + " " + ProgramVersion() +
         "\nCopyright (C) 2026-2027 The Selvarinth developers\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool ParseCount(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Twelve digits at most keep the number far below the limit of int64_t, so the loop cannot
  // overflow. Leading zeros count towards the twelve.
  if (text.empty() || text.size() > 12) return false;
  int64_t v = 0;
  for (char c : text) {
    // Only digits pass, so a sign, a space or a decimal point refuses the text. The text 120 runs
    // through 1, 12 and 120.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  // Written only on success; a refused text leaves the caller's number as it was.
  value = v;
  return true;
}

bool PrepareSettingsFolders(const std::filesystem::path& pluginDir, const std::filesystem::path& profileDir,
                            std::string& error) {
  std::error_code ec;
  // ec is not looked at: whether both folders exist afterwards decides, however they came to be
  // there.
  std::filesystem::create_directories(pluginDir, ec);
  std::filesystem::create_directories(profileDir, ec);
  if (std::filesystem::is_directory(pluginDir) && std::filesystem::is_directory(profileDir)) return true;
  error =
      "cannot use the folder " + (std::filesystem::is_directory(pluginDir) ? profileDir : pluginDir).string();
  return false;
}

std::filesystem::path DefaultPluginDir() {
  // An empty variable counts as unset. XDG_CONFIG_HOME=/cfg gives /cfg/selvarinth; without it
  // HOME=/home/u gives /home/u/.config/selvarinth; without both the folder lies under the current
  // directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "selvarinth";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config" / "selvarinth";
  }
  return std::filesystem::current_path() / "selvarinth";
}

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string& error) {
  RenderOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Arguments after this one are not read, but a mistake before it has already failed. The
    // options returned may lack an input or an output, so the caller has to test help and version
    // first.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--version") {
      o.version = true;
      return o;
    }
    if (a.rfind("--", 0) != 0) {
      error = "unexpected argument '" + a + "'";
      return std::nullopt;
    }
    if (a == "--loop") {
      o.loop = true;
      continue;
    }
    if (a == "--lossless") {
      o.coding.lossless = true;
      continue;
    }
    // The options that take a value. A new one needs an entry here and a branch below. The list is
    // searched before a value is taken, so a misspelt last argument is called unknown rather than
    // short of a value.
    static const char* const kOptions[] = {
        "--spectrum", "--audio", "--frames", "--plugin-dir", "--profile-dir",  "--title",
        "--out",      "--gif",   "--video",  "--scale",      "--spectrum-out", "--events",
        "--jobs",     "--sound", "--canvas", "--quality",    "--preset"};
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions)) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "missing value after " + a;
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like: --title --loop sets the title to
    // "--loop" and does not turn looping on.
    const std::string& v = args[++i];
    if (a == "--spectrum") {
      o.spectrum = v;
    } else if (a == "--audio") {
      o.audio = v;
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!ParseCount(v, 0, 100'000'000, n)) {
        error = "--frames wants a count of frames, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--plugin-dir") {
      o.pluginDir = v;
    } else if (a == "--profile-dir") {
      o.profileDir = v;
    } else if (a == "--title") {
      o.title = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--gif") {
      o.gif = v;
    } else if (a == "--video") {
      // The stream and the file are kept apart, so --video given twice, once with - and once with
      // a name, asks for both.
      if (v == "-") {
        o.video = true;
      } else {
        const auto container = media::ContainerOfFile(v);
        if (!container) {
          error = "--video wants a file ending in " + std::string(media::kContainerExtensions) +
                  ", or - for a Y4M stream on stdout, not '" + v + "'";
          return std::nullopt;
        }
        o.videoFile = v;
        o.coding.container = *container;
      }
    } else if (a == "--sound") {
      o.sound = v;
    } else if (a == "--canvas") {
      // 1920x1080 splits at the first x into 1920 and 1080. A second x lands in the height and
      // fails there, as an empty side does.
      const size_t x = v.find('x');
      int64_t w = 0, h = 0;
      if (x == std::string::npos || !ParseCount(v.substr(0, x), 1, media::kMaxCanvasSide, w) ||
          !ParseCount(v.substr(x + 1), 1, media::kMaxCanvasSide, h)) {
        error = "--canvas wants WIDTHxHEIGHT, each side from 1 to " + std::to_string(media::kMaxCanvasSide) +
                ", not '" + v + "'";
        return std::nullopt;
      }
      o.canvas = media::Canvas{static_cast<int32_t>(w), static_cast<int32_t>(h)};
    } else if (a == "--quality") {
      int64_t n = 0;
      // The wider range of the two formats. --video may still follow, so the limit of the chosen
      // format is tested after the loop.
      if (!ParseCount(v, 0, 63, n)) {
        error = "--quality wants a whole number from 0 to 63, not '" + v + "'";
        return std::nullopt;
      }
      o.coding.quality = static_cast<int32_t>(n);
    } else if (a == "--preset") {
      const auto presets = media::SpeedPresets();
      if (std::find(presets.begin(), presets.end(), v) == presets.end()) {
        std::string names;
        for (std::string_view p : presets) names += (names.empty() ? "" : ", ") + std::string(p);
        error = "--preset wants one of " + names + ", not '" + v + "'";
        return std::nullopt;
      }
      o.coding.preset = v;
    } else if (a == "--scale") {
      int64_t n = 0;
      if (!ParseCount(v, 1, 16, n)) {
        error = "--scale wants a whole number from 1 to 16, not '" + v + "'";
        return std::nullopt;
      }
      o.scale = static_cast<int32_t>(n);
      // Tells a --scale 1 that was asked for from no --scale at all; FrameOutputs::Open passes the
      // flag to the video layout.
      o.scaleGiven = true;
    } else if (a == "--spectrum-out") {
      o.spectrumOut = v;
    } else if (a == "--events") {
      o.events = v;
    } else if (a == "--jobs") {
      int64_t n = 0;
      if (!ParseCount(v, 1, 256, n)) {
        error = "--jobs wants a number of threads from 1 to 256, not '" + v + "'";
        return std::nullopt;
      }
      o.jobs = static_cast<int32_t>(n);
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    // Numbers, the canvas and the preset have refused an empty value in their own branches. This
    // catches the files and folders, where an empty value would look like an option never given.
    // An empty title is allowed.
    if (v.empty() && a != "--title") {
      error = a + " wants a value";
      return std::nullopt;
    }
  }
  // Equal means that both or neither were given; exactly one passes.
  if (o.spectrum.empty() == o.audio.empty()) {
    error = "give one input: --spectrum FILE or --audio FILE";
    return std::nullopt;
  }
  if (!o.spectrumOut.empty() && o.audio.empty()) {
    error = "--spectrum-out writes the spectra made from --audio";
    return std::nullopt;
  }
  if (o.out.empty() && o.gif.empty() && !o.video && o.videoFile.empty() && o.spectrumOut.empty()) {
    error = "nothing to write: give --out, --gif, --video or --spectrum-out";
    return std::nullopt;
  }
  // Only a preset that differs from the default can be noticed, so --preset with the default name
  // passes without a video file. quality is tested for presence, so --quality 0 counts as given.
  if (o.videoFile.empty() && (o.coding.lossless || o.coding.quality ||
                              o.coding.preset != media::kDefaultPreset || o.canvas || !o.sound.empty())) {
    error = "--sound, --canvas, --quality, --preset and --lossless go with --video FILE";
    return std::nullopt;
  }
  if (!o.sound.empty() && o.spectrum.empty()) {
    error = "--sound gives a --spectrum run its sound; an --audio run has the audio's own";
    return std::nullopt;
  }
  if (o.coding.lossless && o.coding.container != media::VideoContainer::kMkv) {
    error = "--lossless writes .mkv: give --video FILE.mkv";
    return std::nullopt;
  }
  if (o.coding.lossless && o.coding.quality) {
    error = "--quality has no meaning with --lossless";
    return std::nullopt;
  }
  // Only the upper end is tested, as ParseCount has kept out anything below 0. By the ranges in
  // the usage text, 60 passes for .webm and is refused for .mp4.
  if (const auto scale = media::QualityScaleOf(o.coding);
      scale && o.coding.quality && *o.coding.quality > scale->worst) {
    error = "--quality for " + o.videoFile.extension().string() + " is from " + std::to_string(scale->best) +
            " to " + std::to_string(scale->worst) + ", not " + std::to_string(*o.coding.quality);
    return std::nullopt;
  }
  if (o.pluginDir.empty()) o.pluginDir = DefaultPluginDir();
  // Must follow the line above, since the profile folder may copy the default just filled in.
  if (o.profileDir.empty()) o.profileDir = o.pluginDir;
  return o;
}

}  // namespace selv::render
