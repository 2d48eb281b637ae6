// The real plug-in in a host under Wine: a run's start, frames and end, the
// window's placement and style, the settings file, odd host behaviour, and
// frames that equal the native renderer's, colour for colour.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "PluginRun.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

// The host window stands apart from the plug-in's default place, so nothing
// docks by accident.
const std::vector<std::string> kHost = {"--host-rect", "400,300,275,116"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PluginRun : public e2e::PluginTest {
 protected:
  // One run with a capture after frame 3; the capture line of its log.
  EventLine Placement() {
    HostRun run = RunPlugin(With(kHost, {"--frames", "4", "--capture-frame", "3", "--capture-file",
                                         e2e::WinPath(Path("window.bmp")), "--strict"}));
    EXPECT_EQ(run.process.exitCode, 0) << Describe(run);
    const std::vector<EventLine> captures = Only(run.host, {"capture"});
    if (captures.size() != 1) {
      ADD_FAILURE() << Describe(run);
      return EventLine{};
    }
    return captures[0];
  }
};

TEST_F(PluginRun, AFreshRunOpensTheDefaultWindowAndWritesTheDefaultSection) {
  const EventLine window = Placement();
  EXPECT_EQ(window["rect"], "100,100,275,116");
  EXPECT_EQ(window["size"], "275x116");
  EXPECT_EQ(window["topmost"], "0");
  // The extended style is the tool-window style alone (the top-most bit is
  // the stacking band's).
  EXPECT_EQ(std::stoul(window["exstyle"], nullptr, 16) & ~0x8ul, 0x80ul) << window.raw;
  EXPECT_EQ(ReadIni(),
            "[Selvarinth]\r\nyTextOffset=0\r\nTextColorIndex=64\r\nFont=0\r\nDivisor=0\r\nSkin=0\r\nAnalyser=0\r\n"
            "TrueText=0\r\nAnalyserBar=0\r\nPeakBar=2\r\nAnalyserBackground=0\r\nSelvarinth=9\r\nOnTop=0\r\n"
            "DoubleSize=0\r\nUpdateSpeed=30\r\nTopToBottom=0\r\nCapsOnly=0\r\nSlinky=0\r\nBlur=0\r\nMatrix=1\r\n"
            "Loudness=120\r\nBasePos=1\r\nSnapper=0\r\nx_pos=100\r\ny_pos=100\r\n"
            "[SelvarinthFonts]\r\nFontCount=0\r\n");
}

TEST_F(PluginRun, PlacementFollowsTheSettings) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;
    const char* rect;
    const char* topmost;
  };
  const Case cases[] = {
      {"docked right", {{"Snapper", "3"}}, "675,300,275,116", "0"},
      {"docked below", {{"Snapper", "4"}}, "400,416,275,116", "0"},
      {"docked left", {{"Snapper", "1"}}, "125,300,275,116", "0"},
      {"double size, free", {{"DoubleSize", "1"}, {"x_pos", "40"}, {"y_pos", "300"}}, "40,300,550,232", "0"},
      {"always on top", {{"OnTop", "1"}, {"x_pos", "20"}, {"y_pos", "20"}}, "20,20,275,116", "1"},
      {"off-screen position", {{"x_pos", "5000"}, {"y_pos", "-3"}}, "375,326,275,116", "0"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    for (const auto& [key, value] : c.options) SetOption(key, value);
    const EventLine window = Placement();
    EXPECT_EQ(window["rect"], c.rect) << c.name << ": " << window.raw;
    EXPECT_EQ(window["topmost"], c.topmost) << c.name << ": " << window.raw;
  }
}

TEST_F(PluginRun, DoubleSizeShowsThePictureStretched) {
  SetOption("DoubleSize", "1");
  HostRun run = RunPlugin(With(kHost, {"--frames", "4", "--capture-frame", "3", "--capture-file",
                                       e2e::WinPath(Path("big.bmp"))}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  e2e::Picture big;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(Path("big.bmp"), big, error)) << error;
  ASSERT_EQ(big.width, 550);
  ASSERT_EQ(big.height, 232);
  // Every picture pixel covers a 2 x 2 block.
  int unequal = 0;
  for (int y = 0; y < 232; y += 2) {
    for (int x = 0; x < 550; x += 2) {
      const e2e::Rgb p = big.At(x, y);
      unequal += !(big.At(x + 1, y) == p && big.At(x, y + 1) == p && big.At(x + 1, y + 1) == p);
    }
  }
  EXPECT_EQ(unequal, 0);
}

TEST_F(PluginRun, OddHostsDoNothingHarmful) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"render from a second thread", {"--render-thread", "--frames", "40"}},
      {"host window destroyed before quit", {"--destroy-host-first", "--frames", "10"}},
      {"loaded, run and unloaded twice", {"--reload", "2", "--frames", "10"}},
      {"idle host: the plug-in's timer draws", {"--idle-after", "3", "--seconds", "1"}},
      {"config before init", {"--config", "--auto-close-dialogs", "--frames", "5"}},
      {"render after quit", {"--frames", "5", "--render-after-quit", "20"}},
      {"decoder-thread host", {"--config", "--auto-close-dialogs", "--render-thread", "--destroy-host-first",
                               "--frames", "20", "--render-after-quit", "5"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    HostRun run = RunPlugin(With(With(kHost, c.args), {"--strict"}));
    EXPECT_EQ(run.process.exitCode, 0) << c.name << "\n" << Describe(run);
    EXPECT_EQ(Only(run.host, {"leftover-window", "leftover-class", "leftover-timer"}).size(), 0u) << c.name;
    EXPECT_NE(ReadIni().find("Loudness=120"), std::string::npos) << c.name << ": settings not written";
  }
}

TEST_F(PluginRun, RenderFromASecondThreadDrawsOnTheWindowsThread) {
  HostRun run = RunPlugin(With(kHost, {"--render-thread", "--frames", "30", "--capture-frame", "29", "--capture-file",
                                       e2e::WinPath(Path("threaded.bmp"))}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  e2e::Picture picture;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(Path("threaded.bmp"), picture, error)) << error;
  // The border of the frame is drawn: the handed-over frames reached the window.
  EXPECT_FALSE(picture.At(0, 0) == picture.At(100, 60)) << ToString(picture.At(0, 0));
}

// How the window captured in `bmp` after the `render`-th Render differs
// from the renderer's frame of that Render in `frames`; empty when every
// pixel is the same.
std::string WindowAgainstFrame(const std::filesystem::path& bmp, const std::filesystem::path& frames,
                               int render) {
  e2e::Picture window, frame;
  std::string error;
  if (!e2e::ReadBmp24(bmp, window, error)) return error;
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%05d.png", render - 1);
  if (!e2e::ReadPngAsRgb(frames / name, frame, error)) return error;
  if (window.width != frame.width || window.height != frame.height) {
    return "window " + std::to_string(window.width) + "x" + std::to_string(window.height) + ", frame " +
           std::to_string(frame.width) + "x" + std::to_string(frame.height);
  }
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (!(window.At(x, y) == frame.At(x, y)) && differ++ == 0) firstX = x, firstY = y;
    }
  }
  if (differ == 0) return {};
  return std::to_string(differ) + " pixels differ, the first at " + std::to_string(firstX) + "," +
         std::to_string(firstY) + ": window " + ToString(window.At(firstX, firstY)) + ", renderer " +
         ToString(frame.At(firstX, firstY));
}

// Frames of a spectrum that moves every band.
void WriteSpectrum(const std::filesystem::path& file, int frames) {
  std::ofstream out(file, std::ios::binary);
  for (int k = 0; k < frames; ++k) {
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < 576; ++i) out.put(static_cast<char>(((i * (7 + c) + k * 29) % 256) * (i < 288)));
    }
  }
}

TEST_F(PluginRun, WindowPixelsEqualTheRenderersFrame) {
  e2e::InstallSkin(PluginFolder());
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;
  };
  const Case cases[] = {
      {"3D Smooth Flat", {}},
      {"3D LED Flat", {{"AnalyserBar", "1"}}},
      {"3D Wireframe Dotted", {{"AnalyserBar", "2"}, {"AnalyserBackground", "2"}}},
      {"3D Smooth Shaded", {{"AnalyserBackground", "1"}}},
      {"3D LED Dotted flip slinky", {{"AnalyserBar", "1"}, {"AnalyserBackground", "2"}, {"TopToBottom", "1"}, {"Slinky", "1"}}},
      {"3D LED Shaded blur", {{"AnalyserBar", "1"}, {"AnalyserBackground", "1"}, {"Blur", "1"}}},
      {"Original Smooth Flat", {{"Analyser", "1"}}},
      {"Original LED Shaded", {{"Analyser", "1"}, {"AnalyserBar", "1"}, {"AnalyserBackground", "1"}}},
      {"Original Wireframe Dotted faded", {{"Analyser", "1"}, {"AnalyserBar", "2"}, {"AnalyserBackground", "2"}, {"PeakBar", "1"}}},
      {"preset 3, divisor 4", {{"Selvarinth", "3"}, {"Divisor", "4"}, {"AnalyserBackground", "2"}}},
      {"3D Skin", {{"AnalyserBar", "3"}}},
      {"Original Skin fallen", {{"Analyser", "1"}, {"AnalyserBar", "3"}, {"PeakBar", "2"}}},
  };
  WriteSpectrum(Path("input.spectrum"), 40);
  const int kFrame = 36;  // captured after the 36th Render: the renderer's frame 35
  for (const Case& c : cases) {
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    SetOption("Snapper", "0");
    for (const auto& [key, value] : c.options) SetOption(key, value);
    // Both sides start from the same settings file.
    const e2e::ProcessResult render =
        RunRenderer({"--spectrum", Path("input.spectrum").string(), "--frames", "40", "--out", Path("frames").string()});
    ASSERT_EQ(render.exitCode, 0) << c.name << ": " << render.err;
    HostRun run = RunPlugin(With(kHost, {"--spectrum", e2e::WinPath(Path("input.spectrum")), "--frames", "40",
                                         "--capture-frame", std::to_string(kFrame), "--capture-file",
                                         e2e::WinPath(Path("window.bmp"))}));
    ASSERT_EQ(run.process.exitCode, 0) << c.name << "\n" << Describe(run);

    EXPECT_EQ(WindowAgainstFrame(Path("window.bmp"), Path("frames"), kFrame), "") << c.name;
  }
}

// The window copies to the screen only what changed since the last frame.
// When something else drew over it and the system asks for a paint, the
// whole picture comes back: here the picture stands (silence), so without
// that paint the window would stay black.
TEST_F(PluginRun, AWindowDrawnOverShowsTheWholeFrameAgain) {
  {
    std::ofstream silence(Path("silence.spectrum"), std::ios::binary);
    const std::string frame(2 * 576, '\0');
    for (int k = 0; k < 20; ++k) silence << frame;
  }
  SetOption("Snapper", "0");
  const e2e::ProcessResult render = RunRenderer(
      {"--spectrum", Path("silence.spectrum").string(), "--frames", "20", "--out", Path("frames").string()});
  ASSERT_EQ(render.exitCode, 0) << render.err;
  constexpr int kFrame = 15;
  HostRun run =
      RunPlugin(With(kHost, {"--spectrum", e2e::WinPath(Path("silence.spectrum")), "--frames", "20",
                             "--repaint-frame", std::to_string(kFrame), "--capture-frame",
                             std::to_string(kFrame), "--capture-file", e2e::WinPath(Path("window.bmp"))}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ASSERT_EQ(Only(run.host, {"repaint"}).size(), 1u) << Describe(run);

  EXPECT_EQ(WindowAgainstFrame(Path("window.bmp"), Path("frames"), kFrame), "");
}

}  // namespace

namespace {

// One script through both sides: the strip opens under the pointer, a
// button is hot, pressed and released (the next preset), and the close
// button plays the exit animation that ends the run. Both platforms draw
// the noise from the same seeded source, so even its frames are equal.
TEST_F(PluginRun, OneEventScriptGivesTheSameFramesOnBothSides) {
  WriteSpectrum(Path("input.spectrum"), 60);
  {
    std::ofstream script(Path("events.txt"));
    script << "# pointer over the picture, then into the strip zone\n"
              "0 move 100 60\n"
              "5 move 150 8\n"
              "12 move 225 8\n"
              "14 down 225 8\n"
              "15 up 225 8\n"
              "20 move 262 8\n"
              "22 down 262 8\n"
              "23 up 262 8\n";
  }
  // After these Renders; from 24 on the exit animation's noise fills the frame.
  const std::vector<int> captures = {6, 11, 15, 16, 19, 22, 23, 24, 29, 33};
  SetOption("AnalyserBar", "1");
  const e2e::ProcessResult render = RunRenderer({"--spectrum", Path("input.spectrum").string(), "--events",
                                                 Path("events.txt").string(), "--out", Path("frames").string()});
  ASSERT_EQ(render.exitCode, 0) << render.err;

  std::string frames;
  for (int k : captures) {
    if (!frames.empty()) frames += ',';
    frames += std::to_string(k);
  }
  HostRun run = RunPlugin(With(kHost, {"--spectrum", e2e::WinPath(Path("input.spectrum")), "--events",
                                       e2e::WinPath(Path("events.txt")), "--capture-frame", frames, "--capture-file",
                                       e2e::WinPath(Path("window-%d.bmp")), "--strict"}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);

  // The exit ends both runs after the same number of frames: 23, then the
  // strip shuts one row a frame from 14 to 2, and that frame is the last.
  const std::vector<EventLine> end = Only(run.host, {"frames"});
  ASSERT_EQ(end.size(), 1u) << Describe(run);
  EXPECT_EQ(end[0]["end"], "quit-message") << end[0].raw;
  EXPECT_EQ(end[0]["count"], "35") << end[0].raw;
  EXPECT_TRUE(std::filesystem::exists(Path("frames") / "frame-00034.png"));
  EXPECT_FALSE(std::filesystem::exists(Path("frames") / "frame-00035.png"));
  // Preset 9 stepped to 0 on the way.
  EXPECT_NE(ReadIni().find("Selvarinth=0"), std::string::npos) << ReadIni();

  for (int k : captures) {
    EXPECT_EQ(WindowAgainstFrame(Path("window-" + std::to_string(k) + ".bmp"), Path("frames"), k), "")
        << "after Render " << k;
  }
}

}  // namespace

namespace {

// The window answers a scripted menu click only in a host that asked for
// scripted input in its own process; in any other (a player) it is silent.
TEST_F(PluginRun, ScriptedMenuClicksAreAnsweredOnlyWhenTheHostAsks) {
  {
    std::ofstream script(Path("events.txt"));
    script << "1 menu mALED\n";
  }
  const std::vector<std::string> args =
      With(kHost, {"--events", e2e::WinPath(Path("events.txt")), "--frames", "5"});
  std::vector<std::string> silent = args;
  silent.insert(silent.begin(), "--no-automation");
  HostRun refused = RunPlugin(silent);
  ASSERT_EQ(refused.process.exitCode, 0) << Describe(refused);
  std::vector<EventLine> menu = Only(refused.host, {"event"});
  ASSERT_EQ(menu.size(), 1u) << Describe(refused);
  EXPECT_EQ(menu[0]["result"], "0");
  EXPECT_NE(ReadIni().find("AnalyserBar=0"), std::string::npos) << ReadIni();

  HostRun answered = RunPlugin(args);
  ASSERT_EQ(answered.process.exitCode, 0) << Describe(answered);
  menu = Only(answered.host, {"event"});
  ASSERT_EQ(menu.size(), 1u) << Describe(answered);
  EXPECT_EQ(menu[0]["result"], "1");
  EXPECT_NE(ReadIni().find("AnalyserBar=1"), std::string::npos) << ReadIni();
}

// Keys and menu clicks reach the option handlers in the real window, and the
// True-Text banner inks the box with a real font under Wine.
TEST_F(PluginRun, KeysMenuClicksAndTrueTextInTheRealWindow) {
  WriteSpectrum(Path("input.spectrum"), 30);
  {
    std::ofstream script(Path("events.txt"));
    script << "1 menu mALED\n"
              "2 key 71\n"       // G: the next background, Shaded
              "3 key 65 ctrl\n"  // Ctrl+A: always on top
              "4 key 84\n";      // T: True-Text on
  }
  HostRun run = RunPlugin(With(kHost, {"--spectrum", e2e::WinPath(Path("input.spectrum")), "--caption",
                                       "1. Selvarinth - True Text - Winamp", "--events", e2e::WinPath(Path("events.txt")),
                                       "--frames", "30", "--capture-frame", "29", "--capture-file",
                                       e2e::WinPath(Path("window.bmp")), "--strict"}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::string ini = ReadIni();
  for (const char* expected : {"AnalyserBar=1", "AnalyserBackground=1", "OnTop=1", "TrueText=1"}) {
    EXPECT_NE(ini.find(expected), std::string::npos) << expected << " in\n" << ini;
  }
  const std::vector<EventLine> window = Only(run.host, {"capture"});
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(window[0]["topmost"], "1");

  // Ink is palette entry 64 + 128 of the default scheme: key colour 4 to 5
  // at step 0, that is (0, 205, 0).
  e2e::Picture picture;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(Path("window.bmp"), picture, error)) << error;
  int ink = 0;
  for (int y = 42; y <= 73; ++y) {
    for (int x = 57; x <= 217; ++x) ink += picture.At(x, y) == e2e::Rgb{0, 205, 0};
  }
  EXPECT_GT(ink, 100) << "no True-Text ink in the banner box";
}

}  // namespace

namespace {

// A right click opens the real popup menu, built from the model with the
// captions of the tree; dismissed, it changes nothing.
TEST_F(PluginRun, RightClickOpensThePopupMenu) {
  {
    std::ofstream script(Path("events.txt"));
    script << "2 rdown 100 60\n2 rup 100 60\n";
  }
  HostRun run = RunPlugin(With(kHost, {"--events", e2e::WinPath(Path("events.txt")), "--auto-close-dialogs",
                                       "--frames", "6", "--strict"}));
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::vector<EventLine> menus = Only(run.host, {"menu-closed"});
  ASSERT_EQ(menus.size(), 1u) << Describe(run);
  EXPECT_EQ(menus[0]["items"],
            "About Selvarinth...|(P)lugin||(A)nalyser|Pea(k)||General Options|Selvarinth Options||Exit");
  EXPECT_NE(ReadIni().find("Loudness=120"), std::string::npos);
}

}  // namespace

namespace {

// The banner box of the frame captured after 119 frames (every title
// below is then shown whole) with the
// caption given as host options (and True-Text switched on by its key when
// asked), from a silent run so that only the title differs between runs.
class PluginTitles : public PluginRun {
 protected:
  std::vector<e2e::Rgb> BannerBox(const std::vector<std::string>& caption, bool trueText,
                                  const std::string& name) {
    std::vector<std::string> args = caption;
    const std::filesystem::path bmp = Path(name + ".bmp");
    if (trueText) {
      std::ofstream(Path(name + ".events")) << "1 key 84\n";
      args = With(args, {"--events", e2e::WinPath(Path(name + ".events"))});
    }
    HostRun run = RunPlugin(With(
        With(kHost, args), {"--frames", "120", "--capture-frame", "119", "--capture-file", e2e::WinPath(bmp)}));
    EXPECT_EQ(run.process.exitCode, 0) << Describe(run);
    e2e::Picture picture;
    std::string error;
    EXPECT_TRUE(e2e::ReadBmp24(bmp, picture, error)) << error;
    std::vector<e2e::Rgb> box;
    if (picture.width < 218 || picture.height < 74) return box;
    for (int y = 42; y <= 73; ++y)
      for (int x = 57; x <= 217; ++x) box.push_back(picture.At(x, y));
    return box;
  }
};

int InkIn(const std::vector<e2e::Rgb>& box) {
  int ink = 0;
  for (const e2e::Rgb& p : box) ink += p == e2e::Rgb{0, 205, 0};
  return ink;
}

// The host's caption read in UTF-16 from a Unicode host window, and in the
// ANSI code page from an ANSI one: the dot banner draws a letter with
// diacritics as its base letter, Cyrillic in Latin letters and Hebrew as
// characters without a glyph (where the ANSI reading of the caption gave
// question marks); True-Text inks the box with the Cyrillic letters.
TEST_F(PluginTitles, TitlesInAnyScriptFromTheHostsCaption) {
  const std::vector<e2e::Rgb> plain = BannerBox({"--caption", "1. CAFE EE - Winamp"}, false, "plain");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(BannerBox({"--unicode-caption", "1. CAF\\xc3\\x89 \\xc3\\x89\\xc4\\x9a - Winamp"}, false, "wide"),
            plain)
      << "E acute and E caron in a Unicode caption";
  // An ANSI window's caption in the ANSI code page: the command line's e acute.
  EXPECT_EQ(BannerBox({"--caption", "1. CAF\xc3\x89 EE - Winamp"}, false, "ansi"), plain)
      << "E acute in an ANSI caption";

  const std::vector<e2e::Rgb> spaces = BannerBox({"--caption", "1.     - Winamp"}, false, "spaces");
  const std::string mir = "1. \\xd0\\x9c\\xd0\\xb8\\xd1\\x80! - Winamp";
  const std::vector<e2e::Rgb> bang = BannerBox({"--caption", "1.    ! - Winamp"}, false, "bang");
  EXPECT_NE(bang, spaces);
  EXPECT_EQ(BannerBox({"--unicode-caption", mir}, false, "mir"),
            BannerBox({"--caption", "1. Mir! - Winamp"}, false, "latin-mir"))
      << "Cyrillic in the Latin letters of passports";
  EXPECT_EQ(BannerBox({"--unicode-caption", "1. \\xd7\\x90\\xd7\\x91\\xd7\\x92! - Winamp"}, false, "hebrew"),
            bang)
      << "Hebrew takes six blank columns a letter";

  EXPECT_GT(InkIn(BannerBox({"--unicode-caption", mir}, true, "mir-truetext")), 100)
      << "no True-Text ink for a Cyrillic title";
}

}  // namespace
