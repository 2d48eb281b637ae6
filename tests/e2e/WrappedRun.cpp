/*
 * Builds command lines and shell text around vishost. RunVishostWrapped starts its command at
 * once, while a WineBatch only gathers script lines until Run writes them to "batch.sh" and
 * executes them in order. Logs and exit codes are therefore there to read only after Run.
 */
#include "WrappedRun.h"

#include <fstream>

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
  // sh -c takes the first word after the script as $0, here the byte count, and the wrapped
  // command as "$@": with 4096 it becomes `prlimit --fsize=4096 wine ...`. An ignored signal stays
  // ignored across exec, so the write returns an error and does not kill the program.
  return {"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=\"$0\" \"$@\"", std::to_string(bytes)};
}

// For example, it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted(1, '\'');
  for (char c : text) {
    if (c == '\'') {
      // Out of the quotes, an escaped quote, and in again.
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// Words joined by spaces into one shell line (appended one by one: GCC 12 warns wrongly about
// a literal added to a temporary string).
std::string Words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.append(word);
  }
  return line;
}

void WineBatch::Vishost(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"wine", ShellQuoted(WinPath(VishostExe()))};
  for (const std::string& arg : args) words.push_back(ShellQuoted(arg));
  // The redirections stay unquoted because the shell has to interpret them; names and paths are
  // quoted.
  words.insert(words.end(), {"--log", ShellQuoted(WinPath(Log(name))), "</dev/null", ">/dev/null", "2>&1"});
  Shell(Words(words));
  // Has to follow the vishost line directly, since any command between them would replace $?.
  Shell(Words({"echo", "$?", ">", ShellQuoted((folder_ / (name + ".exit")).string())}));
}

void WineBatch::Keep(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::string source = ShellQuoted(from.string());
  const std::string target = ShellQuoted(to.string());
  Shell(Words({"if [ -e", source, "]; then cp", source, target, "; else : >", target, "; fi"}));
}

ProcessResult WineBatch::Run(const std::vector<std::string>& options) const {
  const std::filesystem::path script = folder_ / "batch.sh";
  {
    // The inner block closes the stream, so the script is fully on disk before sh reads it.
    std::ofstream out(script);
    out << script_;
  }
  std::vector<std::string> argv = {
      (std::filesystem::path(SELV_E2E_WINE_ENV).parent_path() / "private-wine.sh").string()};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"sh", script.string()});
  // The limit covers the whole batch, not each vishost run.
  return RunProcess(argv, {}, folder_, std::chrono::seconds(240));
}

int WineBatch::ExitCode(const std::string& name) const {
  std::ifstream in(folder_ / (name + ".exit"));
  // Stays -1 when the exit file is missing or empty, as when the batch stopped before that run
  // ended.
  int code = -1;
  in >> code;
  return code;
}

}  // namespace e2e
