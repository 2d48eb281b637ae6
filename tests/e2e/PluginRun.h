// Runs the real plug-in DLL in vishost.exe under Wine, from a folder of its
// own that holds its "plugin.ini" and skins, and the native renderer on the
// same input, so both sides can be compared.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "HostRunner.h"
#include "PngFile.h"

namespace e2e {

std::filesystem::path PluginDll();
std::filesystem::path RendererExe();

class PluginTest : public ::testing::Test {
 protected:
  PluginTest();
  // The folder the DLL is copied into: "plugin.ini" and "selvskin" live here.
  std::filesystem::path PluginFolder() const { return dir_.path / "plugin"; }
  std::filesystem::path Path(const std::string& name) const { return dir_.path / name; }
  void SetOption(const std::string& key, const std::string& value);
  // vishost with args, its log, then the DLL.
  HostRun RunPlugin(std::vector<std::string> args);
  // The same, run in workDir with these environment variables added.
  HostRun RunPlugin(std::vector<std::string> args, const std::filesystem::path& workDir,
                    const std::map<std::string, std::string>& env);
  // The renderer on the same folder of settings (a copy, so the runs stay apart).
  ProcessResult RunRenderer(const std::vector<std::string>& args);
  // The same, run in workDir.
  ProcessResult RunRenderer(const std::vector<std::string>& args, const std::filesystem::path& workDir);
  std::string ReadIni() const;

 private:
  TempDir dir_;
};

}  // namespace e2e
