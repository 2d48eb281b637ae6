// Runs a program to its end, with a time limit, and keeps what it printed.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Starts argv[0] (searched in PATH) in `workDir` with standard input from /dev/null and the
// current environment plus `env`. A run over `timeout` is killed with its process group.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& workDir, std::chrono::seconds timeout);

}  // namespace e2e
