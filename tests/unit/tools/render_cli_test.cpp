// The renderer's command-line contract: arguments, determinism, errors, and
// a whole frame checked against the picture the settings fully determine.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "FileContents.h"
#include "TempDir.h"
#include "backends/posix/IniFile.h"
#include "tests/unit/media/WavFixture.h"
#include "tools/render/RenderOptions.h"

namespace selv::render {
namespace {

using testing::Png;
using testing::ReadPng;
using testing::Slurp;

TEST(RenderOptions, BadCommandLinesGetOneMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--out", "x"}, "give one input"},
      {{"--spectrum", "a", "--audio", "b", "--out", "x"}, "give one input"},
      {{"--spectrum", "a"}, "nothing to write"},
      {{"--spectrum", "a", "--out", "x", "--frames", "ten"}, "--frames wants"},
      {{"--spectrum", "a", "--out", "x", "--frames", "-1"}, "--frames wants"},
      {{"--spectrum", "a", "--gif", "x", "--scale", "0"}, "--scale wants"},
      {{"--spectrum", "a", "--gif", "x", "--scale", "17"}, "--scale wants"},
      {{"--spectrum", "a", "--video", "out.y4m"}, "or - for a Y4M stream on stdout, not 'out.y4m'"},
      {{"--spectrum", "a", "--out", "x", "--colour", "red"}, "unknown option --colour"},
      {{"--spectrum", "a", "--out"}, "missing value after --out"},
      {{"--spectrum", "a", "--out", "x", "stray"}, "unexpected argument 'stray'"},
      {{"--spectrum", "a", "--spectrum-out", "s"}, "--spectrum-out writes the spectra made from --audio"},
      {{"--spectrum", "", "--out", "x"}, "--spectrum wants a value"},
      {{"--spectrum", "a", "--out", "x", "--jobs", "0"}, "--jobs wants"},
      {{"--spectrum", "a", "--out", "x", "--jobs", "many"}, "--jobs wants"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseRenderOptions(c.args, error).has_value()) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

TEST(RenderOptions, DefaultsAndValues) {
  std::string error;
  const auto o = ParseRenderOptions({"--audio", "song.flac", "--gif", "a.gif", "--scale", "3", "--frames",
                                     "12", "--plugin-dir", "p", "--title", ""},
                                    error);
  // The run of checks stops here when parsing failed, because the lines below dereference the
  // optional.
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scale, 3);
  EXPECT_EQ(o->frames, 12);
  EXPECT_EQ(o->pluginDir, "p");
  // No profile folder was given on this command line, so it takes the value of --plugin-dir.
  EXPECT_EQ(o->profileDir, "p");
  // An empty title is a valid value, unlike an empty --spectrum, which the test above expects to
  // be refused.
  EXPECT_EQ(o->title, "");
}

// --version answers on its own, like --help: no input or output is needed and
// whatever else is on the line is not looked at.
TEST(RenderOptions, VersionNeedsNothingElse) {
  const std::vector<std::vector<std::string>> lines = {
      {"--version"}, {"--spectrum", "a", "--out", "x", "--version"}, {"--version", "--colour", "red"}};
  for (const auto& args : lines) {
    std::string error;
    const auto o = ParseRenderOptions(args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->version);
    EXPECT_FALSE(o->help);
  }
  std::string error;
  const auto plain = ParseRenderOptions({"--spectrum", "a", "--out", "x"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_FALSE(plain->version);
}

// Runs the real renderer program through the shell, with input, settings and output under one
// temporary folder. GoogleTest builds a new fixture for each test, so stderrText starts empty and
// holds the text of the latest Run.
class RenderCli : public ::testing::Test {
 protected:
  // Runs the renderer; returns its exit code and keeps its stderr.
  int Run(const std::string& args) {
    // Standard output is thrown away, so a test that needs the --video stream has to build its own
    // command.
    const std::string command = std::string(SELV_RENDER_BIN) + " " + args + " 2>" +
                                (dir.path / "stderr.txt").string() + " >/dev/null";
    const int status = std::system(command.c_str());
    stderrText = Slurp(dir.path / "stderr.txt");
    // A shell that did not exit normally gives -1, which matches none of the exit codes 0, 1 and 2
    // that the tests ask for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path P(const std::string& name) const { return dir.path / name; }
  // Frames of a spectrum that moves every band.
  void WriteSpectrum(const std::string& name, int frames) {
    std::ofstream out(P(name), std::ios::binary);
    for (int k = 0; k < frames; ++k) {
      // One frame is 1152 bytes, each from 0 to 199. For example, byte 100 of frame 2 is (700 +
      // 26) % 200 = 126. Each frame shifts the values by 13, so neighbouring frames differ.
      for (int i = 0; i < 1152; ++i) out.put(static_cast<char>((i * 7 + k * 13) % 200));
    }
  }
  TempDir dir;
  std::string stderrText;
};

TEST_F(RenderCli, LoopStartsTheInputOverInsteadOfSilence) {
  WriteSpectrum("in.spectrum", 2);
  for (const char* run : {"silence", "loop"}) {
    // Each run has a settings folder of its own, because the renderer saves its settings there and
    // the second run would otherwise start from what the first one left.
    ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " +
                  P(std::string("cfg-") + run).string() + " --frames 40 --out " + P(run).string() +
                  (std::string(run) == "loop" ? " --loop" : "")),
              0)
        << stderrText;
  }
  // Frames 0 and 1 come from the two input frames in both runs, so --loop must not change them. By
  // frame 39 the looping run is at input frame 39 % 2 = 1 again, while the other has had silence
  // since frame 2.
  EXPECT_EQ(Slurp(P("silence") / "frame-00001.png"), Slurp(P("loop") / "frame-00001.png"));
  // The bars fall slowly in silence; by the last frame they are down.
  EXPECT_NE(Slurp(P("silence") / "frame-00039.png"), Slurp(P("loop") / "frame-00039.png"));
}

TEST_F(RenderCli, SameInputSameBytes) {
  WriteSpectrum("in.spectrum", 6);
  for (const char* run : {"a", "b"}) {
    // Without --frames the run is as long as its input, here six frames. The separate settings
    // folders give both runs the same starting state.
    ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " +
                  P(std::string("cfg-") + run).string() + " --out " + P(std::string("out-") + run).string() +
                  " --gif " + P(std::string(run) + ".gif").string()),
              0)
        << stderrText;
  }
  for (int k = 0; k < 6; ++k) {
    // The fixed zeros suit a single-digit k; file names carry the frame number padded to five
    // digits.
    const std::string name = "frame-0000" + std::to_string(k) + ".png";
    EXPECT_EQ(Slurp(P("out-a") / name), Slurp(P("out-b") / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(P("out-a") / "frame-00006.png"));
  EXPECT_EQ(Slurp(P("a.gif")), Slurp(P("b.gif")));
  // Two missing animations would also compare equal, so this shows that there was something to
  // compare.
  EXPECT_FALSE(Slurp(P("a.gif")).empty());
}

// Frames are drawn in order and encoded on several threads: every thread
// count gives the same files and the same stream, byte for byte.
TEST_F(RenderCli, EveryJobCountGivesTheSameBytes) {
  WriteSpectrum("in.spectrum", 50);
  {
    // Input that changes the palette, the background and the strip on the way.
    std::ofstream script(P("events.txt"));
    // Each line starts with the frame at which its event happens. The last one is at frame 30,
    // well before the 70 frames end.
    script << "3 move 150 8\n10 key 71\n20 key 80\n30 leave\n";
  }
  const char* const kJobs[] = {"1", "2", "7"};
  for (const char* jobs : kJobs) {
    const std::string run = std::string("jobs-") + jobs;
    for (const char* scale : {"1", "3"}) {
      // The settings folder is named after both job count and scale. The two runs below share it,
      // so the video run starts from whatever the first run saved; this sequence is the same for
      // every job count, which keeps the streams comparable.
      const std::string common = "--spectrum " + P("in.spectrum").string() + " --events " +
                                 P("events.txt").string() + " --frames 70 --plugin-dir " +
                                 P("cfg-" + run + "-" + scale).string() + " --jobs " + jobs + " --scale " + scale;
      ASSERT_EQ(Run(common + " --out " + P(run + "-" + scale).string() + " --gif " +
                    P(run + "-" + scale + ".gif").string()),
                0)
          << stderrText;
      // The video goes to standard output, which Run discards, so this command sends it to a file
      // and keeps the messages apart from it in stderr.txt.
      const std::string video = P(run + "-" + scale + ".y4m").string();
      const std::string command = std::string(SELV_RENDER_BIN) + " " + common + " --video - >" + video + " 2>" +
                                  P("stderr.txt").string();
      ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(P("stderr.txt"));
    }
  }
  for (const char* scale : {"1", "3"}) {
    // The run with one job is the reference for the others at the same scale. Scales are not
    // compared with each other.
    const std::string one = std::string("jobs-1-") + scale;
    // The reference files must have content, since Slurp gives an empty string for a missing file
    // and the comparisons below would then pass with nothing written.
    ASSERT_FALSE(Slurp(P(one + ".gif")).empty());
    ASSERT_FALSE(Slurp(P(one + ".y4m")).empty());
    for (const char* jobs : kJobs) {
      const std::string run = std::string("jobs-") + jobs + "-" + scale;
      EXPECT_EQ(Slurp(P(run + ".gif")), Slurp(P(one + ".gif"))) << run;
      EXPECT_EQ(Slurp(P(run + ".y4m")), Slurp(P(one + ".y4m"))) << run;
      // The input has 50 frames, so frames 50 to 69 also compare what is drawn from silence after
      // its end.
      for (int k = 0; k < 70; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", k);
        EXPECT_EQ(Slurp(P(run) / name), Slurp(P(one) / name)) << run << " " << name;
      }
      EXPECT_FALSE(std::filesystem::exists(P(run) / "frame-00070.png")) << run;
    }
  }
  // The frames differ from one another: the comparison saw the run move.
  EXPECT_NE(Slurp(P("jobs-1-1") / "frame-00005.png"), Slurp(P("jobs-1-1") / "frame-00045.png"));
}

// Outputs named by symbolic links are written through them: the files the
// links lead to get the output, and the links stay links.
TEST_F(RenderCli, OutputsOntoSymbolicLinksReplaceTheirTargets) {
  WriteSpectrum("in.spectrum", 3);
  std::filesystem::create_directories(P("real/frames"));
  std::ofstream(P("real/song.gif")) << "old";
  std::filesystem::create_symlink(P("real/song.gif"), P("song.gif"));
  std::filesystem::create_symlink("real/frames", P("frames"));
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() + " --gif " +
                P("song.gif").string() + " --out " + P("frames").string()),
            0)
      << stderrText;
  EXPECT_TRUE(std::filesystem::is_symlink(P("song.gif")));
  EXPECT_TRUE(std::filesystem::is_symlink(P("frames")));
  EXPECT_EQ(Slurp(P("real/song.gif")).substr(0, 6), "GIF89a");
  EXPECT_TRUE(std::filesystem::exists(P("real/frames/frame-00002.png")));
  // Every temporary file went: only the outputs are left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("real")), {}), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("real/frames")), {}), 3);
}

TEST_F(RenderCli, FramesCountsRendersAndFeedsSilencePastTheInput) {
  WriteSpectrum("in.spectrum", 2);
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() +
                " --frames 4 --out " + P("out").string()),
            0)
      << stderrText;
  EXPECT_TRUE(std::filesystem::exists(P("out") / "frame-00003.png"));
  EXPECT_FALSE(std::filesystem::exists(P("out") / "frame-00004.png"));
  const Png png = ReadPng(P("out") / "frame-00000.png");
  EXPECT_EQ(png.width, 275);
  EXPECT_EQ(png.height, 116);
  EXPECT_EQ(png.palette.size(), 256u);
  // The run saved its settings where the plug-in's folder is.
  EXPECT_EQ(posix::ReadIniValue(P("cfg") / "plugin.ini", "Selvarinth", "Loudness"), "120");
}

// A run that writes only the spectra of its audio draws its frames for no
// output, which once divided by the count of frame outputs: none.
TEST_F(RenderCli, ARunThatWritesOnlyTheSpectraWritesThemAll) {
  std::vector<int16_t> samples(22050);
  for (size_t n = 0; n < samples.size(); ++n)
    samples[n] = media::fixture::BinSine(40, 22050, static_cast<int64_t>(n), 9000);
  ASSERT_TRUE(media::fixture::WriteWav(P("song.wav"), 22050, 1, samples));
  ASSERT_EQ(Run("--audio " + P("song.wav").string() + " --plugin-dir " + P("cfg").string() + " --spectrum-out " +
                P("song.spectrum").string()),
            0)
      << stderrText;
  // One second at 30 ms a frame: ceil(1000 / 30) = 34 frames of 1152 bytes.
  EXPECT_EQ(std::filesystem::file_size(P("song.spectrum")), 34u * 1152u);
}

TEST_F(RenderCli, UnreadableInputFailsWithAMessageAndNoFrames) {
  struct Case {
    std::string args;
    const char* message;
  };
  // 1000 bytes are less than one frame of 1152, so this file cannot be split into whole frames.
  std::ofstream(P("odd.spectrum"), std::ios::binary) << std::string(1000, 'x');
  std::ofstream(P("text.wav")) << "not audio at all";
  const Case cases[] = {
      {"--spectrum " + P("missing.spectrum").string(), "missing.spectrum"},
      {"--spectrum " + P("odd.spectrum").string(), "odd.spectrum"},
      {"--audio " + P("text.wav").string(), "text.wav"},
  };
  for (const Case& c : cases) {
    // The folder is cleared before each case, so a frame found afterwards can come from that case
    // alone.
    std::filesystem::remove_all(P("out"));
    EXPECT_NE(Run(c.args + " --plugin-dir " + P("cfg").string() + " --out " + P("out").string()), 0)
        << c.args;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
    EXPECT_FALSE(std::filesystem::exists(P("out") / "frame-00000.png")) << c.args;
  }
  // A wrong command line ends with 2, while the failures during a run that the later tests check
  // end with 1.
  EXPECT_EQ(Run("--bogus"), 2);
  EXPECT_NE(stderrText.find("unknown option --bogus"), std::string::npos) << stderrText;
}

// A file that is not sound, whatever its name promises, gets one line that
// names it and says so: none of the audio library's own notes, and not its
// claim that the file does not exist.
TEST_F(RenderCli, AFileThatIsNotSoundGetsOneLineSayingSo) {
  for (const char* name : {"bad.mp3", "bad.wav", "bad.flac"}) {
    SCOPED_TRACE(name);
    std::ofstream(P(name)) << "hello\n";
    EXPECT_EQ(Run("--audio " + P(name).string() + " --plugin-dir " + P("cfg").string() + " --gif " +
                  P("y.gif").string()),
              1);
    EXPECT_EQ(stderrText, "selvarinth-render: cannot read audio file '" + P(name).string() +
                              "': it is not sound in a format the audio library reads\n");
    EXPECT_FALSE(std::filesystem::exists(P("y.gif")));
  }
}

// The Original layout after a long silence shows no bar, no peak and no
// banner: the flat background with the shut strip's border, in the default
// scheme 9 with the default dim factor 0.4.
TEST_F(RenderCli, SilentOriginalLayoutFrameIsTheBareBackground) {
  std::ofstream(P("silence.spectrum"), std::ios::binary) << std::string(1152 * 120, '\0');
  std::filesystem::create_directories(P("cfg"));
  posix::WriteIniString(P("cfg") / "plugin.ini", "Selvarinth", "Analyser", "1");
  ASSERT_EQ(Run("--spectrum " + P("silence.spectrum").string() + " --plugin-dir " + P("cfg").string() +
                " --out " + P("out").string()),
            0)
      << stderrText;
  const Png png = ReadPng(P("out") / "frame-00119.png");
  ASSERT_EQ(png.width, 275);
  std::vector<uint8_t> expected(275 * 116, 128);
  for (int y = 0; y < 116; ++y) {
    for (int x = 0; x < 275; ++x) {
      uint8_t& e = expected[static_cast<size_t>(y * 275 + x)];
      if (y == 0 || y == 115 || x == 0 || x == 274) {
        e = 16;
      } else if (y == 1 || y == 114 || x == 1 || x == 273) {
        e = 20;
      }
    }
  }
  EXPECT_EQ(png.indexes, expected);
  const auto rgb = [&](int i) {
    const png_color c = png.palette[static_cast<size_t>(i)];
    return std::vector<int>{c.red, c.green, c.blue};
  };
  EXPECT_EQ(rgb(128), (std::vector<int>{0, 15, 0}));   // key colour 0 of scheme 9
  EXPECT_EQ(rgb(255), (std::vector<int>{255, 0, 0}));  // key colour 8
  EXPECT_EQ(rgb(16), (std::vector<int>{0, 30, 0}));    // 0.4 x key colour 1 (0, 75, 0)
  EXPECT_EQ(rgb(20), (std::vector<int>{0, 33, 0}));    // 0.4 x entry 148, 75 + 30 x 4 / 15 = 83
}

}  // namespace
}  // namespace selv::render

namespace selv::render {
namespace {

// A window that grows under the pointer at rest hears of the pointer as of
// a move, as the system tells its windows: after Ctrl+D under a pointer
// that the small window did not reach, the strip slides in as if the
// pointer had moved there, and stays shut when the pointer is elsewhere.
TEST_F(RenderCli, AWindowThatGrowsUnderThePointerHearsOfIt) {
  WriteSpectrum("in.spectrum", 40);
  auto frames = [&](const std::string& name, const char* script) {
    std::ofstream(P(name + ".txt")) << script;
    EXPECT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P(name + "-cfg").string() +
                  " --events " + P(name + ".txt").string() + " --out " + P(name).string()),
              0)
        << stderrText;
    std::vector<std::string> all;
    for (int k = 0; k < 40; ++k) {
      char file[32];
      std::snprintf(file, sizeof file, "frame-%05d.png", k);
      all.push_back(Slurp(P(name) / file));
    }
    return all;
  };
  const auto resting = frames("resting", "3 move 432 16\n7 key 68 ctrl\n");
  const auto moved = frames("moved", "3 move 432 16\n7 key 68 ctrl\n8 move 432 16\n");
  const auto away = frames("away", "7 key 68 ctrl\n");
  ASSERT_EQ(resting.size(), 40u);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(resting[k], moved[k]) << "frame " << k;
  // The strip is out by the last frame: the picture differs from the one
  // with the pointer away.
  EXPECT_NE(resting[39], away[39]);
  EXPECT_EQ(resting[7], away[7]) << "no change before the window grew";
}

TEST_F(RenderCli, EventScriptsAreCheckedLineByLine) {
  WriteSpectrum("in.spectrum", 5);
  struct Case {
    const char* script;
    const char* message;
  };
  // The first four scripts fail on a line of their own: an unknown verb, a frame number that goes
  // backwards, too few and too many arguments. The last is well formed, but the input has frames 0
  // to 4, so frame 9 does not come.
  const Case cases[] = {
      {"0 move 10 10\n1 wiggle 3 4\n", "line 2"},
      {"2 move 10 10\n1 move 3 4\n", "line 2"},
      {"0 key\n", "line 1"},
      {"0 move 1 2 3\n", "line 1"},
      {"9 move 10 10\n", "never reached"},
  };
  for (const Case& c : cases) {
    std::ofstream(P("events.txt")) << c.script;
    EXPECT_NE(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() +
                  " --events " + P("events.txt").string() + " --out " + P("out").string()),
              0)
        << c.script;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.script << "\n" << stderrText;
  }
  // Escape before frame 3 ends the run there: three frames are written.
  std::filesystem::remove_all(P("out"));
  // A line starting with # is accepted as a comment. Ending early by this key counts as success,
  // so the exit code is 0 although two input frames are left.
  std::ofstream(P("events.txt")) << "# the key that ends the run\n3 key 27\n";
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() +
                " --events " + P("events.txt").string() + " --out " + P("out").string()),
            0)
      << stderrText;
  EXPECT_TRUE(std::filesystem::exists(P("out") / "frame-00002.png"));
  EXPECT_FALSE(std::filesystem::exists(P("out") / "frame-00003.png"));
}

}  // namespace
}  // namespace selv::render

namespace selv::render {
namespace {

// A disk that fills while "plugin.ini" is written (a file size limit of
// 16 KiB stands for it; the PNG frames stay below it): the file is left as
// it was, other plug-ins' sections included, and the run says the settings
// were not saved.
TEST_F(RenderCli, ASettingsFileThatCannotBeWrittenStaysAsItWasAndTheRunSaysSo) {
  WriteSpectrum("in.spectrum", 2);
  std::filesystem::create_directories(P("cfg"));
  std::string text = "[Other Plugin]\r\n";
  // The 300 lines take about 20,600 bytes, so a rewritten file that keeps the other section must
  // run into the size limit.
  for (int i = 0; i < 300; ++i) text += "key" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
  text += "[Selvarinth]\r\nMatrix=0\r\n";
  std::ofstream(P("cfg") / "plugin.ini", std::ios::binary) << text;
  // The shell ignores SIGXFSZ, and an ignored signal stays ignored in the program it starts. A
  // write past the limit then fails with an error that the renderer can report, instead of killing
  // it. The inner sh keeps the limit away from the test process.
  const std::string shell = "sh -c \"trap '' XFSZ; ulimit -f 16; " + std::string(SELV_RENDER_BIN) +
                            " --spectrum " + P("in.spectrum").string() + " --plugin-dir " +
                            P("cfg").string() + " --out " + P("out2").string() + "\" 2>" +
                            P("stderr.txt").string();
  const int status = std::system(shell.c_str());
  stderrText = Slurp(P("stderr.txt"));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << stderrText;
  EXPECT_NE(stderrText.find("the settings were not saved: cannot write"), std::string::npos) << stderrText;
  // The whole file is compared byte for byte, so the CRLF line ends must survive as well.
  EXPECT_EQ(Slurp(P("cfg") / "plugin.ini"), text);
  // Nothing half-written is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("cfg")), {}), 1);
}

// The plug-in's message boxes, shown on stderr in order; the run goes on.
TEST_F(RenderCli, MessageBoxesAreShownOnStderr) {
  WriteSpectrum("in.spectrum", 3);
  std::filesystem::create_directories(P("cfg") / "selvskin" / "Half");
  posix::WriteIniString(P("cfg") / "plugin.ini", "Selvarinth", "AnalyserBar", "3");
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() + " --out " +
                P("out").string()),
            0)
      << stderrText;
  EXPECT_NE(stderrText.find("selvarinth-render: Selvarinth Error!: Skin file \"C:\\Plugins\\selvskin\\Half\\"
                            "skin.bmp\" was not found!\n"),
            std::string::npos)
      << stderrText;
  EXPECT_TRUE(std::filesystem::exists(P("out") / "frame-00002.png"));
}

// A run that fails, or has no frame to render, leaves no output behind.
TEST_F(RenderCli, AFailedRunLeavesNoOutput) {
  WriteSpectrum("in.spectrum", 4);
  // This creates a file of zero bytes, which holds no frames at all.
  std::ofstream(P("empty.spectrum"), std::ios::binary).flush();
  // The input has frames 0 to 3, so an event at frame 9 is still waiting when the input ends.
  std::ofstream(P("late.txt")) << "9 key 71\n";
  struct Case {
    std::string input;
    std::string extra;
    const char* message;
  };
  const Case cases[] = {
      {"empty.spectrum", "", "there are no frames to render"},
      {"in.spectrum", " --events " + P("late.txt").string(), "was never reached"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(P("out"));
    EXPECT_EQ(Run("--spectrum " + P(c.input).string() + c.extra + " --plugin-dir " + P("cfg").string() +
                  " --out " + P("out").string() + " --gif " + P("run.gif").string()),
              1)
        << c.input;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
    EXPECT_FALSE(std::filesystem::exists(P("run.gif"))) << c.input;
    // The output folder itself may remain, provided that nothing is in it.
    EXPECT_TRUE(!std::filesystem::exists(P("out")) || std::filesystem::is_empty(P("out"))) << c.input;
  }
}

// The folder of frames after a run that fails: one the run made goes (with
// the folders it made above it), and one that was there keeps its files as
// they were, even those named as the run's frames.
TEST_F(RenderCli, AFailedRunLeavesTheFolderOfFramesAsItWas) {
  WriteSpectrum("in.spectrum", 4);
  std::ofstream(P("late.txt")) << "9 key 71\n";
  const std::string run = "--spectrum " + P("in.spectrum").string() + " --events " + P("late.txt").string() +
                          " --plugin-dir " + P("cfg").string() + " --out ";
  EXPECT_EQ(Run(run + P("made/frames").string()), 1);
  EXPECT_NE(stderrText.find("was never reached"), std::string::npos) << stderrText;
  EXPECT_FALSE(std::filesystem::exists(P("made")));

  std::filesystem::create_directories(P("kept"));
  std::ofstream(P("kept/notes.txt")) << "mine";
  std::ofstream(P("kept/frame-00001.png")) << "old";
  EXPECT_EQ(Run(run + P("kept").string()), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("kept")), {}), 2);
  EXPECT_EQ(Slurp(P("kept/notes.txt")), "mine");
  EXPECT_EQ(Slurp(P("kept/frame-00001.png")), "old");

  // The same folder after a run that ends well: the frames join the file.
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() + " --out " +
                P("kept").string()),
            0)
      << stderrText;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("kept")), {}), 5);
  EXPECT_EQ(Slurp(P("kept/notes.txt")), "mine");
  EXPECT_EQ(ReadPng(P("kept/frame-00001.png")).width, 275);
}

// A pipe as the animation's file is written to as a stream and stays a
// pipe; a regular file gets the user's usual permissions.
TEST_F(RenderCli, AnimationsGoIntoPipesAsStreamsAndFilesGetTheUsualMode) {
  WriteSpectrum("in.spectrum", 3);
  ASSERT_EQ(::mkfifo(P("pipe.gif").c_str(), 0644), 0);
  // Opening a pipe for writing waits until someone opens it for reading, so cat has to be started
  // first. The & lets std::system return at once while cat waits in the background.
  const std::string reader = "cat " + P("pipe.gif").string() + " > " + P("read.gif").string() + " &";
  ASSERT_EQ(std::system(reader.c_str()), 0);
  ASSERT_EQ(Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() + " --gif " +
                P("pipe.gif").string()),
            0)
      << stderrText;
  EXPECT_TRUE(std::filesystem::is_fifo(P("pipe.gif")));
  // The reader has the whole animation once the writer closed the pipe.
  for (int i = 0; i < 200 && Slurp(P("read.gif")).size() < 6; ++i) ::usleep(10'000);
  ::usleep(50'000);
  const std::string streamed = Slurp(P("read.gif"));
  EXPECT_EQ(streamed.substr(0, 6), "GIF89a");
  // A GIF ends with the byte 0x3B, a semicolon, so finding it last shows that the stream was
  // written to its end.
  EXPECT_EQ(streamed.back(), ';');

  // The renderer inherits this mask, so the expected mode does not depend on who runs the tests:
  // 0666 without the bits of 022 is 0644. The old mask is put back straight after the run, before
  // an assertion can leave the test.
  const mode_t before = ::umask(022);
  const int code = Run("--spectrum " + P("in.spectrum").string() + " --plugin-dir " + P("cfg").string() +
                       " --gif " + P("file.gif").string() + " --out " + P("frames").string());
  ::umask(before);
  ASSERT_EQ(code, 0) << stderrText;
  // The kind of target must not change the content: the regular file holds the same bytes as the
  // stream read from the pipe.
  EXPECT_EQ(Slurp(P("file.gif")), streamed);
  const auto mode = [](const std::filesystem::path& f) {
    return std::filesystem::status(f).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  EXPECT_EQ(mode(P("file.gif")),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  // The PNG frames must get the same permissions as the animation.
  EXPECT_EQ(mode(P("frames") / "frame-00000.png"), mode(P("file.gif")));
}

}  // namespace
}  // namespace selv::render

namespace selv::render {
namespace {

// Titles in any script through the renderer's --title, which sets the
// player's caption, over silence. The dot banner's text column j, row r lies
// at x = 57 + 3j, y = 51 + 3r; in the Smooth style with the text colour 64 a
// lit dot's top-left pixel is 64 + 138 = 202 and a dark one's 30, and
// True-Text ink is 64 + 128 = 192.
class RenderTitles : public RenderCli {
 protected:
  Png Frame29(const std::string& title, bool trueText, const std::string& name) {
    std::filesystem::create_directories(P(name + "-cfg"));
    posix::WriteIniString(P(name + "-cfg") / "plugin.ini", "Selvarinth", "TrueText", trueText ? "1" : "0");
    std::ofstream(P(name + ".title"), std::ios::binary) << title;
    // The title from a file, so that no shell quoting touches its bytes.
    std::ofstream(P("silence.spectrum"), std::ios::binary) << std::string(1152 * 30, '\0');
    EXPECT_EQ(
        Run("--spectrum " + P("silence.spectrum").string() + " --plugin-dir " + P(name + "-cfg").string() +
            " --title \"$(cat " + P(name + ".title").string() + ")\" --out " + P(name).string()),
        0)
        << stderrText;
    return ReadPng(P(name) / "frame-00029.png");
  }
};

TEST_F(RenderTitles, TheDotBannerDrawsLettersWithDiacriticsAsTheirBaseLetters) {
  const Png png = Frame29("1. \xc3\x89\xc3\x98 - Winamp", false, "eo");
  ASSERT_EQ(png.width, 275);
  const char* const rows[6] = {
      // E      O
      "#####..###..", "#.....#...#.", "####..#...#.", "#.....#...#.", "#####..###..", "............",
  };
  for (int r = 0; r < 6; ++r) {
    for (int j = 1; j <= 12; ++j) {
      EXPECT_EQ(png.indexes[static_cast<size_t>((51 + 3 * r) * 275 + 57 + 3 * j)],
                rows[r][j - 1] == '#' ? 202 : 30)
          << "row " << r << " column " << j;
    }
  }
}

TEST_F(RenderTitles, TrueTextInksTheBoxInEveryScript) {
  std::string big = "1. ";
  while (big.size() < 64 * 1024) big += "\xd0\x96\xe4\xb8\x8a\xff";
  big += " - Winamp";
  const struct {
    const char* name;
    std::string title;
    bool ink;
  } cases[] = {
      {"ascii", "1. Song - Winamp", true},
      {"latin", "1. J\xc3\xb3ga \xc3\x86\xc3\xb8 - Winamp", true},
      {"cyrillic", "1. \xd0\x9c\xd0\xb8\xd1\x80 - Winamp", true},
      {"greek", "1. \xce\xa9\xce\xb4\xce\xae - Winamp", true},
      {"cjk", "1. \xe4\xb8\x8a\xe6\xb5\xb7 - Winamp", true},
      {"mixed", "1. A\xc3\xa9 \xd0\x96 \xe4\xb8\x8a - Winamp", true},
      {"combining", "1. e\xcc\x81\xcc\xa3 - Winamp", true},
      {"invalid", "1. \xff\xfe\xe6\xb5 - Winamp", true},
      {"big", big, true},
      {"empty", "Winamp", false},
  };
  for (const auto& c : cases) {
    const Png png = Frame29(c.title, true, c.name);
    ASSERT_EQ(png.width, 275) << c.name;
    int ink = 0;
    for (int y = 42; y <= 73; ++y)
      for (int x = 57; x <= 217; ++x) ink += png.indexes[static_cast<size_t>(y * 275 + x)] == 192;
    if (c.ink) {
      EXPECT_GT(ink, 40) << c.name;
    } else {
      EXPECT_EQ(ink, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace selv::render
