// vishost under Wine in ways the suite's shared session does not give: inside a wrapper command
// (a file size limit that cuts writes short as a full disk does), or as a batch of runs in a
// Wine session of its own (private-wine.sh: a display with two monitors, folders mounted
// read-only).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace e2e {

// `wrapper... wine vishost.exe args...` in `workDir`.
ProcessResult RunVishostWrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& workDir);

// A wrapper that limits the files the command writes to `bytes`, a write past the limit failing
// as on a full disk (the signal for it ignored).
std::vector<std::string> FileSizeLimit(long bytes);

// A shell script of vishost runs and file steps, run in one private Wine session; each run
// leaves FOLDER/NAME.log (its --log) and FOLDER/NAME.exit (its exit code).
class WineBatch {
 public:
  explicit WineBatch(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // vishost with `args` and its log; the plug-in (or any last argument) is among the args.
  void Vishost(const std::string& name, const std::vector<std::string>& args);
  // A shell command line, as it is.
  void Shell(const std::string& line) { script_ += line + "\n"; }
  // Copies `from` to `to` if it exists (an empty `to` otherwise).
  void Keep(const std::filesystem::path& from, const std::filesystem::path& to);

  // Runs the script through private-wine.sh with `options` before it.
  ProcessResult Run(const std::vector<std::string>& options) const;

  int ExitCode(const std::string& name) const;
  std::filesystem::path Log(const std::string& name) const { return folder_ / (name + ".log"); }

 private:
  std::filesystem::path folder_;
  std::string script_;
};

// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

// Exit code of private-wine.sh when what it was asked for cannot be had here.
constexpr int kPrivateWineUnavailable = 77;

}  // namespace e2e
