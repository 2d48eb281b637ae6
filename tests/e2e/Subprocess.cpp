/*
 * Forks a child that runs the program with its output sent to two temporary files, polls it until
 * it exits or the deadline passes, then reads the files back and deletes them. Failures to start
 * show up in the result and are not thrown: a failed fork leaves exitCode at -1 with a message in
 * err, and a failed child reports 126 or 127.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& workDir, std::chrono::seconds timeout) {
  ProcessResult result;
  // Files, not pipes: Wine's helper processes may inherit the handles and outlive the program.
  static int counter = 0;
  // The process id keeps test processes apart, the counter the runs within one.
  std::filesystem::path base =
      std::filesystem::temp_directory_path() /
      ("selv-e2e-out-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::path outPath = base.string() + ".out", errPath = base.string() + ".err";

  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // A name given in `env` replaces the inherited entry, so the child never sees both.
    if (!env.count(name)) envStrings.push_back(entry);
  }
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  // These hold bare pointers into envStrings and argvCopy, so neither may change or go away before
  // the exec.
  std::vector<char*> envp, args;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (std::string& s : argvCopy) args.push_back(s.data());
  args.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    result.err = std::string("fork failed: ") + std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 means the files or the working folder could not be opened, 127 further down that the
    // exec failed; a program may also return these itself.
    if (in < 0 || out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }

  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // The child made itself a group leader, so the negative pid reaches its descendants in that
      // group too; the blocking wait then reaps it.
      result.timedOut = true;
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Death by a signal or a timeout keeps the default of -1.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  std::error_code ec;
  std::filesystem::remove(outPath, ec);
  std::filesystem::remove(errPath, ec);
  return result;
}

}  // namespace e2e
