/*
 * Turns the argument list into one LiveOptions, and holds the usage text that describes those
 * options. The parser walks the arguments once, left to right, storing values as they come, and
 * pairs each capture file with the frames named before it. Rules that span several options are
 * tested after the walk, so the order of those options does not matter, and the folders left empty
 * are filled in last. The first fault ends parsing with a message in error and no options.
 */
#include "tools/live/LiveOptions.h"

#include <algorithm>
#include <iterator>

#include "tools/render/RenderOptions.h"

namespace selv::live {

namespace {

// Upper bound for both --frames and --capture-frame; sums of frame counts near it stay far inside
// int64_t.
constexpr int64_t kMostFrames = 1'000'000'000'000;

}  // namespace

std::string LiveUsage() {
  return "usage: selvarinth-live [options]\n"
         "  (no input)              what the desktop plays: the default output's monitor\n"
         "  --source NAME           another source of the sound server\n"
         "  --audio FILE [--mute]   play an audio file and show it (--mute: shown without sound)\n"
         "  --spectrum FILE         raw spectrum frames (1152 bytes each), one per frame\n"
         "  --loop                  start the input over at its end (default: silence)\n"
         "  --frames N              end after N frames (default: when the window is closed); while\n"
         "                          the configuration dialog is open its held frames count too\n"
         "  --plugin-dir DIR        plugin.ini and selvskin/ (default ~/.config/selvarinth)\n"
         "  --profile-dir DIR       the system's INI folder, older presets (default: the plug-in's folder)\n"
         "  --title TEXT            the song title in the banner (default: the playing player's title,\n"
         "                          else \"Selvarinth\")\n"
         "  --capture-frame K[,K..] read the window back from the screen after the K-th frame\n"
         "  --capture-file PATH     PNG file for the preceding --capture-frame (%d: frame number)\n"
         "  --events FILE           scripted input, one event a line: FRAME KIND ARGS (as the renderer's)\n"
         "  --print-menus           print each popup menu's items as it opens (on stderr)\n"
         "  --version               print the version and exit\n"
         "keys in the window:\n"
         "  Esc, Ctrl+Q             quit (the settings are saved)\n"
         "  right button, Menu key  the menu\n"
         "  P plug-in layout   A analyser style   G background   S skin   K peaks\n"
         "  F frequency position   R volume response   U update speed\n"
         "  H show text   O only caps   T True-Text   E True-Text font\n"
         "  D flip drawing   Y slinky display   W weird blur effect\n"
         "  Page Up, Page Down      the text a pixel lower, higher\n"
         "  + -                     the next, previous palette\n"
         "  *                       the palette's divisor   / the text colour\n"
         "  Ctrl+A                  always on top\n"
         "  Ctrl+D                  double size\n"
         "the window has no frame: drag the strip at its top edge (it opens under the\n"
         "pointer) to move it\n";
}

std::optional<LiveOptions> ParseLiveOptions(const std::vector<std::string>& args, std::string& error) {
  LiveOptions o;
  // Captures whose file is still to come.
  size_t unbound = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once, so later arguments are not looked at and the checks and folder defaults
    // after the loop are skipped.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--version") {
      o.version = true;
      return o;
    }
    // The flags take no value, so they are handled before the step that demands a next argument.
    if (a == "--loop" || a == "--mute" || a == "--print-menus") {
      (a == "--loop" ? o.loop : a == "--mute" ? o.mute : o.printMenus) = true;
      continue;
    }
    static const char* const kOptions[] = {"--spectrum",     "--audio",       "--source", "--frames",
                                           "--plugin-dir",   "--profile-dir", "--title",  "--capture-frame",
                                           "--capture-file", "--events"};
    // The comparison is by text, since a is a std::string. Each name in the table takes a value,
    // and the last branch below assumes --capture-file, so a name added here needs a branch of its
    // own.
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions)) {
      error = a.rfind("--", 0) == 0 ? "unknown option " + a : "unexpected argument '" + a + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "missing value after " + a;
      return std::nullopt;
    }
    // The next argument is taken as it is, even when it looks like an option: "--title --loop"
    // sets the title to "--loop".
    const std::string& v = args[++i];
    if (a == "--spectrum") {
      o.spectrum = v;
    } else if (a == "--audio") {
      o.audio = v;
    } else if (a == "--source") {
      o.source = v;
    } else if (a == "--events") {
      o.events = v;
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!render::ParseCount(v, 1, kMostFrames, n)) {
        error = "--frames needs a count of 1 or more, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--plugin-dir") {
      o.pluginDir = v;
    } else if (a == "--profile-dir") {
      o.profileDir = v;
    } else if (a == "--title") {
      // An empty title still counts as given, because the optional then holds a value.
      o.title = v;
    } else if (a == "--capture-frame") {
      if (unbound != o.captures.size()) {
        error = "the previous --capture-frame has no --capture-file yet";
        return std::nullopt;
      }
      size_t start = 0;
      // For "3,5" the pieces start at 0 and 2, then start becomes 4, past the size of 3, and the
      // loop ends. With <=, the empty piece after a trailing comma is parsed too instead of being
      // dropped.
      while (start <= v.size()) {
        const size_t comma = std::min(v.find(',', start), v.size());
        int64_t k = 0;
        if (!render::ParseCount(v.substr(start, comma - start), 1, kMostFrames, k)) {
          error = "--capture-frame needs frame numbers of 1 or more, not '" + v + "'";
          return std::nullopt;
        }
        o.captures.push_back(Capture{k, {}});
        start = comma + 1;
      }
    } else {  // --capture-file
      // Captures from unbound onwards have no file yet; equal to the size, none is waiting.
      if (unbound == o.captures.size()) {
        error = "--capture-file comes without a --capture-frame before it";
        return std::nullopt;
      }
      const bool numbered = v.find("%d") != std::string::npos;
      // Without %d several frames would all get the same path.
      if (!numbered && o.captures.size() - unbound > 1) {
        error = "--capture-file needs %d for several frames";
        return std::nullopt;
      }
      for (size_t c = unbound; c < o.captures.size(); ++c) {
        std::string path = v;
        // Only the first %d is replaced: frames 3 and 5 with "f%d.png" give f3.png and f5.png.
        if (numbered) path.replace(path.find("%d"), 2, std::to_string(o.captures[c].frame));
        o.captures[c].file = path;
      }
      unbound = o.captures.size();
    }
  }
  // Catches a last --capture-frame, which no later one could report.
  if (unbound != o.captures.size()) {
    error = "--capture-frame: no --capture-file follows it";
    return std::nullopt;
  }
  // Each test adds 0 or 1; an input given as an empty string counts as absent.
  const int inputs = !o.spectrum.empty() + !o.audio.empty() + !o.source.empty();
  if (inputs > 1) {
    error = "give one of --spectrum, --audio and --source";
    return std::nullopt;
  }
  if (o.mute && o.audio.empty()) {
    error = "--mute goes with --audio FILE";
    return std::nullopt;
  }
  if (o.loop && o.spectrum.empty() && o.audio.empty()) {
    error = "--loop goes with --spectrum or --audio";
    return std::nullopt;
  }
  if (o.pluginDir.empty()) o.pluginDir = render::DefaultPluginDir();
  // Must follow the line above, so that the profile folder copies the final plug-in folder,
  // whether given or default.
  if (o.profileDir.empty()) o.profileDir = o.pluginDir;
  return o;
}

}  // namespace selv::live
