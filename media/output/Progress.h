// A one-line progress bar for long renders. It draws only on a terminal, so
// redirected or piped error output stays free of control characters, and it
// clears its line when done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace selv::media {

class ProgressBar {
 public:
  // Draws on stderr when stderr is a terminal, otherwise writes nothing.
  static ProgressBar OnStderr(int64_t total, std::string label);
  // Draws on stream when draw is true.
  ProgressBar(std::FILE* stream, bool draw, int64_t total, std::string label);
  // Clears the line, as Finish does.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  static bool IsTerminal(std::FILE* stream);

  // Shows done of total steps; redraws only when the picture of the bar changes.
  void Update(int64_t done);
  // Clears the bar's line and leaves the cursor at its start. Later updates draw again.
  void Finish();

  // The line Update draws, without the leading carriage return: "label [####....]  50% 2/4".
  static std::string BarLine(const std::string& label, int64_t done, int64_t total);

 private:
  std::FILE* stream_;
  bool draw_;
  int64_t total_;
  std::string label_;
  std::string shown_;
};

}  // namespace selv::media
