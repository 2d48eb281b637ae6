// The real dialog at a screen resolution above the default (144 pixels an inch, set in the
// registry of a Wine session of its own): its fonts grow with the resolution, and so do the
// places and sizes of its controls, so that no caption is cut short; what the dialog's dumps say
// is the model's, the same at either resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "PluginRun.h"
#include "WrappedRun.h"

namespace {

using e2e::EventLine;
using e2e::Only;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Box {
  int left, top, width, height;
};

Box BoxOf(const std::string& text) {
  Box b{-1, -1, -1, -1};
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.width, &b.height);
  return b;
}

class DialogDpi : public e2e::PluginTest {};

TEST_F(DialogDpi, ControlsGrowWithTheResolutionAndTheDumpsStayTheModels) {
  {
    std::ofstream script(Path("events.txt"));
    script << "2 menu mAbout\n"
              "2 dlg dump about.json\n"
              "2 dlg enter Email\n"
              "2 dlg leave Email\n"
              "2 dlg enter Configure\n"
              "2 dlg leave Configure\n"
              "2 dlg click Configure\n"
              "2 dlg dump fonts.json\n"
              "2 dlg select SystemFonts 0\n"
              "2 dlg click SelvColorPicker\n"
              "2 dlg enter SaveBtn\n"
              "2 dlg enter LeftPalBtn\n"
              "2 dlg focus SpinEdit1\n"
              "2 dlg dump palette.json\n"
              "2 dlg click Button1\n";
  }
  for (const char* dpi : {"96", "144"}) std::filesystem::create_directories(Path(dpi));
  e2e::WineBatch batch(Path(""));
  const std::string setDpi = "wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d ";
  for (const char* dpi : {"96", "144"}) {
    batch.Shell(setDpi + dpi + " /f >/dev/null 2>&1");
    batch.Shell("cd " + e2e::ShellQuoted(Path(dpi).string()));
    batch.Vishost(dpi, {"--dialog-capture", "--host-rect", "400,300,275,116", "--frames", "4", "--events",
                        e2e::WinPath(Path("events.txt")), e2e::WinPath(PluginFolder() / "vis_kavex3.dll")});
  }
  const e2e::ProcessResult result = batch.Run({"--prefix", Path("prefix").string()});
  if (result.exitCode == e2e::kPrivateWineUnavailable) GTEST_SKIP() << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  // The model's rectangles, in the dialog's client area (the palette page's controls lie on its
  // panel at 16,96).
  struct Expected {
    const char* name;
    Box model;
  };
  const Expected controls[] = {
      {"Email", {28, 78, 53, 17}},
      {"Configure", {124, 78, 77, 17}},
      {"SaveBtn", {16 + 208, 96 + 8, 73, 17}},
      {"LeftPalBtn", {16 + 1, 96 + 48, 14, 25}},
      {"SpinEdit1", {16 + 304, 96 + 8, 49, 22}},
      {"Button1", {168, 232, 75, 25}},
  };
  for (const auto& [dpi, scale] : std::vector<std::pair<std::string, double>>{{"96", 1.0}, {"144", 1.5}}) {
    const std::vector<EventLine> log = e2e::ReadEventLines(batch.Log(dpi));
    ASSERT_EQ(batch.ExitCode(dpi), 0) << dpi << "\n" << ReadFile(batch.Log(dpi));
    const std::vector<EventLine> found = Only(log, {"dialog-found"});
    ASSERT_EQ(found.size(), 1u) << dpi;
    int clientWidth = 0, clientHeight = 0;
    std::sscanf(found[0]["client"].c_str(), "%dx%d", &clientWidth, &clientHeight);
    EXPECT_NEAR(clientWidth, 392 * scale, 1) << dpi << ": " << found[0].raw;
    EXPECT_NEAR(clientHeight, 263 * scale, 1) << dpi << ": " << found[0].raw;
    for (const Expected& c : controls) {
      const EventLine* seen = nullptr;
      for (const EventLine& line : Only(log, {"dialog-event"}))
        if (line["name"] == c.name) seen = &line;
      ASSERT_NE(seen, nullptr) << dpi << ": " << c.name;
      const Box real = BoxOf((*seen)["rect"]);
      EXPECT_NEAR(real.left, c.model.left * scale, 1) << dpi << ": " << seen->raw;
      EXPECT_NEAR(real.top, c.model.top * scale, 1) << dpi << ": " << seen->raw;
      EXPECT_NEAR(real.width, c.model.width * scale, 1) << dpi << ": " << seen->raw;
      EXPECT_NEAR(real.height, c.model.height * scale, 1) << dpi << ": " << seen->raw;
    }
  }
  // The title's letters, in fonts of a pixel height, grow with the rest: the box round their
  // ink in the about page's capture (black on the dialog's face, in the band of the title's
  // labels, 8 to 40 in the model's units) is half as large again at 144.
  Box ink[2];
  for (int k = 0; k < 2; ++k) {
    const std::string dpi = k == 0 ? "96" : "144";
    const double scale = k == 0 ? 1.0 : 1.5;
    const std::vector<EventLine> found = Only(e2e::ReadEventLines(batch.Log(dpi)), {"dialog-found"});
    ASSERT_EQ(found.size(), 1u);
    const Box outer = BoxOf(found[0]["rect"]);
    int clientWidth = 0, clientHeight = 0;
    std::sscanf(found[0]["client"].c_str(), "%dx%d", &clientWidth, &clientHeight);
    const int border = (outer.width - clientWidth) / 2;
    const int top = outer.height - clientHeight - border;
    e2e::Picture capture;
    std::string error;
    ASSERT_TRUE(e2e::ReadBmp24(Path(dpi) / "about.json.bmp", capture, error)) << error;
    int left = capture.width, right = -1, first = capture.height, last = -1;
    for (int y = static_cast<int>(8 * scale); y < static_cast<int>(40 * scale); ++y)
      for (int x = 0; x < clientWidth; ++x) {
        const e2e::Rgb c = capture.At(border + x, top + y);
        if (c.r < 64 && c.g < 64 && c.b < 64) {
          left = std::min(left, x);
          right = std::max(right, x);
          first = std::min(first, y);
          last = std::max(last, y);
        }
      }
    ASSERT_GE(right, left) << dpi << ": no title";
    ink[k] = Box{left, first, right - left + 1, last - first + 1};
  }
  EXPECT_NEAR(ink[1].width, ink[0].width * 1.5, ink[0].width * 0.05)
      << ink[0].width << " at 96, " << ink[1].width << " at 144";
  EXPECT_NEAR(ink[1].height, ink[0].height * 1.5, 2)
      << ink[0].height << " at 96, " << ink[1].height << " at 144";

  // The font list holds whole rows at either resolution: 7 rows of 13 pixels and its 2-pixel
  // edges at 96 (97 high in the model, 2 pixels to spare), 7 rows of 20 at 144 (not 146 high,
  // which showed a part of an eighth row).
  for (const auto& [dpi, height] :
       std::vector<std::pair<std::string, int>>{{"96", 97}, {"144", 7 * 20 + 4}}) {
    const EventLine* seen = nullptr;
    for (const EventLine& line : Only(e2e::ReadEventLines(batch.Log(dpi)), {"dialog-event"}))
      if (line["name"] == "SystemFonts") seen = &line;
    ASSERT_NE(seen, nullptr) << dpi;
    EXPECT_EQ(BoxOf((*seen)["rect"]).height, height) << dpi << ": " << seen->raw;
  }
  for (const char* dump :
       {"about.json", "about.json.png", "fonts.json", "fonts.json.png", "palette.json", "palette.json.png"}) {
    ASSERT_TRUE(std::filesystem::exists(Path("96") / dump)) << dump;
    EXPECT_EQ(ReadFile(Path("144") / dump), ReadFile(Path("96") / dump)) << dump;
  }
}

}  // namespace
