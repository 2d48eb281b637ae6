// The services of this machine that the headless and the desktop platforms
// both stand on: the core's Windows paths mapped onto folders here, the
// private-profile reads and writes on INI files, folder listings, file
// reads, 8-bit pictures in memory, text in installed fonts (FreeType with
// fontconfig) and the installed font names, and the random source.
//
// It records nothing for tests: a platform that does (the headless one)
// records above it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/posix/IniFile.h"
#include "platform/Platform.h"
#include "platform/RandomSource.h"

namespace selv::posix {

class LocalServices {
 public:
  // The library's file as the core sees it; its folder maps to the plug-in folder.
  static constexpr const char* kLibraryFolder = "C:\\Plugins\\";
  static constexpr const char* kLibraryFile = "C:\\Plugins\\vis_kavex3.dll";
  // The host's settings folder and the user's data folder as the core sees
  // them, when they are set.
  static constexpr const char* kHostFolder = "C:\\Host\\";
  static constexpr const char* kUserDataFolder = "C:\\Users\\Player\\AppData\\";

  // Both folders start as the system's temporary folder.
  LocalServices();

  // Folders that stand for the library's folder and for the system's default
  // folder of bare INI names.
  void SetPluginDir(std::filesystem::path dir) { pluginDir_ = std::move(dir); }
  void SetProfileDir(std::filesystem::path dir) { profileDir_ = std::move(dir); }
  const std::filesystem::path& PluginDir() const { return pluginDir_; }
  const std::filesystem::path& ProfileDir() const { return profileDir_; }
  // Folders that stand for the host's settings folder and the user's data
  // folder (empty: the host names none, the user has none).
  void SetHostSettingsDir(std::filesystem::path dir) { hostDir_ = std::move(dir); }
  void SetUserDataDir(std::filesystem::path dir) { userDataDir_ = std::move(dir); }
  // Reports the library's folder as one that cannot be written (as a
  // read-only share), whatever the disk says.
  void SetPluginDirReadOnly(bool readOnly) { pluginDirReadOnly_ = readOnly; }
  // Attribute bits (read-only 0x01, archive 0x20, ...) that a folder listing
  // reports for this entry besides its directory bit, as the system keeps
  // bits that this machine's files do not have.
  void AddAttributes(const std::filesystem::path& entry, uint32_t bits) { extraAttributes_[entry] |= bits; }
  // The file name reported for every module handle.
  void SetModuleFileName(std::string name) { moduleFileName_ = std::move(name); }

  // A Windows path of the core as a path on this machine: the library's
  // folder maps to the plug-in folder, the host's and the user's folders to
  // theirs, a bare name to the profile folder. Empty for any other path, and
  // for a name that could leave its folder.
  std::filesystem::path MapPath(std::string_view windowsPath) const;

  // INI files that a write could not change (each once, in order): the
  // settings meant for them were not saved.
  const std::vector<std::filesystem::path>& FailedProfileWrites() const { return failedWrites_; }
  // The system's reason the first of them failed ("" when it gave none).
  const std::string& FirstFailedWriteReason() const { return failedWriteReason_; }

  // Text pictures from this factory instead of the font service (for tests).
  void SetTextPictureFactory(std::function<std::unique_ptr<TextPicture>()> factory) {
    textPictureFactory_ = std::move(factory);
  }
  // The installed fonts as the dialog lists them (by default fontconfig's
  // family names, taken on the first request).
  void SetScreenFontNames(std::vector<std::string> names) {
    screenFonts_ = std::move(names);
    screenFontsTaken_ = true;
  }

  // The port's services of the same names.
  std::string ModuleFileName() const { return moduleFileName_.substr(0, 259); }
  int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                         std::string_view file);
  std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string_view file, size_t bufferSize);
  void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file) {
    const ProfileEntry entry{std::string(key), std::string(value)};
    WriteProfileStrings(section, std::span<const ProfileEntry>(&entry, 1), file);
  }
  void WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                           std::string_view file);
  int32_t RandomInt(int32_t range) { return random_.Next(range); }
  std::vector<FolderEntry> ListFolder(std::string_view pattern);
  bool FolderWritable(std::string_view folder);
  std::string HostSettingsFolder() const { return hostDir_.empty() ? std::string() : kHostFolder; }
  std::string UserDataFolder() const { return userDataDir_.empty() ? std::string() : kUserDataFolder; }
  bool FileExists(std::string_view path);
  bool MakeFoldersFor(std::string_view file);
  bool ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes);
  std::unique_ptr<Picture8> CreatePicture(int32_t width, int32_t height);
  std::unique_ptr<TextPicture> CreateTextPicture();
  std::vector<std::string> ScreenFontNames();

 private:
  // The settings file's keys, parsed again only when its bytes changed
  // since (a font list reads a thousand keys of one file).
  const IniText& SettingsText(const std::filesystem::path& path);

  struct ReadFile {
    std::string bytes;
    IniText text;
  };
  std::map<std::filesystem::path, ReadFile> readFiles_;
  std::filesystem::path pluginDir_;
  std::filesystem::path profileDir_;
  std::filesystem::path hostDir_;
  std::filesystem::path userDataDir_;
  bool pluginDirReadOnly_ = false;
  std::map<std::filesystem::path, uint32_t> extraAttributes_;
  std::string moduleFileName_ = kLibraryFile;
  std::vector<std::filesystem::path> failedWrites_;
  std::string failedWriteReason_;
  RandomSource random_;
  std::function<std::unique_ptr<TextPicture>()> textPictureFactory_;
  std::vector<std::string> screenFonts_;
  bool screenFontsTaken_ = false;
};

}  // namespace selv::posix
