#include "WrappedRun.h"

#include "HostRunner.h"

namespace e2e {

ProcessResult RunVishostWrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& workDir) {
  std::vector<std::string> argv = wrapper;
  argv.insert(argv.end(), {"wine", WinPath(VishostExe())});
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, env, workDir, std::chrono::seconds(90));
}

std::vector<std::string> FileSizeLimit(long bytes) {
  return {"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=\"$0\" \"$@\"", std::to_string(bytes)};
}

}  // namespace e2e
