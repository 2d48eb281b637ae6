// selvarinth-live on a private X server: the window read back from the
// screen equals the renderer's frame for the same input and settings, pixel
// for pixel, at both sizes; the run saves its settings; bad command lines are
// refused with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BmpFile.h"
#include "PngFile.h"
#include "Subprocess.h"
#include "TestServers.h"
#include "backends/posix/IniFile.h"
#include "unit/TempDir.h"

namespace {

using e2e::Picture;

constexpr int kWidth = 275;
constexpr int kHeight = 116;
constexpr int kSpectrumFrameBytes = 2 * 576;

// One X server for the whole suite.
live::XvfbServer& Server() {
  static live::XvfbServer server;
  return server;
}

class LiveWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Server().Display().empty()) << "Xvfb did not start"; }

  std::filesystem::path Path(const std::string& name) const { return dir_.path / name; }

  // Frames of bars that move from frame to frame in both channels.
  void WriteSpectrum(int frames) const {
    std::ofstream out(Path("in.spectrum"), std::ios::binary);
    for (int k = 0; k < frames; ++k) {
      for (int i = 0; i < kSpectrumFrameBytes; ++i) {
        const int bin = i % 576;
        out.put(static_cast<char>((bin * 7 + k * 13 + (i / 576) * 50) % 256 * ((bin / 16 + k) % 3 != 0)));
      }
    }
  }

  // The same settings in a folder for each tool; the window kept away from
  // the pointer, which rests at the screen's centre.
  void WriteSettings(const std::string& folder,
                     const std::vector<std::pair<std::string, std::string>>& keys) {
    std::filesystem::create_directories(Path(folder));
    const std::filesystem::path ini = Path(folder) / "plugin.ini";
    selv::posix::WriteIniString(ini, "Selvarinth", "x_pos", "20");
    selv::posix::WriteIniString(ini, "Selvarinth", "y_pos", "30");
    for (const auto& [key, value] : keys) selv::posix::WriteIniString(ini, "Selvarinth", key, value);
  }

  e2e::ProcessResult Live(std::vector<std::string> args) const {
    args.insert(args.begin(), SELV_LIVE_BIN);
    return e2e::RunProcess(args,
                           {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                           dir_.path, std::chrono::seconds(60));
  }

  e2e::ProcessResult Render(std::vector<std::string> args) const {
    args.insert(args.begin(), SELV_LIVE_RENDER_BIN);
    return e2e::RunProcess(args, {}, dir_.path, std::chrono::seconds(60));
  }

  static std::string Describe(const e2e::ProcessResult& r) {
    return "exit " + std::to_string(r.exitCode) + (r.timedOut ? " (timed out)" : "") + "\nstdout:\n" + r.out +
           "stderr:\n" + r.err;
  }

 private:
  TempDir dir_;
};

struct Look {
  const char* name;
  std::vector<std::pair<std::string, std::string>> settings;
  int scale;
  // Scripted input for both tools, in the renderer's format.
  const char* events = "";
};

TEST_F(LiveWindow, TheWindowOnTheScreenIsTheRenderersFrame) {
  const Look looks[] = {
      {"3D Smooth", {{"Analyser", "0"}, {"AnalyserBar", "0"}}, 1},
      {"3D LED at double size", {{"Analyser", "0"}, {"AnalyserBar", "1"}, {"DoubleSize", "1"}}, 2},
      {"3D Wireframe with blur", {{"Analyser", "0"}, {"AnalyserBar", "2"}, {"Blur", "1"}}, 1},
      {"flat layout, peaks, flipped", {{"Analyser", "1"}, {"PeakBar", "2"}, {"TopToBottom", "1"}}, 1},
      {"True-Text at double size", {{"TrueText", "1"}, {"DoubleSize", "1"}}, 2},
      // The pointer at the top opens the strip; W turns the blur on; a
      // scripted right click's menu is dismissed.
      {"the strip opened by the pointer, blur by key",
       {},
       1,
       "2 move 100 8\n20 key 87\n25 rdown 60 60\n25 rup 60 60\n"},
      {"the strip at double size", {{"DoubleSize", "1"}, {"AnalyserBar", "2"}}, 2, "1 move 200 16\n"},
      {"3D Skin with the installed skin", {{"AnalyserBar", "3"}}, 1},
      {"Original Skin", {{"Analyser", "1"}, {"AnalyserBar", "3"}, {"PeakBar", "1"}}, 1},
  };
  WriteSpectrum(50);
  const std::string caption = "1. Selvarinth - Winamp";
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    // The pointer back at the screen's centre, away from the window, where a
    // scripted move of the look before left it: a window that appears
    // under the pointer hears of it.
    ASSERT_EQ(e2e::RunProcess({"xdotool", "mousemove", "512", "384"}, {{"DISPLAY", Server().Display()}},
                              Path(""), std::chrono::seconds(10))
                  .exitCode,
              0);
    std::filesystem::remove_all(Path("live"));
    std::filesystem::remove_all(Path("render"));
    WriteSettings("live", look.settings);
    WriteSettings("render", look.settings);
    for (const char* folder : {"live", "render"}) e2e::InstallSkin(Path(folder));
    std::ofstream(Path("events.txt")) << look.events;
    const e2e::ProcessResult live =
        Live({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("live").string(), "--frames",
              "45", "--capture-frame", "3,40", "--capture-file", Path("cap-%d.png").string(), "--events",
              Path("events.txt").string()});
    ASSERT_EQ(live.exitCode, 0) << Describe(live);
    const e2e::ProcessResult render =
        Render({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("render").string(),
                "--frames", "40", "--title", caption, "--out", Path("frames").string(), "--events",
                Path("events.txt").string()});
    ASSERT_EQ(render.exitCode, 0) << Describe(render);
    for (const auto& [captured, frame] :
         {std::pair{"cap-3.png", "frame-00002.png"}, {"cap-40.png", "frame-00039.png"}}) {
      Picture shown, drawn;
      std::string error;
      ASSERT_TRUE(e2e::ReadPngAsRgb(Path(captured), shown, error)) << error;
      ASSERT_TRUE(e2e::ReadPngAsRgb(Path("frames") / frame, drawn, error)) << error;
      ASSERT_EQ(drawn.width, kWidth);
      ASSERT_EQ(drawn.height, kHeight);
      ASSERT_EQ(shown.width, kWidth * look.scale) << captured;
      ASSERT_EQ(shown.height, kHeight * look.scale) << captured;
      int differing = 0;
      for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
          if (!(shown.At(x, y) == drawn.At(x / look.scale, y / look.scale)) && differing++ < 3)
            ADD_FAILURE() << captured << " at " << x << "," << y << ": " << e2e::ToString(shown.At(x, y))
                          << " on the screen, " << e2e::ToString(drawn.At(x / look.scale, y / look.scale))
                          << " drawn";
      EXPECT_EQ(differing, 0) << captured;
    }
  }
}

// A window that appears under the pointer at rest hears of it as of a move:
// the strip slides in as it does for a pointer moved there, and the picture
// is the renderer's for that move.
TEST_F(LiveWindow, AWindowThatAppearsUnderThePointerOpensTheStrip) {
  WriteSpectrum(50);
  WriteSettings("live", {});
  WriteSettings("render", {});
  const e2e::ProcessResult rest =
      e2e::RunProcess({"xdotool", "mousemove", "170", "38"}, {{"DISPLAY", Server().Display()}}, Path(""),
                      std::chrono::seconds(10));
  ASSERT_EQ(rest.exitCode, 0) << Describe(rest);
  const e2e::ProcessResult live =
      Live({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("live").string(), "--frames",
            "45", "--capture-frame", "40", "--capture-file", Path("shown.png").string()});
  e2e::RunProcess({"xdotool", "mousemove", "512", "384"}, {{"DISPLAY", Server().Display()}}, Path(""),
                  std::chrono::seconds(10));
  ASSERT_EQ(live.exitCode, 0) << Describe(live);
  std::ofstream(Path("events.txt")) << "0 move 150 8\n";
  const e2e::ProcessResult render =
      Render({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("render").string(), "--frames",
              "40", "--title", "1. Selvarinth - Winamp", "--out", Path("frames").string(), "--events",
              Path("events.txt").string()});
  ASSERT_EQ(render.exitCode, 0) << Describe(render);
  Picture shown, drawn;
  std::string error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(Path("shown.png"), shown, error)) << error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(Path("frames") / "frame-00039.png", drawn, error)) << error;
  EXPECT_TRUE(shown.pixels == drawn.pixels) << "the strip opened by the pointer at rest";
}

// The run's end saves the settings, the window's place among them, and
// keeps the keys of other plug-ins that share the file.
TEST_F(LiveWindow, TheRunSavesItsSettings) {
  WriteSpectrum(5);
  WriteSettings("live", {{"Blur", "1"}});
  selv::posix::WriteIniString(Path("live") / "plugin.ini", "Other Plugin", "Key", "kept");
  const e2e::ProcessResult live = Live(
      {"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("live").string(), "--frames", "5"});
  ASSERT_EQ(live.exitCode, 0) << Describe(live);
  const std::filesystem::path ini = Path("live") / "plugin.ini";
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Selvarinth", "Blur"), "1");
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Selvarinth", "x_pos"), "20");
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Selvarinth", "y_pos"), "30");
  EXPECT_TRUE(selv::posix::ReadIniValue(ini, "Selvarinth", "UpdateSpeed").has_value());
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "SelvarinthFonts", "FontCount"), "0");
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Other Plugin", "Key"), "kept");

  // Ctrl+C in the middle of an endless run ends it the same way.
  std::filesystem::remove(ini);
  WriteSettings("live", {{"Slinky", "1"}});
  const e2e::ProcessResult interrupted = e2e::RunProcess(
      {"timeout", "--preserve-status", "-s", "INT", "2", SELV_LIVE_BIN, "--spectrum",
       Path("in.spectrum").string(), "--loop", "--plugin-dir", Path("live").string()},
      {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}}, Path(""), std::chrono::seconds(30));
  ASSERT_EQ(interrupted.exitCode, 0) << Describe(interrupted);
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Selvarinth", "Slinky"), "1");
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "Selvarinth", "x_pos"), "20");
  EXPECT_TRUE(selv::posix::ReadIniValue(ini, "Selvarinth", "Snapper").has_value());
}

// ---------------------------------------------------------------------------
// The configuration dialog, played through its real widgets.

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

struct DialogScript {
  const char* name;
  // "@" stands for the tool's name in the dump files' names.
  const char* events;
  // The dumps the script writes ("@N.json" and "@N.json.png").
  int dumps;
};

// For each script, the dumps read back from the GTK widgets are the bytes
// the renderer writes from the model, and the saved plugin.ini is the same.
TEST_F(LiveWindow, DialogScriptsThroughTheWidgetsDumpWhatTheRendererDumps) {
  const DialogScript scripts[] = {
      {"the pages, and OK by Enter",
       "2 menu mAbout\n2 dlg dump @1.json\n2 dlg click SelvColorPicker\n2 dlg dump @2.json\n"
       "2 dlg click Configure\n2 dlg dump @3.json\n2 dlg click Email\n2 dlg dump @4.json\n2 dlg key 13\n",
       4},
      {"palette edits, then OK",
       "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg text SpinEdit1 255\n2 dlg text SpinEdit2 12345\n"
       "2 dlg spin SpinEdit3 up\n2 dlg spin SpinEdit3 up\n2 dlg blur SpinEdit3\n2 dlg click stColor3\n"
       "2 dlg text SpinEdit1 abc\n2 dlg focus SpinEdit2\n2 dlg click stColor5\n2 dlg click DarkerBtn\n"
       "2 dlg click GradientBtn\n2 dlg click RightPalBtn\n2 dlg dump @1.json\n2 dlg click Button1\n",
       1},
      {"the slider by position and keys, then Esc",
       "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg scroll TrackBar1 40\n2 dlg scroll TrackBar1 999\n"
       "2 dlg dump @1.json\n2 dlg focus TrackBar1\n2 dlg key 37\n2 dlg key 34\n2 dlg key 36\n"
       "2 dlg dump @2.json\n2 dlg key 27\n",
       2},
      {"the font list, then the close box",
       "2 menu mAbout\n2 dlg click Configure\n2 dlg select SystemFonts 1 0\n2 dlg dump @1.json\n"
       "2 dlg click AddFontBtn\n2 dlg dblclick SystemFonts 0\n2 dlg select SelvFonts 0\n2 dlg dump @2.json\n"
       "2 dlg click DeleteFontBtn\n2 dlg click SaveFontsBtn\n2 dlg dump @3.json\n2 dlg close\n",
       3},
      {"glow buttons: hover, presses, a right click; Tab and Space on OK",
       "2 menu mAbout\n2 dlg enter Web\n2 dlg dump @1.json\n2 dlg down Email\n2 dlg leave Email\n"
       "2 dlg dump @2.json\n2 dlg up Email\n2 dlg click SelvColorPicker right\n2 dlg key 9\n"
       "2 dlg key 9\n2 dlg dump @3.json\n2 dlg focus Button1\n2 dlg key 32\n",
       3},
      {"a second opening keeps the controls' state",
       "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg scroll TrackBar1 70\n2 dlg key 27\n"
       "3 menu mAbout\n3 dlg dump @1.json\n3 dlg close\n",
       1},
  };
  WriteSpectrum(5);
  for (const DialogScript& script : scripts) {
    SCOPED_TRACE(script.name);
    for (const char* tool : {"live", "render"}) {
      std::filesystem::remove_all(Path(tool));
      WriteSettings(tool, {});
      std::ofstream(Path(std::string(tool) + ".txt")) << Replaced(script.events, "@", tool);
    }
    const e2e::ProcessResult live =
        Live({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("live").string(), "--frames",
              "5", "--events", Path("live.txt").string()});
    ASSERT_EQ(live.exitCode, 0) << Describe(live);
    const e2e::ProcessResult render =
        Render({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("render").string(),
                "--frames", "5", "--events", Path("render.txt").string(), "--out", Path("frames").string()});
    ASSERT_EQ(render.exitCode, 0) << Describe(render);
    for (int k = 1; k <= script.dumps; ++k) {
      for (const char* suffix : {".json", ".json.png"}) {
        const std::string name = std::to_string(k) + suffix;
        const std::string drawn = ReadAll(Path("render" + name));
        ASSERT_FALSE(drawn.empty()) << "render" << name;
        EXPECT_EQ(ReadAll(Path("live" + name)), drawn) << "live" << name;
      }
    }
    EXPECT_EQ(ReadAll(Path("live") / "plugin.ini"), ReadAll(Path("render") / "plugin.ini"));
  }
}

// A line the dialog cannot play stops the run with the renderer's message.
TEST_F(LiveWindow, BadDialogLinesStopTheRunWithTheRenderersMessage) {
  const struct {
    const char* events;
    const char* message;
  } cases[] = {
      {"2 menu mAbout\n2 dlg click OKBtn\n", "the event on line 2 (frame 2): no control OKBtn in the dialog"},
      {"2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg click EmailBtn\n2 dlg close\n",
       "EmailBtn is covered by plColours: the pointer cannot reach it"},
      {"2 menu mAbout\n2 dlg text Email 12\n", "Email is a glowbutton; dlg text takes a spin edit"},
      {"2 menu mAbout\n2 dlg click Configure\n2 dlg select SystemFonts 100000\n",
       "item 100000 is past the end of SystemFonts"},
      {"2 menu mAbout\n2 dlg click SelvColorPicker\n",
       "the dialog is still open after the event on line 2 (frame 2), the last of its frame"},
      {"2 menu mAbout\n2 dlg key 27\n2 dlg close\n",
       "the event on line 3 (frame 2) comes after the dialog closed"},
      {"2 key 80\n2 dlg close\n",
       "the event on line 2 (frame 2): the line before it (line 1) opened no dialog"},
  };
  WriteSpectrum(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    for (const char* tool : {"live", "render"}) {
      std::filesystem::remove_all(Path(tool));
      WriteSettings(tool, {});
    }
    std::ofstream(Path("bad.txt")) << c.events;
    const e2e::ProcessResult live =
        Live({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("live").string(), "--frames",
              "5", "--events", Path("bad.txt").string()});
    const e2e::ProcessResult render =
        Render({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("render").string(),
                "--frames", "5", "--events", Path("bad.txt").string(), "--out", Path("frames").string()});
    EXPECT_EQ(render.exitCode, 1) << Describe(render);
    EXPECT_EQ(live.exitCode, 1) << Describe(live);
    EXPECT_NE(render.err.find(c.message), std::string::npos) << Describe(render);
    const std::string said = Replaced(render.err, "selvarinth-render: ", "selvarinth-live: ");
    EXPECT_NE(live.err.find(said), std::string::npos) << Describe(live) << "\nthe renderer said:\n"
                                                      << render.err;
    // The settings survive the bad script.
    EXPECT_EQ(ReadAll(Path("live") / "plugin.ini"), ReadAll(Path("render") / "plugin.ini"));
  }
}

// The link buttons hand their address to the desktop's handler for it; with
// no handler the run says so and goes on.
TEST_F(LiveWindow, LinksOpenWithTheDesktopsHandlerOrSayThereIsNone) {
  WriteSpectrum(5);
  // A desktop of its own: the system's MIME data and icons, and no programs
  // but the ones written here.
  const std::filesystem::path share = Path("xdg-share"), home = Path("xdg-home"), config = Path("xdg-config");
  std::filesystem::create_directories(share);
  std::filesystem::create_directories(home / "applications");
  std::filesystem::create_directories(config);
  std::filesystem::create_directory_symlink("/usr/share/mime", share / "mime");
  std::filesystem::create_directory_symlink("/usr/share/icons", share / "icons");
  std::ofstream(Path("links.txt")) << "2 menu mAbout\n2 dlg click EmailBtn\n2 dlg close\n";
  const std::map<std::string, std::string> desktop = {{"DISPLAY", Server().Display()},
                                                      {"GDK_BACKEND", "x11"},
                                                      {"NO_AT_BRIDGE", "1"},
                                                      {"XDG_DATA_DIRS", share.string()},
                                                      {"XDG_DATA_HOME", home.string()},
                                                      {"XDG_CONFIG_HOME", config.string()}};
  auto run = [&] {
    return e2e::RunProcess({SELV_LIVE_BIN, "--spectrum", Path("in.spectrum").string(), "--plugin-dir",
                            Path("live").string(), "--frames", "30", "--events", Path("links.txt").string()},
                           desktop, Path(""), std::chrono::seconds(60));
  };
  WriteSettings("live", {});
  const e2e::ProcessResult none = run();
  ASSERT_EQ(none.exitCode, 0) << Describe(none);
  EXPECT_NE(none.err.find("selvarinth-live: About Selvarinth: No program on this desktop opens "
                          "\"mailto:selvarinth@example.org\""),
            std::string::npos)
      << Describe(none);

  // A mail program that writes down the address it is given.
  const std::filesystem::path program = Path("mail-program"), opened = Path("opened.txt");
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::ofstream(home / "applications" / "selv-mail.desktop")
      << "[Desktop Entry]\nType=Application\nName=Mail\nExec=" << program.string()
      << " %u\nMimeType=x-scheme-handler/mailto;\n";
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/mailto=selv-mail.desktop\n";
  const e2e::ProcessResult handled = run();
  ASSERT_EQ(handled.exitCode, 0) << Describe(handled);
  EXPECT_EQ(handled.err.find("No program on this desktop"), std::string::npos) << Describe(handled);
  for (int k = 0; k < 50 && ReadAll(opened).empty(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadAll(opened), "mailto:selvarinth@example.org");
}

// --help lists the options and every key of the window, with how to move it.
TEST_F(LiveWindow, HelpListsTheOptionsAndTheKeys) {
  const e2e::ProcessResult help = Live({"--help"});
  ASSERT_EQ(help.exitCode, 0) << Describe(help);
  for (const char* line :
       {"usage: selvarinth-live [options]\n", "  --version               print the version and exit\n",
        "  Esc, Ctrl+Q             quit (the settings are saved)\n", "  right button, Menu key  the menu\n",
        "  P plug-in layout   A analyser style   G background   S skin   K peaks\n",
        "  F frequency position   R volume response   U update speed\n",
        "  H show text   O only caps   T True-Text   E True-Text font\n",
        "  D flip drawing   Y slinky display   W weird blur effect\n",
        "  Page Up, Page Down      the text a pixel lower, higher\n",
        "  + -                     the next, previous palette\n",
        "  *                       the palette's divisor   / the text colour\n",
        "  Ctrl+A                  always on top\n", "  Ctrl+D                  double size\n",
        "drag the strip at its top edge"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << Describe(help);
  }
}

// No place for the settings (the desktop's configuration folder cannot hold
// a "selvarinth" folder; a file in its way stands for a read-only folder,
// which the tests' user may write into all the same): the run says so once,
// with the system's reason, runs, and its normal end is no error.
TEST_F(LiveWindow, WithoutAPlaceForTheSettingsItSaysSoOnceAndRuns) {
  WriteSpectrum(5);
  std::ofstream(Path("config")) << "not a folder\n";
  const std::string command = std::string("XDG_CONFIG_HOME='") + Path("config").string() + "' exec '" +
                              SELV_LIVE_BIN + "' --spectrum '" + Path("in.spectrum").string() +
                              "' --frames 5 --capture-frame 5 --capture-file '" + Path("shown.png").string() +
                              "'";
  const e2e::ProcessResult run = e2e::RunProcess(
      {"sh", "-c", command}, {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
      Path(""), std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  const std::string said = "selvarinth-live: the settings cannot be kept: cannot make the folder " +
                           (Path("config") / "selvarinth").string() +
                           " (Not a directory); running without them\n";
  EXPECT_EQ(run.err, said) << Describe(run);
  EXPECT_TRUE(std::filesystem::exists(Path("shown.png"))) << "the window was there";
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("config")));
}

// A settings folder the user cannot write in (read-only, or another user's)
// is found at the start, with the system's reason, and the run goes on; one
// that becomes so while the window runs is told at the end, with the reason.
// The window runs as a user without rights to the folder (as nobody when
// the test runs as root, whom no folder refuses).
TEST_F(LiveWindow, ASettingsFolderThatCannotBeWrittenIsToldAtOnceOrAtTheEnd) {
  WriteSpectrum(5);
  namespace fs = std::filesystem;
  const fs::perms open = fs::perms::all;
  fs::permissions(Path(""), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Path("in.spectrum"), fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
  for (const char* folder : {"home", "out"}) {
    fs::create_directories(Path(folder));
    fs::permissions(Path(folder), open);
  }
  const std::string as = ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  const auto live = [&](const std::string& folder, const std::string& during) {
    const std::string command = "HOME='" + Path("home").string() + "' " + as + "'" + SELV_LIVE_BIN +
                                "' --spectrum '" + Path("in.spectrum").string() + "' --loop --plugin-dir '" +
                                Path(folder).string() + "' --frames 60 & " + during + "wait $!";
    return e2e::RunProcess({"sh", "-c", command},
                           {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                           Path(""), std::chrono::seconds(60));
  };

  // Read-only from the start: said once, at once; the run goes on.
  fs::create_directories(Path("kept"));
  if (as.empty()) fs::permissions(Path("kept"), fs::perms::owner_read | fs::perms::owner_exec);
  const e2e::ProcessResult start = live("kept", "");
  EXPECT_EQ(start.exitCode, 0) << Describe(start);
  EXPECT_EQ(start.err, "selvarinth-live: the settings cannot be kept: cannot write in the folder " +
                           Path("kept").string() + " (Permission denied); running without them\n")
      << Describe(start);
  EXPECT_TRUE(fs::is_empty(Path("kept"))) << "the test file is removed";

  // Writable at the start, read-only once the window is on the screen.
  fs::create_directories(Path("later"));
  fs::permissions(Path("later"), open);
  const e2e::ProcessResult end =
      live("later", "xdotool search --sync --onlyvisible --name '^Selvarinth$' >/dev/null; chmod 555 '" +
                        Path("later").string() + "'; ");
  EXPECT_EQ(end.exitCode, 1) << Describe(end);
  EXPECT_EQ(end.err, "selvarinth-live: the settings were not saved: cannot write " +
                         (Path("later") / "plugin.ini").string() + " (Permission denied; it is as it was)\n")
      << Describe(end);
  fs::permissions(Path("later"), open);
  fs::permissions(Path("kept"), open);
}

// One window for a settings folder: a second start with the same folder
// (on the same session bus) brings the first window to the front and ends
// at once, saying so; a start with another folder is a window of its own.
TEST_F(LiveWindow, ASecondStartWithTheSameSettingsBringsTheFirstWindowForward) {
  WriteSpectrum(5);
  const std::string live = std::string("'") + SELV_LIVE_BIN + "' --spectrum '" +
                           Path("in.spectrum").string() + "' --loop --plugin-dir ";
  const std::string command = live + "'" + Path("one").string() + "' --frames 400 & first=$!; " +
                              "xdotool search --sync --onlyvisible --name '^Selvarinth$' >/dev/null; " +
                              live + "'" + Path("one").string() + "'; echo second=$?; " + live + "'" +
                              Path("two").string() + "' --frames 5; echo other=$?; " +
                              "echo windows=$(xdotool search --onlyvisible --name '^Selvarinth$' | wc -l); "
                              "kill -INT $first; wait $first; "
                              "echo first=$?";
  const e2e::ProcessResult run =
      e2e::RunProcess({"dbus-run-session", "--", "sh", "-c", command},
                      {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                      Path(""), std::chrono::seconds(60));
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_NE(run.out.find("second=0\nother=0\nwindows=1\nfirst=0\n"), std::string::npos) << Describe(run);
  EXPECT_NE(run.err.find("selvarinth-live: Selvarinth already runs with the settings in " +
                         Path("one").string() + "; its window is brought to the front\n"),
            std::string::npos)
      << Describe(run);
  EXPECT_EQ(run.err.find("already runs with the settings in " + Path("two").string()), std::string::npos)
      << Describe(run);
  EXPECT_TRUE(std::filesystem::exists(Path("two") / "plugin.ini")) << "the other folder's window ran";
}

// A display that cannot be opened is named; a Wayland session without an X
// server for X programs is told as such.
TEST_F(LiveWindow, ADisplayThatCannotBeOpenedIsNamed) {
  WriteSpectrum(2);
  const struct {
    const char* environment;
    const char* message;
  } cases[] = {
      {"DISPLAY=:97 WAYLAND_DISPLAY=",
       "selvarinth-live: cannot open the display :97 (is its X server running"},
      {"DISPLAY= WAYLAND_DISPLAY=wayland-7 GDK_BACKEND=x11",
       "selvarinth-live: cannot open the display: the Wayland session (wayland-7) has no X server for X "
       "programs "
       "(XWayland), and DISPLAY is not set\n"},
      {"DISPLAY= WAYLAND_DISPLAY=", "selvarinth-live: cannot open the display (is DISPLAY set?)\n"},
  };
  for (const auto& c : cases) {
    const e2e::ProcessResult r =
        e2e::RunProcess({"sh", "-c",
                         std::string("env ") + c.environment + " '" + SELV_LIVE_BIN + "' --spectrum '" +
                             Path("in.spectrum").string() + "' --frames 2"},
                        {{"GDK_BACKEND", "x11"}}, Path(""), std::chrono::seconds(30));
    EXPECT_EQ(r.exitCode, 1) << c.environment << "\n" << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.environment << "\n" << Describe(r);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << Describe(r);
  }
}

TEST_F(LiveWindow, BadCommandLinesAreRefusedWithAMessage) {
  WriteSpectrum(2);
  const std::string spectrum = Path("in.spectrum").string();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames", "0", "--spectrum", spectrum}, "--frames needs a count"},
      {{"--spectrum", spectrum, "--capture-frame", "3"}, "no --capture-file follows it"},
      {{"--spectrum", spectrum, "--capture-file", "x.png"}, "without a --capture-frame"},
      {{"--spectrum", spectrum, "--capture-frame", "2,3", "--capture-file", "x.png"}, "needs %d"},
      {{"--spectrum", spectrum, "--audio", "a.wav", "--mute"},
       "give one of --spectrum, --audio and --source"},
      {{"--source", "x", "--spectrum", spectrum}, "give one of"},
      {{"--mute", "--spectrum", spectrum}, "--mute goes with --audio"},
      {{"--loop", "--source", "x"}, "--loop goes with"},
      {{"--wobble"}, "unknown option --wobble"},
      {{"--spectrum"}, "missing value after --spectrum"},
  };
  for (const auto& c : cases) {
    const e2e::ProcessResult r = Live(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << Describe(r);
  }
  // A spectrum file that is not there: the run cannot start, and says why.
  const e2e::ProcessResult missing = Live({"--spectrum", Path("missing.spectrum").string(), "--frames", "2"});
  EXPECT_EQ(missing.exitCode, 1) << Describe(missing);
  EXPECT_NE(missing.err.find("missing.spectrum"), std::string::npos) << Describe(missing);
}

// ---------------------------------------------------------------------------
// Sound.

live::SoundServerProcess& SoundServer() {
  static live::SoundServerProcess server;
  return server;
}

// A 16-bit stereo WAV of a sine tone.
void WriteTone(const std::filesystem::path& file, double hertz, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(44100 * seconds);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + frames * 4);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(frames * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(20000 * std::sin(2 * M_PI * hertz * i / 44100));
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v));
  }
}

// Where a tone's bars stand in the flat layout, whose bars run from the low
// frequencies at the left to the high ones at the right: the columns of the
// lit pixels (any colour channel above 150; the layout's background and
// floor are dark).
struct Bars {
  int pixels = 0;
  int left = 0;
  int right = 0;
  double centre = 0;
};

class LiveSound : public LiveWindow {
 protected:
  void SetUp() override {
    LiveWindow::SetUp();
    ASSERT_FALSE(SoundServer().Address().empty()) << "the test's sound server (pulseaudio) did not start";
    WriteTone(Path("low.wav"), 200, 8);
    WriteTone(Path("high.wav"), 5000, 8);
    WriteSettings("live", {{"Analyser", "1"}});
  }

  e2e::ProcessResult LiveWithSound(const std::string& command, const std::string& server) const {
    return e2e::RunProcess({"sh", "-c", command},
                           {{"DISPLAY", Server().Display()},
                            {"GDK_BACKEND", "x11"},
                            {"NO_AT_BRIDGE", "1"},
                            {"PULSE_SERVER", server}},
                           Path(""), std::chrono::seconds(60));
  }

  Bars BarsOf(const std::string& capture) const {
    Picture shown;
    std::string error;
    Bars bars;
    if (!e2e::ReadPngAsRgb(Path(capture), shown, error)) {
      ADD_FAILURE() << error;
      return bars;
    }
    bars.left = shown.width;
    double sum = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        const e2e::Rgb c = shown.At(x, y);
        if (std::max({c.r, c.g, c.b}) <= 150) continue;
        ++bars.pixels;
        bars.left = std::min(bars.left, x);
        bars.right = std::max(bars.right, x);
        sum += x;
      }
    }
    if (bars.pixels > 0) bars.centre = sum / bars.pixels;
    return bars;
  }

  // The tone's bars: standing (more than a few pixels) and narrow (a band,
  // not the whole spectrum).
  static void ExpectOneBand(const Bars& bars, const char* what) {
    EXPECT_GT(bars.pixels, 100) << what;
    EXPECT_LE(bars.right - bars.left, 24) << what << ": from " << bars.left << " to " << bars.right;
  }

  std::string LiveCommand(const std::string& capture, const std::string& options) const {
    return std::string("exec '") + SELV_LIVE_BIN + "' --plugin-dir '" + Path("live").string() +
           "' --frames 60 --capture-frame 60 --capture-file '" + Path(capture).string() + "' " + options;
  }
};

// A high tone played into the desktop's default output, then a low one
// played by the window itself from a file: each stands as bars in its own
// band, the low tone's left of the high one's, within the two seconds of a
// run. The player is given a second to start: the output holds two seconds
// of sound before its monitor carries them, and a window that starts once
// the monitor carries the tone (found by another program reading it) hears
// it only after its 60 frames.
TEST_F(LiveSound, WhatTheDesktopPlaysRaisesTheBarsOfItsBand) {
  const e2e::ProcessResult heard =
      LiveWithSound("paplay '" + Path("high.wav").string() + "' & sleep 1; " + LiveCommand("heard.png", ""),
                    SoundServer().Address());
  ASSERT_EQ(heard.exitCode, 0) << Describe(heard);
  const e2e::ProcessResult played = LiveWithSound(
      LiveCommand("played.png", "--audio '" + Path("low.wav").string() + "'"), SoundServer().Address());
  ASSERT_EQ(played.exitCode, 0) << Describe(played);
  const Bars high = BarsOf("heard.png");
  const Bars low = BarsOf("played.png");
  ExpectOneBand(high, "5000 Hz heard on the output's monitor");
  ExpectOneBand(low, "200 Hz played from the file");
  EXPECT_LT(low.right, high.left);
}

// Without a sound server: one clear message, and a muted file still shows.
TEST_F(LiveSound, WithoutASoundServerOneMessageAndMutedFilesStillShow) {
  const std::string none = "unix:" + Path("no-server").string();
  const e2e::ProcessResult heard = LiveWithSound(LiveCommand("heard.png", ""), none);
  EXPECT_EQ(heard.exitCode, 1) << Describe(heard);
  EXPECT_NE(heard.err.find("is a sound server running?"), std::string::npos) << Describe(heard);
  EXPECT_EQ(std::count(heard.err.begin(), heard.err.end(), '\n'), 1) << Describe(heard);

  const e2e::ProcessResult muted =
      LiveWithSound(LiveCommand("muted.png", "--audio '" + Path("high.wav").string() + "' --mute"), none);
  ASSERT_EQ(muted.exitCode, 0) << Describe(muted);
  ExpectOneBand(BarsOf("muted.png"), "5000 Hz from the muted file");
}

// A run for a user (no --frames, no script) that cannot start also says why in
// a message dialog, which it waits for; closing it ends the run.
TEST_F(LiveSound, AFatalErrorIsAlsoShownInADialog) {
  const std::string none = "unix:" + Path("no-server").string();
  const e2e::ProcessResult r = LiveWithSound(
      std::string("'") + SELV_LIVE_BIN + "' --plugin-dir '" + Path("live").string() +
          "' & w=$(xdotool search --sync --onlyvisible --name '^Selvarinth$' | head -n 1); echo dialog=$w; "
          "[ -n \"$w\" ] && xdotool windowfocus --sync $w key Return; wait $!; echo exit=$?",
      none);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out.find("dialog=\n"), std::string::npos) << "no dialog on the screen\n" << Describe(r);
  EXPECT_NE(r.out.find("exit=1\n"), std::string::npos) << Describe(r);
  EXPECT_NE(r.err.find("is a sound server running?"), std::string::npos) << Describe(r);
}

// The sound server restarts under a running window: the window goes on in
// silence, says once that the server went and once that it is back, and then
// hears what is played again (a high tone's bars at the end).
TEST_F(LiveSound, WhenTheSoundServerRestartsTheWindowWaitsAndHearsItAgain) {
  const std::string command =
      std::string(
          "d=$(mktemp -d /tmp/selv-restart-XXXXXX); export PULSE_SERVER=unix:$d/native; "
          "serve() { HOME=$d XDG_RUNTIME_DIR=$d pulseaudio -n --daemonize=no --exit-idle-time=-1 "
          "--use-pid-file=false --disallow-module-loading -L 'module-null-sink sink_name=selvtest' "
          "-L \"module-native-protocol-unix auth-anonymous=1 socket=$d/native\" >/dev/null 2>&1 & p=$!; "
          "for i in $(seq 100); do [ -S $d/native ] && break; sleep 0.05; done; }; "
          "serve; '") +
      SELV_LIVE_BIN + "' --plugin-dir '" + Path("live").string() +
      "' --frames 230 --capture-frame 230 --capture-file '" + Path("after.png").string() +
      "' 2>$d/said & l=$!; "
      // The server stops once the window hears it, and starts again once
      // the window has told that it went.
      "until pactl list short source-outputs | grep -q .; do sleep 0.05; done; "
      "kill $p; wait $p; rm -f $d/native; "
      "until grep -q 'went away' $d/said || ! kill -0 $l 2>/dev/null; do sleep 0.05; done; serve; paplay '" +
      Path("high.wav").string() +
      "' & a=$!; wait $l; rc=$?; kill $a $p; wait $p; cat $d/said >&2; rm -rf $d; exit $rc";
  const e2e::ProcessResult r = LiveWithSound(command, SoundServer().Address());
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string gone = "selvarinth-live: the sound server went away (";
  const size_t went = r.err.find(gone);
  const size_t back = r.err.find("selvarinth-live: the sound server is back\n");
  ASSERT_NE(went, std::string::npos) << Describe(r);
  ASSERT_NE(back, std::string::npos) << Describe(r);
  EXPECT_LT(went, back);
  EXPECT_EQ(r.err.find(gone, went + 1), std::string::npos) << "said once\n" << Describe(r);
  EXPECT_NE(r.err.find("); waiting for it in silence\n"), std::string::npos) << Describe(r);
  const Bars high = BarsOf("after.png");
  ExpectOneBand(high, "5000 Hz heard after the restart");
}

// A file played through a sound server that stops while the dialog is open
// for the user: the run ends with the server's message, the dialog closed as
// its close box does and the settings saved.
TEST_F(LiveSound, ASoundServerThatStopsUnderTheOpenDialogEndsTheRun) {
  std::ofstream(Path("open.txt")) << "2 menu mAbout\n";
  const std::string command =
      std::string(
          "d=$(mktemp -d /tmp/selv-stop-XXXXXX); export PULSE_SERVER=unix:$d/native; "
          "HOME=$d XDG_RUNTIME_DIR=$d pulseaudio -n --daemonize=no --exit-idle-time=-1 "
          "--use-pid-file=false --disallow-module-loading -L 'module-null-sink sink_name=selvtest' "
          "-L \"module-native-protocol-unix auth-anonymous=1 socket=$d/native\" >/dev/null 2>&1 & p=$!; "
          "for i in $(seq 100); do [ -S $d/native ] && break; sleep 0.05; done; '") +
      SELV_LIVE_BIN + "' --plugin-dir '" + Path("live").string() + "' --audio '" + Path("high.wav").string() +
      "' --loop --frames 3000 --events '" + Path("open.txt").string() +
      "' & l=$!; xdotool search --sync --name 'About Selvarinth' >/dev/null; kill $p; wait $p; "
      "wait $l; rc=$?; rm -rf $d; exit $rc";
  const e2e::ProcessResult r = LiveWithSound(command, SoundServer().Address());
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.err.find("selvarinth-live: the sound server stopped: "), std::string::npos) << Describe(r);
  EXPECT_TRUE(selv::posix::ReadIniValue(Path("live") / "plugin.ini", "Selvarinth", "Snapper").has_value())
      << "written by the end of the run";
}

// A source that the server does not have is told as such, with the sources
// it has, not as a missing sound server.
TEST_F(LiveSound, ASourceThatIsNotThereIsNamedWithTheOnesThatAre) {
  const e2e::ProcessResult r =
      LiveWithSound(LiveCommand("none.png", "--source nosuch"), SoundServer().Address());
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(
      r.err.find("selvarinth-live: cannot hear the source 'nosuch': the sound server has no such source; "
                 "its sources are: selvtest.monitor\n"),
      std::string::npos)
      << Describe(r);
  EXPECT_EQ(r.err.find("is a sound server running?"), std::string::npos) << Describe(r);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << Describe(r);
}

// ---------------------------------------------------------------------------
// Real input: the pointer and the keys through the X server (xdotool), to a
// window at (20, 30) on the screen.

class LiveInput : public LiveWindow {
 protected:
  // The live window run in the background for at most `frames` frames, with
  // the input commands run against it once the window is on the screen. The
  // commands may wait for the N-th popup menu to be on the screen with
  // "menus N" ($! is the program).
  e2e::ProcessResult Drive(const std::string& options, const std::string& input, int frames) const {
    const std::string menus =
        "menus() { until [ \"$(for w in $(xdotool search --onlyvisible --class selvarinth-live); do "
        "xprop -id $w _NET_WM_WINDOW_TYPE; done | grep -c POPUP_MENU)\" -ge \"$1\" ]; do sleep 0.05; done; "
        "}; ";
    const std::string command =
        menus + "'" + SELV_LIVE_BIN + "' --spectrum '" + Path("in.spectrum").string() +
        "' --loop --plugin-dir '" + Path("live").string() + "' --frames " + std::to_string(frames) + " " +
        options + " & xdotool search --sync --onlyvisible --name '^Selvarinth$' >/dev/null; " + input +
        "; wait $!";
    return e2e::RunProcess({"sh", "-c", command},
                           {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                           Path(""), std::chrono::seconds(90));
  }
  std::optional<std::string> Saved(const std::string& key) const {
    return selv::posix::ReadIniValue(Path("live") / "plugin.ini", "Selvarinth", key);
  }
};

// A right click opens the desktop's menu with the model's items; choosing
// General Options > Double Size with the keys doubles the window and is saved.
TEST_F(LiveInput, ARightClickOpensTheRealMenuAndItsChoiceTakes) {
  WriteSpectrum(20);
  WriteSettings("live", {});
  const e2e::ProcessResult run =
      Drive("--print-menus --capture-frame 290 --capture-file '" + Path("after.png").string() + "'",
            "xdotool mousemove --sync 120 90 click 3; menus 1; xdotool key Down Down Down Down Down Right; "
            "menus 2; "
            "xdotool key Down Down Down Down Down Return",
            300);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_NE(
      run.err.find("menu: About Selvarinth... | (P)lugin | - | (A)nalyser | Pea(k) | - | General Options | "
                   "Selvarinth Options | - | Exit\n"),
      std::string::npos)
      << Describe(run);
  EXPECT_EQ(Saved("DoubleSize"), "1");
  Picture after;
  std::string error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(Path("after.png"), after, error)) << error;
  EXPECT_EQ(after.width, 2 * kWidth);
  EXPECT_EQ(after.height, 2 * kHeight);
}

// Keys reach the core's key table: P switches the layout, A the style.
TEST_F(LiveInput, KeysStepTheOptions) {
  WriteSpectrum(20);
  WriteSettings("live", {{"Analyser", "0"}, {"AnalyserBar", "0"}});
  const e2e::ProcessResult run = Drive("", "xdotool mousemove --sync 120 90 key p a", 150);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_EQ(Saved("Analyser"), "1");
  EXPECT_EQ(Saved("AnalyserBar"), "1");
}

// The pointer over the window's top opens the strip; its close button ends
// the run after the exit animation, long before the frames asked for (the
// last capture is never reached), and the settings are saved.
TEST_F(LiveInput, TheStripsCloseButtonEndsTheRunAndSaves) {
  WriteSpectrum(20);
  WriteSettings("live", {{"Blur", "1"}});
  const e2e::ProcessResult run =
      Drive("--capture-frame 900 --capture-file '" + Path("never.png").string() + "'",
            "xdotool mousemove 284 38; sleep 1; xdotool click 1", 1000);
  EXPECT_EQ(run.exitCode, 1) << Describe(run);
  EXPECT_NE(run.err.find("before frame 900 was captured"), std::string::npos) << Describe(run);
  EXPECT_FALSE(std::filesystem::exists(Path("never.png")));
  EXPECT_EQ(Saved("Blur"), "1");
  EXPECT_EQ(Saved("x_pos"), "20");
  EXPECT_TRUE(Saved("Snapper").has_value()) << "written by the end of the run";
}

// The configuration dialog driven by the pointer as a user drives it: the
// font page, a row of the installed fonts, "Add", "Save Fonts" and "OK". The saved file is the one
// the renderer writes for the same acts as dlg lines.
TEST_F(LiveInput, TheDialogTakesRealPointerClicks) {
  WriteSpectrum(20);
  WriteSettings("live", {});
  WriteSettings("render", {});
  std::ofstream(Path("open.txt")) << "2 menu mAbout\n";
  // Points in the dialog's client area: the font page's glow button, the
  // second row of the installed fonts, "Add", "Save Fonts", "OK".
  const std::string click = "xdotool mousemove $((X+%1)) $((Y+%2)) click 1; sleep 0.4; ";
  std::string input =
      "W=$(xdotool search --sync --name 'About Selvarinth' | head -n 1); "
      "eval $(xdotool getwindowgeometry --shell $W); ";
  for (const auto& [x, y] : {std::pair{162, 86}, {44, 129}, {196, 112}, {196, 176}, {205, 244}})
    input += Replaced(Replaced(click, "%1", std::to_string(x)), "%2", std::to_string(y));
  input += "true";
  // The dialog's ticks count towards the frames: enough for the clicks.
  const e2e::ProcessResult run = Drive("--events '" + Path("open.txt").string() + "'", input, 400);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  std::ofstream(Path("render.txt"))
      << "2 menu mAbout\n2 dlg click Configure\n2 dlg select SystemFonts 1\n2 dlg click AddFontBtn\n"
         "2 dlg click SaveFontsBtn\n2 dlg click Button1\n";
  const e2e::ProcessResult render =
      Render({"--spectrum", Path("in.spectrum").string(), "--loop", "--plugin-dir", Path("render").string(),
              "--frames", "10", "--events", Path("render.txt").string(), "--out", Path("frames").string()});
  ASSERT_EQ(render.exitCode, 0) << Describe(render);
  const std::filesystem::path ini = Path("live") / "plugin.ini";
  EXPECT_EQ(selv::posix::ReadIniValue(ini, "SelvarinthFonts", "FontCount"), "1");
  EXPECT_EQ(ReadAll(ini), ReadAll(Path("render") / "plugin.ini"));
}

// Ctrl+C while the dialog is open for the user closes it as its close box
// does and ends the run as ever: the settings are saved.
TEST_F(LiveInput, AnInterruptClosesTheOpenDialogAndSaves) {
  WriteSpectrum(20);
  WriteSettings("live", {{"Blur", "1"}});
  std::ofstream(Path("open.txt")) << "2 menu mAbout\n";
  const e2e::ProcessResult run =
      Drive("--events '" + Path("open.txt").string() + "'",
            "xdotool search --sync --name 'About Selvarinth' > /dev/null; kill -INT $!", 3000);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(Saved("Blur"), "1");
  EXPECT_TRUE(Saved("Snapper").has_value()) << "written by the end of the run";
  // The frame timer the dialog's frame ended is not removed a second time.
  EXPECT_EQ(run.err.find("CRITICAL"), std::string::npos) << run.err;
}

// A run of a set length ends even while the dialog is open for the user: the
// host's frames wait, but its ticks count, and at the end the dialog closes
// as its close box does and the settings are saved.
TEST_F(LiveInput, TheFramesAskedForEndTheRunWhileTheDialogIsOpen) {
  WriteSpectrum(20);
  WriteSettings("live", {{"Blur", "1"}});
  std::ofstream(Path("open.txt")) << "2 menu mAbout\n";
  const e2e::ProcessResult run = Drive("--events '" + Path("open.txt").string() + "'", "true", 60);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(Saved("Blur"), "1");
  EXPECT_TRUE(Saved("Snapper").has_value()) << "written by the end of the run";
  EXPECT_EQ(run.err.find("CRITICAL"), std::string::npos) << run.err;
}

// Ctrl+C while the user holds the menu open closes it as Esc does and ends
// the run as ever.
TEST_F(LiveInput, AnInterruptClosesTheOpenMenuAndSaves) {
  WriteSpectrum(20);
  WriteSettings("live", {{"Blur", "1"}});
  const e2e::ProcessResult run =
      Drive("--print-menus", "xdotool mousemove --sync 120 90 click 3; menus 1; kill -INT $!", 3000);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.err.find("menu: About Selvarinth..."), std::string::npos) << "the menu was open\n"
                                                                          << Describe(run);
  EXPECT_EQ(Saved("Blur"), "1");
  EXPECT_TRUE(Saved("Snapper").has_value()) << "written by the end of the run";
}

// The window as the desktop sees it: a program of its own in the task bar and
// the window switcher (no request to skip either), named "Selvarinth", with
// an icon, and of a size the window manager is told it cannot change.
TEST_F(LiveInput, TheWindowIsADesktopProgramWithANameAndAnIcon) {
  WriteSpectrum(20);
  WriteSettings("live", {});
  const e2e::ProcessResult run =
      Drive("",
            "w=$(xdotool search --onlyvisible --name '^Selvarinth$' | head -n 1); echo window=$w; "
            "xprop -id $w WM_NAME _NET_WM_NAME WM_CLASS _NET_WM_STATE WM_NORMAL_HINTS; "
            "xprop -id $w -notype _NET_WM_ICON | head -c 60; echo",
            150);
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_EQ(run.out.find("window=\n"), std::string::npos) << Describe(run);
  EXPECT_NE(run.out.find("WM_NAME(STRING) = \"Selvarinth\""), std::string::npos) << Describe(run);
  EXPECT_NE(run.out.find("_NET_WM_NAME(UTF8_STRING) = \"Selvarinth\""), std::string::npos) << Describe(run);
  EXPECT_NE(run.out.find("WM_CLASS(STRING) = \"selvarinth-live\""), std::string::npos) << Describe(run);
  EXPECT_EQ(run.out.find("SKIP_TASKBAR"), std::string::npos) << Describe(run);
  EXPECT_EQ(run.out.find("SKIP_PAGER"), std::string::npos) << Describe(run);
  // The icon's pixels: width, height, then ARGB values.
  EXPECT_NE(run.out.find("_NET_WM_ICON = "), std::string::npos) << Describe(run);
  EXPECT_NE(run.out.find("program specified minimum size: 275 by 116"), std::string::npos) << Describe(run);
  EXPECT_NE(run.out.find("program specified maximum size: 275 by 116"), std::string::npos) << Describe(run);
}

// A resize from outside the program (a tool, a tiling window manager) does
// not leave the picture in a corner of a larger window: the window keeps its
// size, at normal and at double size, and shows the whole picture.
TEST_F(LiveInput, AResizeFromOutsideKeepsTheWindowsSize) {
  WriteSpectrum(20);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::filesystem::remove_all(Path("live"));
    WriteSettings("live", {{"DoubleSize", scale == 2 ? "1" : "0"}});
    const e2e::ProcessResult run = Drive(
        "--capture-frame 140 --capture-file '" + Path("resized.png").string() + "'",
        "w=$(xdotool search --onlyvisible --name '^Selvarinth$' | head -n 1); xdotool windowsize $w 700 500; "
        // The resize has reached the server when xdotool ends; the window
        // answers it with its own size (at most 5 s are waited for that).
        "for i in $(seq 100); do [ \"$(xwininfo -id $w | grep -E 'Width|Height' | tr -s ' \\n' ' ')\" = ' "
        "Width: " +
            std::to_string(kWidth * scale) + " Height: " + std::to_string(kHeight * scale) +
            " ' ] && break; sleep 0.05; done; xwininfo -id $w | grep -E 'Width|Height'",
        150);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_NE(run.out.find("Width: " + std::to_string(kWidth * scale) + "\n"), std::string::npos)
        << Describe(run);
    EXPECT_NE(run.out.find("Height: " + std::to_string(kHeight * scale) + "\n"), std::string::npos)
        << Describe(run);
    Picture shown;
    std::string error;
    ASSERT_TRUE(e2e::ReadPngAsRgb(Path("resized.png"), shown, error)) << error;
    EXPECT_EQ(shown.width, kWidth * scale);
    EXPECT_EQ(shown.height, kHeight * scale);
  }
}

// Ctrl+Q, the desktop's quit key, ends the run as Esc does: after the exit
// animation, long before the frames asked for, with the settings saved.
TEST_F(LiveInput, CtrlQQuitsAsEscDoes) {
  WriteSpectrum(20);
  for (const char* key : {"Escape", "ctrl+q"}) {
    SCOPED_TRACE(key);
    std::filesystem::remove_all(Path("live"));
    WriteSettings("live", {{"Blur", "1"}});
    const e2e::ProcessResult run =
        Drive("--capture-frame 900 --capture-file '" + Path("never.png").string() + "'",
              std::string("xdotool mousemove --sync 120 90 key ") + key, 1000);
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_NE(run.err.find("before frame 900 was captured"), std::string::npos) << Describe(run);
    EXPECT_EQ(Saved("Blur"), "1");
    EXPECT_TRUE(Saved("Snapper").has_value()) << "written by the end of the run";
  }
}

// ---------------------------------------------------------------------------
// The song title.

// A player on a private session bus: its title is the banner's from the
// first frame (the window equals the renderer's with that caption), and the
// banner follows it to the next track.
TEST_F(LiveWindow, TheBannerShowsTheRunningPlayersTitleAndFollowsIt) {
  WriteSpectrum(50);
  WriteSettings("live", {});
  WriteSettings("render", {});
  const std::string command = std::string("'") + SELV_FAKE_PLAYER_BIN +
                              "' 'Artist One' 'Song One' 2 'Artist Two' 'Song Two' & "
                              "gdbus wait --session --timeout 10 org.mpris.MediaPlayer2.selvtest; exec '" +
                              SELV_LIVE_BIN + "' --spectrum '" + Path("in.spectrum").string() +
                              "' --loop --plugin-dir '" + Path("live").string() +
                              "' --frames 130 --capture-frame 3 --capture-file '" +
                              Path("first.png").string() + "'";
  const e2e::ProcessResult live =
      e2e::RunProcess({"dbus-run-session", "--", "sh", "-c", command},
                      {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                      Path(""), std::chrono::seconds(60));
  ASSERT_EQ(live.exitCode, 0) << Describe(live);
  const size_t first = live.err.find("now playing: Artist One - Song One");
  const size_t second = live.err.find("now playing: Artist Two - Song Two");
  ASSERT_NE(first, std::string::npos) << Describe(live);
  ASSERT_NE(second, std::string::npos) << Describe(live);
  EXPECT_LT(first, second);

  const e2e::ProcessResult render =
      Render({"--spectrum", Path("in.spectrum").string(), "--plugin-dir", Path("render").string(), "--frames",
              "3", "--title", "1. Artist One - Song One - Winamp", "--out", Path("frames").string()});
  ASSERT_EQ(render.exitCode, 0) << Describe(render);
  Picture shown, drawn;
  std::string error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(Path("first.png"), shown, error)) << error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(Path("frames") / "frame-00002.png", drawn, error)) << error;
  EXPECT_TRUE(shown.pixels == drawn.pixels) << "the banner with the player's first title";
}

// Among several players the banner takes a playing one's title; a paused
// one's only when none plays, and a stopped one's never.
TEST_F(LiveWindow, ThePlayingPlayersTitleComesBeforeAPausedOnes) {
  WriteSpectrum(10);
  WriteSettings("live", {});
  struct Player {
    const char* name;
    const char* status;
    const char* title;
  };
  const struct {
    const char* what;
    std::vector<Player> players;  // started in this order
    const char* shown;            // the title printed, or null for none
  } cases[] = {
      {"paused, then playing",
       {{"a", "Paused", "Paused Song"}, {"b", "Playing", "Playing Song"}},
       "Playing Song"},
      {"playing, then paused",
       {{"a", "Playing", "Playing Song"}, {"b", "Paused", "Paused Song"}},
       "Playing Song"},
      {"paused alone", {{"a", "Paused", "Paused Song"}}, "Paused Song"},
      {"stopped, then paused",
       {{"a", "Stopped", "Stopped Song"}, {"b", "Paused", "Paused Song"}},
       "Paused Song"},
      {"stopped alone", {{"a", "Stopped", "Stopped Song"}}, nullptr},
      {"playing without a title, then paused",
       {{"a", "Playing", ""}, {"b", "Paused", "Paused Song"}},
       nullptr},
      {"playing without a title, then playing",
       {{"a", "Playing", ""}, {"b", "Playing", "Playing Song"}},
       "Playing Song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string command;
    for (const Player& p : c.players) {
      command += std::string("FAKE_PLAYER_NAME=") + p.name + " FAKE_PLAYER_STATUS=" + p.status + " '" +
                 SELV_FAKE_PLAYER_BIN + "' Artist '" + p.title +
                 "' & gdbus wait --session --timeout 10 org.mpris.MediaPlayer2." + p.name + "; ";
    }
    command += std::string("exec '") + SELV_LIVE_BIN + "' --spectrum '" + Path("in.spectrum").string() +
               "' --plugin-dir '" + Path("live").string() + "' --frames 10";
    const e2e::ProcessResult live =
        e2e::RunProcess({"dbus-run-session", "--", "sh", "-c", command},
                        {{"DISPLAY", Server().Display()}, {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                        Path(""), std::chrono::seconds(60));
    ASSERT_EQ(live.exitCode, 0) << Describe(live);
    if (c.shown == nullptr) {
      EXPECT_EQ(live.err.find("now playing"), std::string::npos) << Describe(live);
    } else {
      EXPECT_NE(live.err.find(std::string("now playing: Artist - ") + c.shown + "\n"), std::string::npos)
          << Describe(live);
      const size_t first = live.err.find("now playing");
      EXPECT_EQ(live.err.find("now playing", first + 1), std::string::npos) << "one title\n"
                                                                            << Describe(live);
    }
  }
}

}  // namespace
