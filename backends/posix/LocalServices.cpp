#include "backends/posix/LocalServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "backends/posix/FontText.h"
#include "backends/posix/MemoryPicture.h"
#include "backends/posix/RegularFile.h"
#include "platform/FolderOrder.h"

namespace selv::posix {

LocalServices::LocalServices() {
  std::error_code ec;
  pluginDir_ = std::filesystem::temp_directory_path(ec);
  profileDir_ = pluginDir_;
}

std::filesystem::path LocalServices::MapPath(std::string_view windowsPath) const {
  std::string_view rest = windowsPath;
  std::filesystem::path base;
  const std::pair<std::string_view, const std::filesystem::path*> folders[] = {
      {kLibraryFolder, &pluginDir_}, {kHostFolder, &hostDir_}, {kUserDataFolder, &userDataDir_}};
  for (const auto& [folder, dir] : folders) {
    if (!dir->empty() && rest.size() >= folder.size() && rest.substr(0, folder.size()) == folder) {
      base = *dir;
      rest.remove_prefix(folder.size());
      break;
    }
  }
  if (base.empty()) {
    // A bare name lives in the default folder; the core builds no other
    // paths, so anything else names nothing.
    if (rest.find('\\') != std::string_view::npos || rest.find('/') != std::string_view::npos) return {};
    base = profileDir_;
  }
  // The rest is names separated by backslashes. A name that could climb out
  // of the folder ("..", "."), is empty, or holds this system's separator
  // (a name the system would never list) makes the whole path name nothing,
  // so a name read from a folder listing cannot reach another folder.
  std::filesystem::path mapped = base;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t end = std::min(rest.find('\\', start), rest.size());
    const std::string_view name = rest.substr(start, end - start);
    const bool last = end == rest.size();
    if (name.empty() && last) break;  // a folder path ends with its backslash
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return {};
    mapped /= std::string(name);
    start = end + 1;
  }
  return mapped;
}

int32_t LocalServices::ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                      std::string_view file) {
  return ReadIniInt(SettingsText(MapPath(file)), section, key, defaultValue);
}

std::string LocalServices::ReadProfileString(std::string_view section, std::string_view key,
                                             std::string_view defaultValue, std::string_view file,
                                             size_t bufferSize) {
  return ReadIniString(SettingsText(MapPath(file)), section, key, defaultValue, bufferSize);
}

const IniText& LocalServices::SettingsText(const std::filesystem::path& path) {
  // Reading the bytes again is cheap; parsing them is what is saved.
  std::string bytes;
  ReadSettingsFile(path, bytes);
  auto it = readFiles_.find(path);
  if (it == readFiles_.end() || it->second.bytes != bytes) {
    IniText text = IniText::Parse(bytes);
    it = readFiles_.insert_or_assign(path, ReadFile{std::move(bytes), std::move(text)}).first;
  }
  return it->second.text;
}

void LocalServices::WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                                        std::string_view file) {
  const std::filesystem::path path = MapPath(file);
  readFiles_.erase(path);
  errno = 0;
  if (WriteIniStrings(path, section, entries)) return;
  const int reason = errno;
  if (failedWrites_.empty()) failedWriteReason_ = reason != 0 ? std::strerror(reason) : "";
  if (std::find(failedWrites_.begin(), failedWrites_.end(), path) == failedWrites_.end())
    failedWrites_.push_back(path);
}

std::vector<FolderEntry> LocalServices::ListFolder(std::string_view pattern) {
  std::vector<FolderEntry> entries;
  // Only the "folder\*" form is used: list everything in the folder.
  std::string_view folder = pattern;
  const size_t star = folder.rfind('*');
  if (star != std::string_view::npos) folder = folder.substr(0, star);
  const std::filesystem::path dir = MapPath(folder);
  if (dir.empty()) return entries;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') continue;  // hidden here, as the system hides them
    // A backslash is legal in a name here but can never be part of one on
    // the system the core is written for: such an entry is not listed.
    if (name.find('\\') != std::string::npos) continue;
    std::error_code typeEc;
    FolderEntry e{name, entry.is_directory(typeEc) ? kAttributeDirectory : 0x20u};
    if (const auto extra = extraAttributes_.find(entry.path()); extra != extraAttributes_.end())
      e.attributes |= extra->second;
    entries.push_back(std::move(e));
  }
  // In the port's order (the directory order here is the file system's).
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return FolderOrderBefore(a.name, b.name); });
  return entries;
}

bool LocalServices::FolderWritable(std::string_view folder) {
  const std::filesystem::path dir = MapPath(folder);
  if (dir.empty()) return false;
  if (pluginDirReadOnly_ && dir == pluginDir_) return false;
  // Whether a file can really be made there (permissions alone do not tell
  // for every user, nor for a read-only mount).
  const std::filesystem::path probe = dir / (".selvarinth-write-test-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool LocalServices::FileExists(std::string_view path) {
  const std::filesystem::path file = MapPath(path);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool LocalServices::MakeFoldersFor(std::string_view file) {
  const std::filesystem::path mapped = MapPath(file);
  if (mapped.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(mapped.parent_path(), ec);
  return std::filesystem::is_directory(mapped.parent_path(), ec);
}

bool LocalServices::ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  const std::filesystem::path file = MapPath(path);
  return !file.empty() && ReadRegularFile(file, maxBytes, bytes) == FileRead::kRead;
}

std::unique_ptr<Picture8> LocalServices::CreatePicture(int32_t width, int32_t height) {
  return std::make_unique<MemoryPicture>(width, height);
}

std::vector<std::string> LocalServices::ScreenFontNames() {
  if (!screenFontsTaken_) {
    screenFontsTaken_ = true;
    screenFonts_ = InstalledFamilyNames();
  }
  return screenFonts_;
}

std::unique_ptr<TextPicture> LocalServices::CreateTextPicture() {
  if (textPictureFactory_) return textPictureFactory_();
  return std::make_unique<FontText>();
}

}  // namespace selv::posix
