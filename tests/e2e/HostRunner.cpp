/*
 * Runs vishost under Wine and collects what it and the probe plug-in logged. A run clears the old
 * logs, starts the process with the probe's log path in its environment, and parses both logs once
 * the process call returns. The probe variant only adds arguments before handing over to the
 * general one.
 */
#include "HostRunner.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

// A non-empty environment variable overrides the folder compiled in; an empty one counts as unset.
std::filesystem::path Win32Dir() {
  const char* fromEnv = std::getenv("SELV_WIN32_DIR");
  return fromEnv != nullptr && *fromEnv != '\0' ? std::filesystem::path(fromEnv)
                                                : std::filesystem::path(SELV_E2E_WIN32_DIR);
}

std::filesystem::path VishostExe() { return Win32Dir() / "vishost.exe"; }
std::filesystem::path ProbeDll() { return Win32Dir() / "vis_probe.dll"; }
std::filesystem::path NoExportDll() { return Win32Dir() / "vis_noexport.dll"; }

std::string WinPath(const std::filesystem::path& path) {
  // Wine maps drive Z: to the Unix root by default, so /tmp/a.log becomes Z:\tmp\a.log. The path
  // must be absolute for the prefix to make sense.
  std::string text = "Z:" + std::filesystem::absolute(path).lexically_normal().string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

ProcessResult RunVishost(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& workDir) {
  std::vector<std::string> argv = {"wine", WinPath(VishostExe())};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, env, workDir, std::chrono::seconds(90));
}

std::string Describe(const HostRun& run) {
  std::ostringstream text;
  text << "exit " << run.process.exitCode << (run.process.timedOut ? " (timed out)" : "") << "\nstderr:\n"
       << run.process.err << "host log:\n";
  for (const EventLine& line : run.host) text << "  " << line.raw << "\n";
  text << "probe log:\n";
  for (const EventLine& line : run.probe) text << "  " << line.raw << "\n";
  return text.str();
}

// The arguments are taken by value so they can be extended; the caller's options stay ahead of the
// log option and the DLL path.
HostRun HostTest::RunProbe(std::vector<std::string> args, const std::map<std::string, std::string>& env) {
  args.push_back("--log");
  args.push_back(WinPath(Path("host.log")));
  args.push_back(WinPath(ProbeDll()));
  return Run(args, env);
}

HostRun HostTest::Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  // Old logs go first, so a run that writes none yields empty lists instead of an earlier run's
  // lines. Removing a file that does not exist is no error.
  std::filesystem::remove(Path("host.log"));
  std::filesystem::remove(Path("probe.log"));
  std::map<std::string, std::string> fullEnv = env;
  // Set after the copy, so it replaces any value the caller passed for this variable.
  fullEnv["VIS_PROBE_LOG"] = WinPath(Path("probe.log"));
  HostRun run;
  run.process = RunVishost(args, fullEnv, dir_.path);
  run.host = ReadEventLines(Path("host.log"));
  // Timer events are kept apart, so the order of the other probe events can be checked without
  // them in between.
  for (EventLine& line : ReadEventLines(Path("probe.log")))
    (line.event == "timer" ? run.probeTimers : run.probe).push_back(std::move(line));
  return run;
}

}  // namespace e2e
