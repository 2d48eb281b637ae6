// Scripted input into the configuration dialog: the `dlg` lines as the
// events file holds them, and as the renderer plays them into the dialog
// that the line before them opens.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempDir.h"
#include "backends/posix/IniFile.h"
#include "eventscript/EventScript.h"

namespace {

using selv::eventscript::DialogVerb;
using selv::eventscript::InputEvent;
using selv::eventscript::InputKind;
using selv::testing::Slurp;

// The one dlg line of a script that opens the dialog first.
selv::eventscript::DialogAction ParseDialogLine(const std::string& line) {
  std::vector<InputEvent> events;
  const std::string error = selv::eventscript::ParseEventScript("0 menu mAbout\n" + line + "\n", events);
  EXPECT_EQ(error, "") << line;
  if (events.size() != 2) return {};
  EXPECT_EQ(events[1].kind, InputKind::kDialog);
  EXPECT_EQ(events[1].line, 2);
  return events[1].dialog;
}

TEST(DialogScript, GoodLinesGiveTheVerbAndItsArguments) {
  struct Case {
    const char* line;
    DialogVerb verb;
    const char* name;
    bool right;
    bool up;
    const char* text;
    std::vector<int> items;
    int value;
  };
  const Case cases[] = {
      {"0 dlg click Email", DialogVerb::kClick, "Email", false, false, "", {}, 0},
      {"0 dlg click Email left", DialogVerb::kClick, "Email", false, false, "", {}, 0},
      {"0 dlg click Email right", DialogVerb::kClick, "Email", true, false, "", {}, 0},
      {"0 dlg down StepsBtn", DialogVerb::kDown, "StepsBtn", false, false, "", {}, 0},
      {"0 dlg up StepsBtn right", DialogVerb::kUp, "StepsBtn", true, false, "", {}, 0},
      {"0 dlg enter Web", DialogVerb::kEnter, "Web", false, false, "", {}, 0},
      {"0 dlg leave Web", DialogVerb::kLeave, "Web", false, false, "", {}, 0},
      {"0 dlg text SpinEdit1 300", DialogVerb::kText, "SpinEdit1", false, false, "300", {}, 0},
      {"0 dlg text SpinEdit1 1 2", DialogVerb::kText, "SpinEdit1", false, false, "1 2", {}, 0},
      {"0 dlg text SpinEdit1", DialogVerb::kText, "SpinEdit1", false, false, "", {}, 0},
      {"0 dlg blur SpinEdit2", DialogVerb::kBlur, "SpinEdit2", false, false, "", {}, 0},
      {"0 dlg spin SpinEdit3 up", DialogVerb::kSpin, "SpinEdit3", false, true, "", {}, 0},
      {"0 dlg spin SpinEdit3 down", DialogVerb::kSpin, "SpinEdit3", false, false, "", {}, 0},
      {"0 dlg select SystemFonts 3 0 2", DialogVerb::kSelect, "SystemFonts", false, false, "", {3, 0, 2}, 0},
      {"0 dlg dblclick SystemFonts 4", DialogVerb::kDblClick, "SystemFonts", false, false, "", {4}, 0},
      {"0 dlg scroll TrackBar1 -5", DialogVerb::kScroll, "TrackBar1", false, false, "", {}, -5},
      {"0 dlg focus Button1", DialogVerb::kFocus, "Button1", false, false, "", {}, 0},
      {"0 dlg key 13", DialogVerb::kKey, "", false, false, "", {}, 13},
      {"0 dlg close", DialogVerb::kClose, "", false, false, "", {}, 0},
      {"0 dlg dump out/state one.json  ", DialogVerb::kDump, "", false, false, "out/state one.json", {}, 0},
  };
  for (const Case& c : cases) {
    const selv::eventscript::DialogAction a = ParseDialogLine(c.line);
    EXPECT_EQ(a.verb, c.verb) << c.line;
    EXPECT_STREQ(selv::eventscript::DialogVerbName(a.verb), selv::eventscript::DialogVerbName(c.verb))
        << c.line;
    EXPECT_EQ(a.name, c.name) << c.line;
    EXPECT_EQ(a.right, c.right) << c.line;
    EXPECT_EQ(a.up, c.up) << c.line;
    EXPECT_EQ(a.text, c.text) << c.line;
    EXPECT_EQ(a.items, c.items) << c.line;
    EXPECT_EQ(a.value, c.value) << c.line;
  }
}

TEST(DialogScript, BadLinesNameTheLineAndTheProblem) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"0 dlg click Email\n", "line 1 \"0 dlg click Email\": a dlg line must follow, in the same frame"},
      {"0 menu mAbout\n1 dlg close\n", "line 2 \"1 dlg close\": a dlg line must follow, in the same frame"},
      {"0 menu mAbout\n0 dlg\n", "line 2 \"0 dlg\": dlg takes a verb"},
      {"0 menu mAbout\n0 dlg wave Email\n", "unknown dialog verb \"wave\""},
      {"0 menu mAbout\n0 dlg click\n", "dlg click takes NAME [left|right]"},
      {"0 menu mAbout\n0 dlg click Email middle\n", "\"middle\" is not left or right"},
      {"0 menu mAbout\n0 dlg enter\n", "dlg enter takes NAME"},
      {"0 menu mAbout\n0 dlg spin SpinEdit1 sideways\n", "\"sideways\" is not up or down"},
      {"0 menu mAbout\n0 dlg select SystemFonts\n", "dlg select takes NAME I [J ...]"},
      {"0 menu mAbout\n0 dlg select SystemFonts -1\n", "\"-1\" is not an item number"},
      {"0 menu mAbout\n0 dlg dblclick SystemFonts 1 2\n", "dlg dblclick takes NAME I"},
      {"0 menu mAbout\n0 dlg scroll TrackBar1 far\n", "\"far\" is not a position"},
      {"0 menu mAbout\n0 dlg key 0\n", "\"0\" is not a virtual-key code from 1 to 254"},
      {"0 menu mAbout\n0 dlg close now\n", "dlg close takes no arguments"},
      {"0 menu mAbout\n0 dlg dump\n", "dlg dump takes PATH"},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events;
    const std::string error = selv::eventscript::ParseEventScript(c.script, events);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << "got: " << error;
    EXPECT_TRUE(events.empty());
  }
}

TEST(DialogScript, TheDialogLinesOfAnOpeningAreTheDlgLinesThatFollowItInItsFrame) {
  std::vector<InputEvent> events;
  ASSERT_EQ(selv::eventscript::ParseEventScript("0 move 1 1\n"
                                                "2 menu mAbout\n2 dlg click Web\n2 dlg key 27\n"
                                                "2 key 71\n"
                                                "3 menu mAbout\n3 dlg close\n",
                                                events),
            "");
  ASSERT_EQ(events.size(), 7u);
  const size_t expected[] = {0, 2, 0, 0, 0, 1, 0};
  for (size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(selv::eventscript::DialogLinesAfter(events, i), expected[i]) << i;
}

// --- The renderer plays them ------------------------------------------------

// The colour table of an 8-bit palette PNG.
std::vector<png_color> PaletteOf(const std::filesystem::path& file) {
  std::vector<png_color> palette;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return palette;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) palette.assign(colours, colours + count);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return palette;
}

class RenderDialog : public ::testing::Test {
 protected:
  RenderDialog() {
    std::ofstream out(P("in.spectrum"), std::ios::binary);
    for (int k = 0; k < 8; ++k)
      for (int i = 0; i < 1152; ++i) out.put(static_cast<char>((i * 5 + k * 11) % 180));
  }
  std::filesystem::path P(const std::string& name) const { return dir.path / name; }
  // Runs the renderer on the script from the test's folder (dumps are
  // relative to it), with settings of its own; returns the exit code.
  int Run(const std::string& script, const std::string& settings = "cfg", const std::string& out = "out") {
    std::ofstream(P("events.txt")) << script;
    const std::string command = "cd '" + dir.path.string() + "' && " + SELV_RENDER_BIN +
                                " --spectrum in.spectrum --frames 8 --events events.txt --plugin-dir " +
                                settings + " --out " + out + " 2>stderr.txt >/dev/null";
    const int status = std::system(command.c_str());
    stderrText = Slurp(P("stderr.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir dir;
  std::string stderrText;
};

TEST_F(RenderDialog, ScriptsThatCannotBePlayedEndTheRunWithOneMessageNamingTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"1 menu mAbout\n1 dlg click Web\n", "still open after the event on line 2 (frame 1)"},
      {"1 menu mAbout\n", "line 1 (frame 1) opened the dialog, and no dlg line of its frame closes it"},
      {"1 key 71\n1 dlg close\n", "line 2 (frame 1): the line before it (line 1) opened no dialog"},
      {"1 menu mAbout\n1 dlg click Nothing\n1 dlg close\n", "line 2 (frame 1): no control Nothing"},
      // The script's control characters show escaped: the message stays on its line.
      {"1 menu mAbout\n1 dlg click No\rthing\x1b\n1 dlg close\n",
       "line 2 (frame 1): no control No\\x0dthing\\x1b in the dialog\n"},
      {"1 menu mAbout\n1 dlg click HomePageBtn\n1 dlg close\n", "line 2 (frame 1): HomePageBtn is hidden"},
      {"1 menu mAbout\n1 dlg text SpinEdit1 5\n1 dlg close\n", "SpinEdit1 is hidden"},
      {"1 menu mAbout\n1 dlg close\n1 dlg click Web\n", "line 3 (frame 1) comes after the dialog closed"},
      {"1 menu mAbout\n1 dlg text Web 5\n1 dlg close\n", "Web is a glowbutton; dlg text takes a spin edit"},
      {"1 menu mAbout\n1 dlg focus Web\n1 dlg close\n", "Web cannot take the focus"},
      {"1 menu mAbout\n1 dlg click Configure\n1 dlg select SelvFonts 0\n1 dlg close\n",
       "item 0 is past the end of SelvFonts (0 items)"},
      // The about page's link stays visible under the page that opens over it.
      {"1 menu mAbout\n1 dlg click Email\n1 dlg click SelvColorPicker\n1 dlg click EmailBtn\n1 dlg close\n",
       "line 4 (frame 1): EmailBtn is covered by plColours: the pointer cannot reach it\n"},
      {"1 menu mAbout\n1 dlg click Email\n1 dlg click Configure\n1 dlg enter EmailBtn\n1 dlg close\n",
       "line 4 (frame 1): EmailBtn is covered by plFonts: the pointer cannot reach it\n"},
      {"1 menu mAbout\n1 dlg click Web\n1 dlg click SelvColorPicker\n1 dlg down MirrorBtn\n1 dlg close\n",
       "line 4 (frame 1): MirrorBtn is covered by plColours: the pointer cannot reach it\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.script), 0) << c.script;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.script << "\n" << stderrText;
  }
}

// A swatch edited on the palette page and "OK": the next frame shows key
// colour 3 as pure red at its place in the bright ramp (128 + 16 x 3), with
// the dim ramp's copy at 0.4 (Divisor 0). Esc instead leaves every colour
// as a run without the dialog has it. The banner's text colour is 1, where
// the slider stands before the first showing, except in "cfg-slider",
// where the default 64 makes the opening move the slider: that set-up is no
// move of the user's and keeps the edit as well.
TEST_F(RenderDialog, OkShowsTheEditedColoursInTheWindowAndEscLeavesThemAsTheyWere) {
  for (const char* settings : {"cfg-plain", "cfg-ok", "cfg-esc", "cfg-slider"}) {
    std::filesystem::create_directories(P(settings));
    selv::posix::WriteIniString(P(settings) / "plugin.ini", "Selvarinth", "TextColorIndex",
                                std::string(settings) == "cfg-slider" ? "64" : "1");
  }
  ASSERT_EQ(Run("", "cfg-plain", "plain"), 0) << stderrText;
  const std::string edit =
      "3 menu mAbout\n3 dlg click SelvColorPicker\n3 dlg text SpinEdit1 255\n3 dlg text SpinEdit2 0\n"
      "3 dlg text SpinEdit3 0\n3 dlg click stColor3\n";
  // The spin edit typed into has the focus, where Enter would close like
  // Esc: "OK" takes the focus first.
  ASSERT_EQ(Run(edit + "3 dlg focus Button1\n3 dlg key 13\n", "cfg-ok", "ok"), 0) << stderrText;
  ASSERT_EQ(Run(edit + "3 dlg key 27\n", "cfg-esc", "esc"), 0) << stderrText;
  ASSERT_EQ(Run(edit + "3 dlg click Button1\n", "cfg-slider", "slider"), 0) << stderrText;
  // With the text colour 64 the first showing moves the slider from 1: the
  // frame after "OK" shows the edit all the same.
  const std::vector<png_color> slider = PaletteOf(P("slider") / "frame-00003.png");
  ASSERT_EQ(slider.size(), 256u);
  EXPECT_EQ(slider[176].red, 255);
  EXPECT_EQ(slider[176].green, 0);
  EXPECT_EQ(slider[176].blue, 0);

  // Frame 3 is drawn after the dialog closed.
  const std::vector<png_color> plain = PaletteOf(P("plain") / "frame-00003.png");
  const std::vector<png_color> ok = PaletteOf(P("ok") / "frame-00003.png");
  const std::vector<png_color> esc = PaletteOf(P("esc") / "frame-00003.png");
  ASSERT_EQ(plain.size(), 256u);
  ASSERT_EQ(ok.size(), 256u);
  ASSERT_EQ(esc.size(), 256u);
  const png_color red = ok[176];
  EXPECT_EQ(red.red, 255);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(red.blue, 0);
  EXPECT_EQ(ok[48].red, 102);  // 255 x 0.4
  EXPECT_EQ(ok[48].green, 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(esc[i].red, plain[i].red) << i;
    EXPECT_EQ(esc[i].green, plain[i].green) << i;
    EXPECT_EQ(esc[i].blue, plain[i].blue) << i;
  }
  EXPECT_NE(plain[176].green, 0) << "scheme 9's key colour 3 is not pure red";
}

// A link is reached on its own page; the page that opens over it later
// keeps it out of the pointer's reach.
TEST_F(RenderDialog, ALinkIsReachedOnItsPageButNotUnderAnotherPage) {
  ASSERT_EQ(
      Run("1 menu mAbout\n1 dlg click Email\n1 dlg click EmailBtn\n1 dlg dump mail.json\n1 dlg close\n"), 0)
      << stderrText;
  EXPECT_NE(Slurp(P("mail.json")).find("mailto:"), std::string::npos) << Slurp(P("mail.json"));
  EXPECT_EQ(Run("1 menu mAbout\n1 dlg click Email\n1 dlg click SelvColorPicker\n1 dlg click EmailBtn\n"
                "1 dlg close\n"),
            1);
  EXPECT_NE(stderrText.find("EmailBtn is covered by plColours"), std::string::npos) << stderrText;
}

// The strip's about button opens the dialog like the menu item: the pointer
// slides the strip in, and a press and release on the button opens it.
TEST_F(RenderDialog, TheStripsAboutButtonOpensTheDialog) {
  ASSERT_EQ(Run("0 move 150 8\n5 down 8 8\n5 up 8 8\n5 dlg click Web\n5 dlg dump web.json\n5 dlg close\n"), 0)
      << stderrText;
  const std::string json = Slurp(P("web.json"));
  EXPECT_NE(json.find("\"showing\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"name\": \"HomePageBtn\", \"kind\": \"glowbutton\", \"visible\": true"),
            std::string::npos)
      << json;
  EXPECT_NE(
      json.find("{\"name\": \"Web\", \"kind\": \"glowbutton\", \"visible\": true, \"caption\": \"[ WEB ]\", "
                "\"hover\": true, \"pressed\": false}"),
      std::string::npos)
      << json;
  EXPECT_EQ(Slurp(P("web.json.png")).substr(1, 3), "PNG");
}

}  // namespace
