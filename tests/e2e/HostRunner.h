// Runs vishost.exe under Wine for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EventLines.h"
#include "Subprocess.h"
#include "unit/TempDir.h"

namespace e2e {

// The win32 build folder: $SELV_WIN32_DIR, else the one configured at build time.
std::filesystem::path Win32Dir();
std::filesystem::path VishostExe();
std::filesystem::path ProbeDll();
std::filesystem::path NoExportDll();

// The Windows name of a Unix path through Wine's Z: drive.
std::string WinPath(const std::filesystem::path& path);

// Runs `wine vishost.exe args...` in `workDir`, with a generous time limit.
ProcessResult RunVishost(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& workDir);

struct HostRun {
  ProcessResult process;
  std::vector<EventLine> host;   // vishost's --log
  std::vector<EventLine> probe;  // the probe's own log, timer ticks left out
  std::vector<EventLine> probeTimers;
};

std::string Describe(const HostRun& run);

class HostTest : public ::testing::Test {
 protected:
  // vishost with `args`, --log and then the probe plug-in as the last argument.
  HostRun RunProbe(std::vector<std::string> args, const std::map<std::string, std::string>& env = {});
  // vishost with exactly `args`; the probe's log variable is still set.
  HostRun Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

  std::filesystem::path Path(const std::string& name) const { return dir_.path / name; }

 private:
  TempDir dir_;
};

}  // namespace e2e
