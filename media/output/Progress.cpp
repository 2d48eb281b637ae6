/*
 * Draws a progress bar on one terminal line and rubs it out again. Update gets the text from
 * BarLine, returns early when it equals the text last drawn, and otherwise rewrites the line from
 * a carriage return; Finish, which the destructor also calls, covers it with blanks. Both go by
 * shown_, the text now on the terminal, which is empty while nothing is drawn.
 */
#include "media/output/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "media/files/Concat.h"

namespace selv::media {
namespace {

constexpr int64_t kBarCells = 30;

}  // namespace

ProgressBar ProgressBar::OnStderr(int64_t total, std::string label) {
  return ProgressBar(stderr, IsTerminal(stderr), total, std::move(label));
}

ProgressBar::ProgressBar(std::FILE* stream, bool draw, int64_t total, std::string label)
    : stream_(stream), draw_(draw && stream != nullptr), total_(total), label_(std::move(label)) {}

ProgressBar::~ProgressBar() { Finish(); }

bool ProgressBar::IsTerminal(std::FILE* stream) {
  if (!stream) return false;
  const int fd = ::fileno(stream);
  return fd >= 0 && ::isatty(fd) == 1;
}

std::string ProgressBar::BarLine(const std::string& label, int64_t done, int64_t total) {
  const int64_t shownTotal = std::max<int64_t>(total, 0);
  // The clamp keeps the cells within 0..30; a done beyond the total would make the count of dots
  // negative, and huge once cast to size_t. 2 of 4 gives 15 cells and 50%.
  const int64_t shownDone = std::clamp<int64_t>(done, 0, shownTotal);
  // An empty job counts as complete.
  const int64_t cells = shownTotal == 0 ? kBarCells : shownDone * kBarCells / shownTotal;
  const int64_t percent = shownTotal == 0 ? 100 : shownDone * 100 / shownTotal;
  std::string line = label.empty() ? "[" : Concat(label, " [");
  line.append(static_cast<size_t>(cells), '#');
  line.append(static_cast<size_t>(kBarCells - cells), '.');
  line += "] ";
  const std::string percentText = Concat(percent, "%");
  // Pads the percentage to the four characters of "100%", so the text after it does not shift.
  line.append(4 - std::min<size_t>(percentText.size(), 4), ' ');
  line += Concat(percentText, " ", shownDone, "/", shownTotal);
  return line;
}

void ProgressBar::Update(int64_t done) {
  if (!draw_) return;
  std::string line = BarLine(label_, done, total_);
  if (line == shown_) return;
  // Blanks cover what a longer earlier line left.
  const size_t width = std::max(line.size(), shown_.size());
  std::fputc('\r', stream_);
  std::fputs(line.c_str(), stream_);
  for (size_t i = line.size(); i < width; ++i) std::fputc(' ', stream_);
  std::fflush(stream_);
  shown_ = std::move(line);
}

void ProgressBar::Finish() {
  // An empty shown_ means the line is already clear, so the destructor writes nothing after an
  // explicit Finish.
  if (!draw_ || shown_.empty()) return;
  std::fputc('\r', stream_);
  for (size_t i = 0; i < shown_.size(); ++i) std::fputc(' ', stream_);
  std::fputc('\r', stream_);
  std::fflush(stream_);
  shown_.clear();
}

}  // namespace selv::media
