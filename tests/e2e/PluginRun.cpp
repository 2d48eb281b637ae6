/*
 * Gives each test a plug-in folder of its own, so the options it sets lie beside the copied DLL.
 * The DLL runs there under vishost, whose log is parsed into events, while the native renderer
 * works on a fresh copy of the settings and skins. Options must be set before the run that should
 * see them.
 */
#include "PluginRun.h"

#include <fstream>
#include <sstream>

#include "backends/posix/IniFile.h"

namespace e2e {

std::filesystem::path PluginDll() { return Win32Dir() / "vis_kavex3.dll"; }
std::filesystem::path RendererExe() { return SELV_E2E_RENDER_BIN; }

PluginTest::PluginTest() {
  std::filesystem::create_directories(PluginFolder());
  std::filesystem::copy_file(PluginDll(), PluginFolder() / "vis_kavex3.dll");
}

void PluginTest::SetOption(const std::string& key, const std::string& value) {
  selv::posix::WriteIniString(PluginFolder() / "plugin.ini", "Selvarinth", key, value);
}

HostRun PluginTest::RunPlugin(std::vector<std::string> args) {
  return RunPlugin(std::move(args), dir_.path, {});
}

HostRun PluginTest::RunPlugin(std::vector<std::string> args, const std::filesystem::path& workDir,
                              const std::map<std::string, std::string>& env) {
  // A run that dies before logging then yields no events instead of the previous run's.
  std::filesystem::remove(Path("host.log"));
  args.insert(args.end(), {"--log", WinPath(Path("host.log")), WinPath(PluginFolder() / "vis_kavex3.dll")});
  // Only process and host are filled; the probe lists stay empty.
  HostRun run;
  run.process = RunVishost(args, env, workDir);
  run.host = ReadEventLines(Path("host.log"));
  return run;
}

ProcessResult PluginTest::RunRenderer(const std::vector<std::string>& args) {
  return RunRenderer(args, dir_.path);
}

ProcessResult PluginTest::RunRenderer(const std::vector<std::string>& args,
                                      const std::filesystem::path& workDir) {
  const std::filesystem::path settings = Path("renderer-settings");
  // Starting empty drops skins deleted since the last run, and copy_file below would throw on a
  // plugin.ini already there.
  std::filesystem::remove_all(settings);
  std::filesystem::create_directories(settings);
  // Both copies are optional: a test that set no option may have no plugin.ini.
  if (std::filesystem::exists(PluginFolder() / "plugin.ini")) {
    std::filesystem::copy_file(PluginFolder() / "plugin.ini", settings / "plugin.ini");
  }
  if (std::filesystem::exists(PluginFolder() / "selvskin")) {
    std::filesystem::copy(PluginFolder() / "selvskin", settings / "selvskin",
                          std::filesystem::copy_options::recursive);
  }
  std::vector<std::string> argv = {RendererExe().string(), "--plugin-dir", settings.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, {}, workDir, std::chrono::seconds(60));
}

std::string PluginTest::ReadIni() const {
  // Binary mode keeps line endings as written; a missing file gives an empty string.
  std::ifstream in(PluginFolder() / "plugin.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e
