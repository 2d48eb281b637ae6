// The configuration dialog of the real DLL under Wine, played by vishost with real messages,
// against the same script through the renderer: the dumps read back from the real controls
// equal the model's byte for byte, the window's frames after the dialog are the renderer's, the
// real controls paint what they report, and scripts that go wrong end the run with the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PluginRun.h"
#include "dialog/Controls.h"

namespace {

using e2e::EventLine;
using e2e::HostRun;
using e2e::Only;

const std::vector<std::string> kHost = {"--host-rect", "400,300,275,116"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The line of one control in a dump: {"name": "NAME", ...}.
std::string ControlLine(const std::string& json, const std::string& name) {
  const size_t at = json.find("{\"name\": \"" + name + "\",");
  if (at == std::string::npos) return "(no control " + name + ")";
  return json.substr(at, json.find('\n', at) - at);
}

// The strings of a JSON array field of a control's line, e.g. "items".
std::vector<std::string> Strings(const std::string& line, const std::string& field) {
  std::vector<std::string> out;
  size_t at = line.find("\"" + field + "\": [");
  if (at == std::string::npos) return out;
  at = line.find('[', at) + 1;
  const size_t end = line.find(']', at);
  while (true) {
    const size_t open = line.find('"', at);
    if (open == std::string::npos || open > end) return out;
    const size_t close = line.find('"', open + 1);
    out.push_back(line.substr(open + 1, close - open - 1));
    at = close + 1;
  }
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Frames of a spectrum that moves every band.
void WriteSpectrum(const std::filesystem::path& file, int frames) {
  std::ofstream out(file, std::ios::binary);
  for (int k = 0; k < frames; ++k)
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 576; ++i) out.put(static_cast<char>(((i * (5 + c) + k * 37) % 256) * (i < 300)));
}

int DifferingPixels(const e2e::Picture& a, const e2e::Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differ = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) differ += !(a.pixels[i] == b.pixels[i]);
  return differ;
}

class DialogRun : public e2e::PluginTest {
 protected:
  DialogRun() {
    SetOption("Snapper", "0");
    WriteSpectrum(Path("input.spectrum"), 40);
    // Stand-ins for the desktop's openers, which Wine's browser helper runs: they note what
    // they were asked to open and start nothing.
    std::filesystem::create_directories(Path("shell-bin"));
    for (const char* program : {"xdg-open", "xdg-email"}) {
      std::ofstream script(Path("shell-bin") / program);
      script << "#!/bin/sh\necho \"" << program << " $*\" >> '" << Path("shell.log").string() << "'\n";
      script.close();
      std::filesystem::permissions(Path("shell-bin") / program, std::filesystem::perms::owner_all);
    }
    std::filesystem::create_directories(RendererDir());
    std::filesystem::create_directories(HostDir());
  }

  std::filesystem::path RendererDir() const { return Path("renderer"); }
  std::filesystem::path HostDir() const { return Path("host"); }

  void WriteScript(const std::string& text) { std::ofstream(Path("events.txt")) << text; }

  // The renderer on the script, in a folder of its own.
  e2e::ProcessResult Render(int frames) {
    return RunRenderer(
        {"--spectrum", Path("input.spectrum").string(), "--frames", std::to_string(frames), "--events",
         Path("events.txt").string(), "--out", (RendererDir() / "frames").string()},
        RendererDir());
  }

  // vishost with the DLL on the script, in a folder of its own.
  HostRun Host(int frames, const std::vector<std::string>& more = {}) {
    const char* path = std::getenv("PATH");
    return RunPlugin(With(With(kHost, {"--spectrum", e2e::WinPath(Path("input.spectrum")), "--frames",
                                       std::to_string(frames), "--events", e2e::WinPath(Path("events.txt"))}),
                          more),
                     HostDir(), {{"PATH", Path("shell-bin").string() + ":" + (path != nullptr ? path : "")}});
  }

  // Both tools wrote the same bytes for each dump and its preview.
  void ExpectSameDumps(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      for (const std::string& file : {name, name + ".png"}) {
        ASSERT_TRUE(std::filesystem::exists(RendererDir() / file)) << file << " from the renderer";
        ASSERT_TRUE(std::filesystem::exists(HostDir() / file)) << file << " from vishost";
        EXPECT_EQ(ReadFile(HostDir() / file), ReadFile(RendererDir() / file)) << file;
      }
    }
  }

  std::string HostDump(const std::string& name) const { return ReadFile(HostDir() / name); }
};

TEST_F(DialogRun, PagesReadBackFromTheRealControlsEqualTheRenderersDumps) {
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg dump about.json\n"
      "2 dlg enter Web\n"
      "2 dlg dump hover.json\n"
      "2 dlg click Web\n"
      "2 dlg dump web.json\n"
      "2 dlg down Configure\n"
      "2 dlg enter SelvColorPicker\n"
      "2 dlg up Configure\n"
      "2 dlg leave SelvColorPicker\n"
      "2 dlg dump released.json\n"
      "2 dlg click SelvColorPicker\n"
      "2 dlg dump palette.json\n"
      "2 dlg close\n");
  const e2e::ProcessResult render = Render(6);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const HostRun run = Host(6, {"--strict"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_EQ(Only(run.host, {"dialog-event"}).size(), 13u) << Describe(run);
  ExpectSameDumps({"about.json", "hover.json", "web.json", "released.json", "palette.json"});

  // A tool window with a caption and only a close box, its client area 392 x 263, centred on
  // the 1024 x 768 screen.
  const std::vector<EventLine> found = Only(run.host, {"dialog-found"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["caption"], "About Selvarinth");
  EXPECT_EQ(found[0]["client"], "392x263");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(found[0]["rect"].c_str(), "%d,%d,%d,%d", &x, &y, &w, &h), 4) << found[0].raw;
  EXPECT_EQ(x, (1024 - w) / 2);
  EXPECT_EQ(y, (768 - h) / 2);
  const unsigned long style = std::stoul(found[0]["style"], nullptr, 16);
  const unsigned long exStyle = std::stoul(found[0]["exstyle"], nullptr, 16);
  EXPECT_EQ(style & 0x00C80000ul, 0x00C80000ul) << "caption and system menu: " << found[0].raw;
  EXPECT_EQ(style & 0x00030000ul, 0ul) << "no minimise or maximise box: " << found[0].raw;
  EXPECT_EQ(exStyle & 0x80ul, 0x80ul) << "tool window: " << found[0].raw;

  const std::string about = HostDump("about.json");
  EXPECT_TRUE(Has(about, "\"showing\": true"));
  EXPECT_TRUE(Has(ControlLine(about, "Title1"), "\"caption\": \"K\", \"face\": \"Arial\""));
  EXPECT_TRUE(
      Has(ControlLine(about, "Button1"), "\"kind\": \"button\", \"visible\": true, \"caption\": \"OK\""));
  EXPECT_TRUE(Has(ControlLine(about, "InfoLabel1"), "\"caption\": \"This is my E-Mail address:\""));
  EXPECT_TRUE(Has(ControlLine(about, "EmailBtn"), "\"visible\": true"));
  for (const char* hidden : {"HomePageBtn", "MirrorBtn", "plColours", "plFonts", "PreviewLabel", "SpinEdit1"})
    EXPECT_TRUE(Has(ControlLine(about, hidden), "\"visible\": false")) << hidden;
  EXPECT_TRUE(Has(ControlLine(HostDump("hover.json"), "Web"), "\"hover\": true, \"pressed\": false"));

  const std::string web = HostDump("web.json");
  EXPECT_TRUE(Has(ControlLine(web, "HomePageBtn"), "\"visible\": true"));
  EXPECT_TRUE(Has(ControlLine(web, "MirrorBtn"), "\"visible\": true"));
  EXPECT_TRUE(Has(ControlLine(web, "EmailBtn"), "\"visible\": false"));
  EXPECT_TRUE(Has(ControlLine(web, "InfoLabel2"), "going, \\nthe latest news"))
      << ControlLine(web, "InfoLabel2");

  // Pressed on one button and released after the pointer went to another: no click.
  const std::string released = HostDump("released.json");
  EXPECT_TRUE(Has(ControlLine(released, "Configure"), "\"hover\": false, \"pressed\": false"));
  EXPECT_TRUE(Has(ControlLine(released, "SelvColorPicker"), "\"hover\": false"));
  EXPECT_TRUE(Has(ControlLine(released, "plFonts"), "\"visible\": false"));

  const std::string palette = HostDump("palette.json");
  EXPECT_TRUE(Has(ControlLine(palette, "plColours"), "\"visible\": true"));
  EXPECT_TRUE(Has(ControlLine(palette, "HomePageBtn"), "\"visible\": true")) << "under the panel, not hidden";
  EXPECT_TRUE(Has(ControlLine(palette, "TrackBar1"), "\"position\": 64"));
  EXPECT_TRUE(Has(ControlLine(palette, "SpinEdit1"), "\"text\": \"0\""));
}

// Key colour 3 becomes pure red; the spin edits step and limit their values. "OK" (Enter while
// it has the focus) puts the edited colours into the window's picture, Esc does not.
TEST_F(DialogRun, PaletteEditsReachTheWindowWithOkButNotWithEsc) {
  // No palette rebuild is asked for by the slider, which would load the preset again.
  SetOption("TextColorIndex", "1");
  struct Case {
    const char* name;
    const char* close;
  };
  const Case cases[] = {{"ok", "2 dlg key 13\n"}, {"esc", "2 dlg key 27\n"}};
  std::vector<e2e::Picture> windows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScript(std::string("2 menu mAbout\n"
                            "2 dlg click SelvColorPicker\n"
                            "2 dlg text SpinEdit1 255\n"
                            "2 dlg click stColor3\n"
                            "2 dlg spin SpinEdit2 up\n"
                            "2 dlg spin SpinEdit2 up\n"
                            "2 dlg spin SpinEdit2 down\n"
                            "2 dlg text SpinEdit3 300\n"
                            "2 dlg dump typed.json\n"
                            "2 dlg focus Button1\n"
                            "2 dlg dump edited.json\n") +
                c.close);
    const e2e::ProcessResult render = Render(8);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const HostRun run = Host(8, {"--capture-frame", "6", "--capture-file", e2e::WinPath(Path("window.bmp"))});
    ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
    ExpectSameDumps({"typed.json", "edited.json"});

    // 300 keeps its low 8 bits until the edit loses the focus; then it is 255.
    const std::string typed = HostDump("typed.json");
    EXPECT_TRUE(Has(ControlLine(typed, "SpinEdit3"), "\"text\": \"300\""));
    EXPECT_TRUE(Has(ControlLine(typed, "StaticText2"), "\"colour\": \"#ff082c\""));
    const std::string edited = HostDump("edited.json");
    EXPECT_TRUE(Has(ControlLine(edited, "SpinEdit2"), "\"text\": \"8\""));
    EXPECT_TRUE(Has(ControlLine(edited, "SpinEdit3"), "\"text\": \"255\""));
    EXPECT_TRUE(Has(ControlLine(edited, "StaticText2"), "\"colour\": \"#ff08ff\""));
    EXPECT_TRUE(Has(ControlLine(edited, "stColor3"), "\"colour\": \"#ff0000\""));

    e2e::Picture window, frame;
    std::string error;
    ASSERT_TRUE(e2e::ReadBmp24(Path("window.bmp"), window, error)) << error;
    ASSERT_TRUE(e2e::ReadPngAsRgb(RendererDir() / "frames" / "frame-00005.png", frame, error))
        << error;
    EXPECT_EQ(DifferingPixels(window, frame), 0);
    windows.push_back(window);
  }
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_GT(DifferingPixels(windows[0], windows[1]), 0) << "the edited colours do not show after OK";
}

// With the default settings the first showing's edit stays in the window after "OK", since the
// dialog's own set-up of the slider asks for no rebuild from the preset; Esc after the next
// preset puts the preset number back, so the file written at the end holds the one the window
// shows. The DLL's window and settings agree with the renderer's.
TEST_F(DialogRun, TheFirstEditStaysAndEscPutsThePresetBack) {
  struct Case {
    const char* name;
    const char* script;
    bool red;            // key colour 0, the flat background, shows red
    const char* preset;  // the preset number written at the end of the run
  };
  const Case cases[] = {
      {"ok",
       "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg text SpinEdit1 255\n2 dlg click stColor0\n"
       "2 dlg click Button1\n",
       true, "Selvarinth=9"},
      {"esc", "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg click RightPalBtn\n2 dlg key 27\n", false,
       "Selvarinth=9"},
      {"ok after the next preset",
       "2 menu mAbout\n2 dlg click SelvColorPicker\n2 dlg click RightPalBtn\n"
       "2 dlg click Button1\n",
       false, "Selvarinth=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(PluginFolder() / "plugin.ini");
    SetOption("Snapper", "0");
    WriteScript(c.script);
    const e2e::ProcessResult render = Render(8);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const std::string rendererIni = ReadFile(Path("renderer-settings") / "plugin.ini");
    const HostRun run = Host(8, {"--capture-frame", "6", "--capture-file", e2e::WinPath(Path("window.bmp"))});
    ASSERT_EQ(run.process.exitCode, 0) << Describe(run);

    e2e::Picture window, frame;
    std::string error;
    ASSERT_TRUE(e2e::ReadBmp24(Path("window.bmp"), window, error)) << error;
    ASSERT_TRUE(e2e::ReadPngAsRgb(RendererDir() / "frames" / "frame-00005.png", frame, error)) << error;
    EXPECT_EQ(DifferingPixels(window, frame), 0);
    // Scheme 9 has red at the top of its ramp too, but only the background covers a quarter of
    // the picture.
    const long red = std::count(window.pixels.begin(), window.pixels.end(), e2e::Rgb{255, 0, 0});
    EXPECT_EQ(red > 275 * 116 / 4, c.red) << red << " red pixels";
    EXPECT_TRUE(Has(ReadIni(), std::string(c.preset) + "\r\n")) << ReadIni();
    EXPECT_TRUE(Has(rendererIni, c.preset)) << rendererIni;
  }
}

// Keys go to the form first: arrows step the focused list's current item and the focused spin
// edit's value, the slider's keys step the slider, Enter on a spin edit closes the dialog, Tab
// moves the focus (from the slider round to "OK") and Space on "OK" closes it. The system's font list differs between
// Wine and fontconfig, so that one control is left out of the comparison.
TEST_F(DialogRun, KeysActAsTheFormDecides) {
  {
    std::ofstream ini(PluginFolder() / "plugin.ini", std::ios::app);
    ini << "[SelvarinthFonts]\r\nFontCount=3\r\nFont0=Verdana\r\nFont1=Arial\r\nFont2=Courier New\r\n";
  }
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click Configure\n"
      "2 dlg select SelvFonts 0\n"
      "2 dlg key 40\n"
      "2 dlg key 40\n"
      "2 dlg key 40\n"
      "2 dlg key 38\n"
      "2 dlg dump list.json\n"
      "2 dlg click SelvColorPicker\n"
      "2 dlg focus SpinEdit2\n"
      "2 dlg key 38\n"
      "2 dlg key 38\n"
      "2 dlg key 40\n"
      "2 dlg scroll TrackBar1 200\n"
      "2 dlg focus TrackBar1\n"
      "2 dlg key 33\n"
      "2 dlg key 37\n"
      "2 dlg dump keys.json\n"
      "2 dlg focus SpinEdit1\n"
      "2 dlg key 13\n"
      "3 menu mAbout\n"
      "3 dlg click SelvColorPicker\n"
      "3 dlg focus TrackBar1\n"
      "3 dlg key 9\n"
      "3 dlg key 32\n");
  const e2e::ProcessResult render = Render(4);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const HostRun run = Host(4);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  for (const char* name : {"list.json", "keys.json"}) {
    std::string host = HostDump(name), renderer = ReadFile(RendererDir() / name);
    const std::string hostFonts = ControlLine(host, "SystemFonts"),
                      rendererFonts = ControlLine(renderer, "SystemFonts");
    ASSERT_TRUE(Has(host, hostFonts) && Has(renderer, rendererFonts));
    host.erase(host.find(hostFonts), hostFonts.size());
    renderer.erase(renderer.find(rendererFonts), rendererFonts.size());
    EXPECT_EQ(host, renderer) << name;
  }
  const std::string list = HostDump("list.json");
  EXPECT_TRUE(Has(ControlLine(list, "SelvFonts"),
                  "\"items\": [\"Arial\", \"Courier New\", \"Verdana\"], "
                  "\"selected\": [1], \"itemIndex\": 1"))
      << ControlLine(list, "SelvFonts");
  EXPECT_TRUE(Has(ControlLine(list, "PreviewLabel"), "\"face\": \"Courier New\""));
  const std::string keys = HostDump("keys.json");
  EXPECT_TRUE(Has(ControlLine(keys, "SpinEdit2"), "\"text\": \"8\""));
  EXPECT_TRUE(Has(ControlLine(keys, "StaticText2"), "\"colour\": \"#000800\""));
  // 200 is held at 128, then a page and an arrow to the left.
  EXPECT_TRUE(Has(ControlLine(keys, "TrackBar1"), "\"position\": 104"));
  // Enter on the spin edit closed the dialog as Esc does, cancelling the slider's move.
  EXPECT_TRUE(Has(ReadIni(), "TextColorIndex=64")) << ReadIni();
}

// The strip's about button opens the dialog as the menu does.
TEST_F(DialogRun, StripAboutButtonOpensTheDialog) {
  WriteScript(
      "0 move 100 60\n"
      "3 move 9 8\n"
      "12 down 9 8\n"
      "12 up 9 8\n"
      "12 dlg dump strip.json\n"
      "12 dlg key 27\n");
  const e2e::ProcessResult render = Render(16);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const HostRun run = Host(16, {"--strict"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ASSERT_EQ(Only(run.host, {"dialog-found"}).size(), 1u) << Describe(run);
  EXPECT_EQ(Only(run.host, {"dialog-found"})[0]["line"], "4");
  const std::vector<EventLine> end = Only(run.host, {"frames"});
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]["count"], "16");
  ExpectSameDumps({"strip.json"});
  EXPECT_TRUE(Has(ControlLine(HostDump("strip.json"), "EmailBtn"), "\"visible\": true"));
}

// While the dialog is the active window the display window's timer draws nothing, though the
// host renders no frame meanwhile and every frame moves the title banner.
TEST_F(DialogRun, TimerIsOffWhileTheDialogIsActive) {
  WriteScript(
      "3 menu mAbout\n"
      "3 dlg dump first.json\n"
      "3 dlg dump second.json\n"
      "3 dlg key 27\n");
  const HostRun run =
      Host(6, {"--caption", "1. Selvarinth - A Title Long Enough To Scroll Through The Banner - Winamp",
               "--dialog-pause", "700", "--dialog-capture", "--capture-frame", "1,2", "--capture-file",
               e2e::WinPath(Path("frame-%d.bmp"))});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  e2e::Picture one, two, first, second;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(Path("frame-1.bmp"), one, error)) << error;
  ASSERT_TRUE(e2e::ReadBmp24(Path("frame-2.bmp"), two, error)) << error;
  ASSERT_GT(DifferingPixels(one, two), 0) << "frames do not change the picture";
  ASSERT_TRUE(e2e::ReadBmp24(HostDir() / "first.json.owner.bmp", first, error)) << error;
  ASSERT_TRUE(e2e::ReadBmp24(HostDir() / "second.json.owner.bmp", second, error)) << error;
  EXPECT_EQ(DifferingPixels(first, second), 0) << "the timer drew frames while the dialog was active";
}

// The swatches, the mixed-colour box and the preview paint what the dump reports.
TEST_F(DialogRun, RealControlsPaintTheDumpedColours) {
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click SelvColorPicker\n"
      "2 dlg text SpinEdit1 40\n"
      "2 dlg text SpinEdit2 200\n"
      "2 dlg text SpinEdit3 90\n"
      "2 dlg click stColor5\n"
      "2 dlg click LeftPalBtn\n"
      "2 dlg click stColor1\n"
      "2 dlg dump colours.json\n"
      "2 dlg close\n");
  const HostRun run = Host(4, {"--dialog-capture"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::string dump = HostDump("colours.json");
  e2e::Picture shot, preview;
  std::string error;
  ASSERT_TRUE(e2e::ReadBmp24(HostDir() / "colours.json.bmp", shot, error)) << error;
  ASSERT_TRUE(e2e::ReadPngAsRgb(HostDir() / "colours.json.png", preview, error)) << error;
  // The client area within the whole window: the frame is as wide on the left, right and
  // bottom, and the caption lies above.
  const int border = (shot.width - 392) / 2;
  const int top = shot.height - 263 - border;
  ASSERT_GT(border, 0);
  ASSERT_GT(top, border);
  auto at = [&](int x, int y) { return e2e::ToString(shot.At(border + x, top + y)); };
  // The "#rrggbb" of a control's line, as the picture's colours are shown.
  auto dumped = [](const std::string& line) {
    const size_t hash = line.find("\"colour\": \"#");
    const unsigned long v =
        hash == std::string::npos ? 0 : std::stoul(line.substr(hash + 12, 6), nullptr, 16);
    return e2e::ToString(
        e2e::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  };
  const int swatchLefts[9] = {16, 57, 84, 111, 138, 165, 192, 219, 246};
  for (int k = 0; k < 9; ++k) {
    const std::string line = ControlLine(dump, "stColor" + std::to_string(k));
    // Panel at (16, 96), swatches at top 48, 25 x 25: the middle of each.
    EXPECT_EQ(at(16 + swatchLefts[k] + 12, 96 + 48 + 12), dumped(line)) << line;
  }
  EXPECT_TRUE(Has(ControlLine(dump, "stColor1"), "#28c85a")) << ControlLine(dump, "stColor1");
  EXPECT_EQ(at(16 + 304 + 20, 96 + 83 + 19), dumped(ControlLine(dump, "StaticText2")));
  // The preview box at (16, 80) of the panel shows the preview's left 256 columns; the ">" button
  // made after it, at 271, covers its last one.
  int differ = 0;
  std::string first;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 255; ++x)
      if (!(shot.At(border + 32 + x, top + 176 + y) == preview.At(x, y)) && differ++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": " +
                e2e::ToString(shot.At(border + 32 + x, top + 176 + y)) + " for " +
                e2e::ToString(preview.At(x, y));
  EXPECT_EQ(differ, 0) << "first at " << first;
}

TEST_F(DialogRun, LinksGoToTheSystemShell) {
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click EmailBtn\n"
      "2 dlg click Web\n"
      "2 dlg click HomePageBtn\n"
      "2 dlg click MirrorBtn right\n"
      "2 dlg click MirrorBtn\n"
      "2 dlg dump shell.json\n"
      "2 dlg key 13\n");
  // Wine's browser helper runs the first opener of its lists that it finds: for mailto:
  // "/usr/bin/open" comes before xdg-email, and on a desktop with xdg-utils that file is
  // xdg-open, which hands the address to the desktop's mail program. The prefix names the
  // stand-ins alone, so what else this machine has installed does not matter here.
  for (const auto& [list, opener] : {std::pair{"Browsers", "xdg-open"}, std::pair{"Mailers", "xdg-email"}}) {
    const e2e::ProcessResult set = e2e::RunProcess(
        {"wine", "reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", list, "/d", opener, "/f"}, {},
        Path(""), std::chrono::seconds(60));
    ASSERT_EQ(set.exitCode, 0) << set.err;
  }
  const e2e::ProcessResult render = Render(4);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const HostRun run = Host(4);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  ExpectSameDumps({"shell.json"});
  EXPECT_TRUE(Has(HostDump("shell.json"),
                  "\"shell\": [\"mailto:selvarinth@example.org\", \"http://selvarinth.example.org/\", "
                  "\"http://mirror.selvarinth.example.org/\"]"))
      << HostDump("shell.json");
  // Wine's browser helper hands them to the desktop's openers, a moment later.
  std::string opened;
  for (int i = 0; i < 50 && std::count(opened.begin(), opened.end(), '\n') < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    opened = ReadFile(Path("shell.log"));
  }
  EXPECT_TRUE(Has(opened, "xdg-email mailto:selvarinth@example.org\n")) << opened;
  EXPECT_TRUE(Has(opened, "xdg-open http://selvarinth.example.org/\n")) << opened;
  EXPECT_TRUE(Has(opened, "xdg-open http://mirror.selvarinth.example.org/\n")) << opened;
}

// The font page of the DLL on its own (the system's fonts differ between Wine and fontconfig).
// Saving sorts the saved list, and the submenu follows it: the list that Quit writes back from
// the submenu is the sorted one.
TEST_F(DialogRun, FontPageAddsInSortedOrderSavesAndTheFontMenuFollows) {
  {
    std::ofstream ini(PluginFolder() / "plugin.ini", std::ios::app);
    ini << "[SelvarinthFonts]\r\nFontCount=2\r\nFont0=Verdana\r\nFont1=Arial\r\n";
  }
  SetOption("Font", "0");
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click Configure\n"
      "2 dlg dump opened.json\n"
      "2 dlg select SystemFonts 3 1 2\n"
      "2 dlg click AddFontBtn\n"
      "2 dlg dump added.json\n"
      "2 dlg dblclick SystemFonts 0\n"
      "2 dlg click SaveFontsBtn\n"
      "2 dlg dump saved.json\n"
      "2 dlg key 27\n");
  const HostRun run = Host(4, {"--strict"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);

  auto sorted = [](std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return selv::ListOrderBefore(a, b); });
    return names;
  };
  const std::string opened = HostDump("opened.json");
  const std::vector<std::string> system = Strings(ControlLine(opened, "SystemFonts"), "items");
  ASSERT_GE(system.size(), 4u) << ControlLine(opened, "SystemFonts");
  EXPECT_EQ(system, sorted(system));
  EXPECT_NE(std::find(system.begin(), system.end(), "Default"), system.end());
  EXPECT_EQ(Strings(ControlLine(opened, "SelvFonts"), "items"),
            (std::vector<std::string>{"Arial", "Verdana"}));
  EXPECT_TRUE(Has(ControlLine(opened, "PreviewLabel"), "\"visible\": true, \"caption\": \"ABC abc 123\""));

  const std::string added = HostDump("added.json");
  EXPECT_TRUE(Has(ControlLine(added, "SystemFonts"), "\"selected\": [1, 2, 3], \"itemIndex\": 3"))
      << ControlLine(added, "SystemFonts");
  EXPECT_TRUE(Has(ControlLine(added, "PreviewLabel"), "\"face\": \"" + system[3] + "\""));
  EXPECT_EQ(Strings(ControlLine(added, "SelvFonts"), "items"),
            sorted({"Arial", "Verdana", system[1], system[2], system[3]}));

  const std::string saved = HostDump("saved.json");
  const std::vector<std::string> list =
      sorted({"Arial", "Verdana", system[0], system[1], system[2], system[3]});
  EXPECT_EQ(Strings(ControlLine(saved, "SelvFonts"), "items"), list);
  EXPECT_TRUE(Has(ControlLine(saved, "PreviewLabel"), "\"face\": \"" + system[0] + "\""));

  const std::string ini = ReadIni();
  const std::string section = ini.substr(std::min(ini.find("[SelvarinthFonts]"), ini.size()));
  EXPECT_TRUE(Has(section, "FontCount=" + std::to_string(list.size()) + "\r\n")) << ini;
  for (size_t k = 0; k < list.size(); ++k)
    EXPECT_TRUE(Has(section, "Font" + std::to_string(k) + "=" + list[k] + "\r\n")) << ini;
  // The banner keeps its face, Verdana, under its number in the sorted list; Esc keeps what
  // "Save Fonts" saved.
  const auto verdana = std::find(list.begin(), list.end(), "Verdana") - list.begin();
  EXPECT_TRUE(Has(ini, "\r\nFont=" + std::to_string(verdana) + "\r\n")) << ini;
}

// Every font deleted and the list saved: it stays empty at the end of the run, in the DLL as in
// the renderer, instead of the font submenu writing the old list back.
TEST_F(DialogRun, AnEmptiedFontListSavedStaysEmpty) {
  {
    std::ofstream ini(PluginFolder() / "plugin.ini", std::ios::app);
    ini << "[SelvarinthFonts]\r\nFontCount=2\r\nFont0=Verdana\r\nFont1=Arial\r\n";
  }
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click Configure\n"
      "2 dlg select SelvFonts 0 1\n"
      "2 dlg click DeleteFontBtn\n"
      "2 dlg click SaveFontsBtn\n"
      "2 dlg key 27\n");
  const e2e::ProcessResult render = Render(4);
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const std::string rendererIni = ReadFile(Path("renderer-settings") / "plugin.ini");
  const HostRun run = Host(4, {"--strict"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_TRUE(Has(ReadIni(), "FontCount=0\r\n")) << ReadIni();
  EXPECT_TRUE(Has(rendererIni, "FontCount=0")) << rendererIni;
}

TEST_F(DialogRun, OpenedAndClosedTwiceLeavesNothingAfterUnload) {
  WriteScript(
      "2 menu mAbout\n"
      "2 dlg click SelvColorPicker\n"
      "2 dlg close\n"
      "5 menu mAbout\n"
      "5 dlg click Configure\n"
      "5 dlg click Button1\n");
  const HostRun run = Host(8, {"--strict"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  EXPECT_EQ(Only(run.host, {"dialog-found"}).size(), 2u);
  EXPECT_EQ(Only(run.host, {"leftover-window", "leftover-class", "leftover-timer"}).size(), 0u)
      << Describe(run);
}

TEST_F(DialogRun, RenderThreadRunWithTheDialogEnds) {
  WriteScript(
      "5 menu mAbout\n"
      "5 dlg click Web\n"
      "5 dlg dump web.json\n"
      "5 dlg close\n");
  const HostRun run = Host(20, {"--render-thread", "--strict"});
  ASSERT_FALSE(run.process.timedOut) << Describe(run);
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::vector<EventLine> end = Only(run.host, {"frames"});
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]["count"], "20");
  EXPECT_TRUE(Has(ControlLine(HostDump("web.json"), "HomePageBtn"), "\"visible\": true"));
}

// An unscripted dialog is closed by --auto-close-dialogs; a scripted one is left to its script,
// however long it takes.
TEST_F(DialogRun, AutoCloseClosesOnlyTheUnscriptedDialog) {
  WriteScript(
      "2 menu mAbout\n"
      "4 menu mAbout\n"
      "4 dlg dump slow.json\n"
      "4 dlg key 27\n");
  const HostRun run = Host(6, {"--auto-close-dialogs", "--dialog-pause", "500"});
  ASSERT_EQ(run.process.exitCode, 0) << Describe(run);
  const std::vector<EventLine> closed = Only(run.host, {"dialog-closed"});
  ASSERT_EQ(closed.size(), 1u) << Describe(run);
  EXPECT_EQ(closed[0]["caption"], "About Selvarinth");
  EXPECT_TRUE(std::filesystem::exists(HostDir() / "slow.json"));
  EXPECT_EQ(Only(run.host, {"dialog-event"}).size(), 2u) << Describe(run);
}

// A script that goes wrong in the dialog ends the run with one message that names the line;
// the dialog is closed so the run goes on. The renderer names the same line.
TEST_F(DialogRun, ScriptErrorsNameTheLine) {
  struct Case {
    const char* name;
    const char* script;
    const char* line;     // "line N" in the message
    const char* message;  // a part of vishost's message
  };
  const Case cases[] = {
      {"left open", "3 menu mAbout\n3 dlg dump a.json\n", "line 2", "the dialog is still open"},
      {"hidden control", "3 menu mAbout\n3 dlg click HomePageBtn\n3 dlg close\n", "line 2",
       "HomePageBtn is hidden"},
      {"no such control", "3 menu mAbout\n3 dlg click NoSuchButton\n", "line 2", "no control NoSuchButton"},
      {"verb the control does not take", "3 menu mAbout\n3 dlg text Button1 5\n", "line 2",
       "Button1 is a button; dlg text takes a spin edit"},
      {"item past the end", "3 menu mAbout\n3 dlg click Configure\n3 dlg select SelvFonts 4\n", "line 3",
       "item 4 is past the end of SelvFonts (0 items)"},
      {"no dialog opened", "3 menu mBFlat\n3 dlg close\n", "line 2",
       "the line before it (line 1) opened no dialog"},
      {"opened without dlg lines", "3 menu mAbout\n", "line 1", "no dlg line of its frame closes it"},
      {"after the dialog closed", "3 menu mAbout\n3 dlg key 27\n3 dlg dump a.json\n", "line 3",
       "comes after the dialog closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScript(c.script);
    const HostRun run = Host(6);
    ASSERT_FALSE(run.process.timedOut) << Describe(run);
    EXPECT_EQ(run.process.exitCode, 5) << Describe(run);
    EXPECT_TRUE(Has(run.process.err, c.line)) << run.process.err;
    EXPECT_TRUE(Has(run.process.err, c.message)) << run.process.err;
    // The run goes on to its end.
    const std::vector<EventLine> end = Only(run.host, {"frames"});
    ASSERT_EQ(end.size(), 1u) << Describe(run);
    EXPECT_EQ(end[0]["count"], "6");
    const e2e::ProcessResult render = Render(6);
    EXPECT_NE(render.exitCode, 0) << render.err;
    EXPECT_TRUE(Has(render.err, c.line)) << render.err;
  }
}

// The about page's links stay visible under the page that opens over them, out of the pointer's
// reach: both tools refuse a line that would put the pointer onto one, with the same message.
TEST_F(DialogRun, ControlsUnderAShowingPanelAreRefusedAlike) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"3 menu mAbout\n3 dlg click Email\n3 dlg click SelvColorPicker\n3 dlg click EmailBtn\n3 dlg close\n",
       "the event on line 4 (frame 3): EmailBtn is covered by plColours: the pointer cannot reach it"},
      {"3 menu mAbout\n3 dlg click Web\n3 dlg click Configure\n3 dlg enter HomePageBtn\n3 dlg close\n",
       "the event on line 4 (frame 3): HomePageBtn is covered by plFonts: the pointer cannot reach it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WriteScript(c.script);
    const HostRun run = Host(6);
    ASSERT_FALSE(run.process.timedOut) << Describe(run);
    EXPECT_EQ(run.process.exitCode, 5) << Describe(run);
    EXPECT_TRUE(Has(run.process.err, c.message)) << run.process.err;
    const e2e::ProcessResult render = Render(6);
    EXPECT_EQ(render.exitCode, 1) << render.err;
    EXPECT_TRUE(Has(render.err, c.message)) << render.err;
  }
}

}  // namespace
