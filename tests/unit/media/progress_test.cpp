/*
 * Checks the text of a progress line and when it reaches the stream. The expected lines come from
 * the static BarLine, so the drawing tests compare whole byte streams made of carriage returns and
 * those lines. A bar lives in an inner block, because its destructor also writes and must run
 * before the file is read back.
 */
#include "media/output/Progress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace selv::media {
namespace {

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  // The character stays an int until it has been compared with EOF, so a 0xFF byte does not end
  // the loop.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  return text;
}

TEST(ProgressBarTest, LineShowsBarPercentAndCounts) {
  struct Case {
    std::string label;
    int64_t done;
    int64_t total;
    const char* line;
  };
  // Marks and percent round down: 399 of 400 gives 399 * 30 / 400 = 29 marks and 99%, so the bar
  // is full only when the work is complete. A total of 0 counts as complete.
  const Case cases[] = {
      {"render", 0, 400, "render [..............................]   0% 0/400"},
      {"render", 200, 400, "render [###############...............]  50% 200/400"},
      {"render", 399, 400, "render [#############################.]  99% 399/400"},
      {"render", 400, 400, "render [##############################] 100% 400/400"},
      {"", 1, 3, "[##########....................]  33% 1/3"},
      {"x", 9, 4, "x [##############################] 100% 4/4"},  // clamped
      {"x", -2, 4, "x [..............................]   0% 0/4"},
      {"x", 0, 0, "x [##############################] 100% 0/0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBar::BarLine(c.label, c.done, c.total), c.line);
  }
}

TEST(ProgressBarTest, DrawsOnlyOnChangeAndClearsAtTheEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    ProgressBar bar(file, true, 4, "go");
    bar.Update(1);
    bar.Update(1);  // same picture: no redraw
    bar.Update(4);
  }
  const std::string one = ProgressBar::BarLine("go", 1, 4);
  const std::string four = ProgressBar::BarLine("go", 4, 4);
  // Spaces over the last line's full width wipe it, and the final return leaves the cursor at the
  // start of the row.
  const std::string expected = "\r" + one + "\r" + four + "\r" + std::string(four.size(), ' ') + "\r";
  EXPECT_EQ(Contents(file), expected);
  std::fclose(file);
}

TEST(ProgressBarTest, WritesNothingWhenNotDrawing) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    ProgressBar bar(file, false, 10, "quiet");
    for (int64_t i = 0; i <= 10; ++i) bar.Update(i);
    bar.Finish();
  }
  EXPECT_EQ(Contents(file), "");
  // Finishing without having drawn writes nothing either.
  { ProgressBar bar(file, true, 10, "idle"); }
  EXPECT_EQ(Contents(file), "");
  std::fclose(file);
}

TEST(ProgressBarTest, OnlyATerminalCountsAsTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(ProgressBar::IsTerminal(file));
  std::fclose(file);
  EXPECT_FALSE(ProgressBar::IsTerminal(nullptr));

  int controller = -1, terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal";
  // The stream takes over the terminal descriptor, so fclose closes it and only the controller is
  // closed by hand.
  std::FILE* tty = fdopen(terminal, "w");
  ASSERT_NE(tty, nullptr);
  EXPECT_TRUE(ProgressBar::IsTerminal(tty));
  std::fclose(tty);
  ::close(controller);
}

}  // namespace
}  // namespace selv::media
