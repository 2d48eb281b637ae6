// The Win32 text picture under Wine: gdi_text_probe.exe draws a text with it and reports the ink.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "backends/posix/FontText.h"

namespace {

constexpr int kWidth = 161;
constexpr int kHeight = 32;

struct ProbeRun {
  e2e::ProcessResult process;
  std::map<std::string, std::string> values;

  long Number(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? LONG_MIN : std::strtol(it->second.c_str(), nullptr, 10);
  }
  std::string Text(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  std::string Describe() const {
    return "exit " + std::to_string(process.exitCode) + (process.timedOut ? " (timed out)" : "") +
           "\nstdout:\n" + process.out + "stderr:\n" + process.err;
  }
};

struct Pgm {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadPgm(const std::filesystem::path& path, Pgm& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> picture.width >> picture.height >> maxValue) || magic != "P5" || maxValue != 255)
    return false;
  in.get();
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(picture.pixels.data()), picture.pixels.size()));
}

class GdiTextTest : public ::testing::Test {
 protected:
  static std::filesystem::path ProbeExe() { return e2e::Win32Dir() / "gdi_text_probe.exe"; }

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(ProbeExe()))
        << ProbeExe() << " is missing: build the win32 preset first";
  }

  // gdi_text_probe.exe with the options, then the face and the text.
  ProbeRun Probe(const std::string& face, const std::string& text,
                 const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {"wine", e2e::WinPath(ProbeExe())};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(face);
    argv.push_back(text);
    ProbeRun run;
    run.process = e2e::RunProcess(argv, {}, dir_.path, std::chrono::seconds(120));
    std::istringstream lines(run.process.out);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t equals = line.find('=');
      if (equals != std::string::npos) run.values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return run;
  }

  std::string WinPath(const std::string& name) const { return e2e::WinPath(dir_.path / name); }
  std::filesystem::path Path(const std::string& name) const { return dir_.path / name; }

 private:
  TempDir dir_;
};

// Named, default and unknown faces all give monochrome ink inside the measured cell.
TEST_F(GdiTextTest, FacesDrawInkInsideTheMeasuredCell) {
  for (const char* face : {"Arial", "", "No Such Face Qwxz", "Liberation Serif"}) {
    SCOPED_TRACE(std::string("face \"") + face + "\"");
    const ProbeRun run = Probe(face, "Selvarinth");
    ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
    EXPECT_FALSE(run.Text("face").empty()) << run.Describe();
    const long width = run.Number("width");
    EXPECT_GT(run.Number("ink"), 200) << run.Describe();
    EXPECT_EQ(run.Number("values"), 1) << run.Describe();  // no antialiasing: one ink index
    EXPECT_GT(width, 30) << run.Describe();
    EXPECT_LT(width, 200) << run.Describe();
    EXPECT_GE(run.Number("left"), 0) << run.Describe();
    EXPECT_LE(run.Number("left"), 3) << run.Describe();
    EXPECT_LE(run.Number("right"), width) << run.Describe();
    EXPECT_GE(run.Number("right"), width - 6) << run.Describe();
    // Drawn at y = 2: the cell's top, so the letters stand on a baseline within the em below it.
    EXPECT_GT(run.Number("top"), 2) << run.Describe();
    EXPECT_GT(run.Number("bottom"), 2 + 12) << run.Describe();
    EXPECT_LE(run.Number("bottom"), 2 + 24) << run.Describe();
  }
}

// Eighteen points at Wine's 96 dpi is the headless platform's 24-pixel em: the same face measures
// the same within hinting's rounding.
TEST_F(GdiTextTest, WidthAgreesWithTheHeadlessPlatform) {
  const ProbeRun run = Probe("Arial", "Selvarinth Selvarinth");
  ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
  selv::posix::FontText headless;
  headless.Prepare(kWidth, kHeight, run.Text("face"), 18);
  ASSERT_NE(headless.FaceDescription().find(run.Text("face")), std::string::npos)
      << "Wine's face " << run.Text("face") << " is not installed for fontconfig";
  EXPECT_NEAR(run.Number("width"), headless.TextWidth("Selvarinth Selvarinth"), 10) << run.Describe();
}

TEST_F(GdiTextTest, EmptyTextDrawsNothingAndMeasuresZero) {
  const ProbeRun run = Probe("Arial", "");
  ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
  EXPECT_EQ(run.Number("width"), 0) << run.Describe();
  EXPECT_EQ(run.Number("ink"), 0) << run.Describe();
}

// Text drawn into the picture itself (not at x <= 0, where a scrolling
// title is shown from a strip), then a clear with nothing after it that
// reaches the picture: every pixel reads 0 again.
TEST_F(GdiTextTest, AClearedPictureReadsBlankWhateverFollows) {
  const ProbeRun run = Probe("Arial", "Hello", {"--at", "5,2"});
  ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
  EXPECT_GT(run.Number("ink"), 0) << run.Describe();
  EXPECT_EQ(run.Number("cleared_ink"), 0) << run.Describe();
}

TEST_F(GdiTextTest, EightBitTextIsTheAnsiCodePage) {
  const ProbeRun plain = Probe("Arial", "Cafe");
  const ProbeRun accented = Probe("Arial", "Caf\\xe9");
  ASSERT_EQ(accented.process.exitCode, 0) << accented.Describe();
  EXPECT_GT(accented.Number("ink"), plain.Number("ink")) << accented.Describe();
  EXPECT_LT(accented.Number("top"), plain.Number("top")) << accented.Describe();
  EXPECT_EQ(accented.Number("width"), plain.Number("width")) << accented.Describe();
}

// The text is UTF-8 and drawn with the wide calls: each character is one
// glyph, measured as the headless platform measures the same face, and a
// byte that is not UTF-8 is still its ANSI character.
TEST_F(GdiTextTest, Utf8TextIsDrawnCharacterByCharacter) {
  struct Case {
    const char* escaped;  // for the probe's command line
    std::string text;     // the same text
  };
  const Case cases[] = {
      {"\\xd0\\x9c\\xd0\\xb8\\xd1\\x80 \\xd0\\xaf", "\xd0\x9c\xd0\xb8\xd1\x80 \xd0\xaf"},  // Cyrillic
      {"\\xce\\xa9\\xce\\xb4\\xce\\xae", "\xce\xa9\xce\xb4\xce\xae"},                      // Greek
      {"J\\xc3\\xb3ga \\xc5\\x81\\xc3\\xb3d\\xc5\\xba",
       "J\xc3\xb3ga \xc5\x81\xc3\xb3"
       "d\xc5\xba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    const ProbeRun run = Probe("Arial", c.escaped);
    ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
    EXPECT_GT(run.Number("ink"), 50) << run.Describe();
    selv::posix::FontText headless;
    headless.Prepare(kWidth, kHeight, run.Text("face"), 18);
    EXPECT_NEAR(run.Number("width"), headless.TextWidth(c.text), 6) << run.Describe();
  }
  // An ideograph of the CJK font that ./run setup installs is as wide as
  // its em: 24 pixels at 18 points.
  const ProbeRun cjk = Probe("WenQuanYi Micro Hei", "\\xe4\\xb8\\x8a\\xe6\\xb5\\xb7");
  ASSERT_EQ(cjk.Text("face"), "WenQuanYi Micro Hei") << "no CJK font (fonts-wqy-microhei)\n"
                                                     << cjk.Describe();
  EXPECT_EQ(cjk.Number("width"), 48) << cjk.Describe();
  EXPECT_GT(cjk.Number("ink"), 100) << cjk.Describe();

  const ProbeRun bytes = Probe("Arial", "Caf\\xe9");
  const ProbeRun utf8 = Probe("Arial", "Caf\\xc3\\xa9");
  EXPECT_EQ(bytes.Number("width"), utf8.Number("width")) << bytes.Describe();
  EXPECT_EQ(bytes.Number("ink"), utf8.Number("ink")) << bytes.Describe();
}

// Text partly or wholly outside the picture gives exactly the part of the same text drawn into a
// larger picture that the picture covers.
TEST_F(GdiTextTest, DrawingOutsideThePictureIsClipped) {
  constexpr int kMargin = 400;
  const std::string text = "Selvarinth Selvarinth";
  const struct {
    int x, y;
  } positions[] = {{-30, 2}, {-200, 2}, {150, 2}, {5, -10}, {5, 25}, {-50, 20}, {140, -15}};
  for (const auto& p : positions) {
    SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
    const ProbeRun big = Probe(
        "Arial", text,
        {"--size", std::to_string(kWidth + 2 * kMargin) + "," + std::to_string(kHeight + 2 * kMargin), "--at",
         std::to_string(p.x + kMargin) + "," + std::to_string(p.y + kMargin), "--pgm", WinPath("big.pgm")});
    const ProbeRun small =
        Probe("Arial", text,
              {"--at", std::to_string(p.x) + "," + std::to_string(p.y), "--pgm", WinPath("small.pgm")});
    ASSERT_EQ(big.process.exitCode, 0) << big.Describe();
    ASSERT_EQ(small.process.exitCode, 0) << small.Describe();
    EXPECT_GT(big.Number("ink"), 400) << big.Describe();
    Pgm bigPicture, smallPicture;
    ASSERT_TRUE(ReadPgm(Path("big.pgm"), bigPicture));
    ASSERT_TRUE(ReadPgm(Path("small.pgm"), smallPicture));
    ASSERT_EQ(smallPicture.width, kWidth);
    ASSERT_EQ(smallPicture.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(smallPicture.At(x, y), bigPicture.At(x + kMargin, y + kMargin)) << x << "," << y;
  }
  for (const char* at : {"-2147483648,2", "2147483647,2", "0,-2147483648", "0,2147483647", "161,2", "0,32"}) {
    const ProbeRun run = Probe("Arial", text, {"--at", at});
    ASSERT_EQ(run.process.exitCode, 0) << at << "\n" << run.Describe();
    EXPECT_EQ(run.Number("ink"), 0) << at << "\n" << run.Describe();
  }
}

TEST_F(GdiTextTest, OddSizesDoNotBreakIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "0,0"},      {"--size", "1,1"}, {"--size", "-5,-5"},
      {"--size", "100000,3"}, {"--points", "0"}, {"--points", "-18"},
      {"--points", "100000"}, {"--points", "1"}, {"--points", "-2147483648"}};
  for (const std::vector<std::string>& options : cases) {
    const ProbeRun run = Probe("Arial", "Selvarinth", options);
    ASSERT_EQ(run.process.exitCode, 0) << options[0] << " " << options[1] << "\n" << run.Describe();
    EXPECT_GE(run.Number("width"), 0) << options[0] << " " << options[1] << "\n" << run.Describe();
    EXPECT_GE(run.Number("ink"), 0) << options[0] << " " << options[1] << "\n" << run.Describe();
  }
}

// More pictures made and destroyed than the system has handles for GDI objects (Wine: 65536,
// Windows: 10000 a process): one object left behind by each would end in a picture without ink.
TEST_F(GdiTextTest, PicturesFreeTheirSystemObjects) {
  const ProbeRun run = Probe("Arial", "Selvarinth", {"--cycles", "70000"});
  ASSERT_EQ(run.process.exitCode, 0) << run.Describe();
  EXPECT_GT(run.Number("ink"), 200) << run.Describe();
  EXPECT_EQ(run.Text("face"), Probe("Arial", "Selvarinth").Text("face")) << run.Describe();
}

}  // namespace
