/*
 * Reads settings from INI files and writes them back. A read loads the file's bytes, parses them
 * once into a map of sections to maps of keys, both under folded names, and answers from that; the
 * integer and string reads put their defaults and limits on top of the lookup. A write does not
 * use the parsed form: it changes keys in the list of the file's lines and passes the joined text
 * to ReplaceFile. The parsed text holds its own copies, so one made before a write goes on giving
 * the old values.
 */
#include "backends/posix/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "platform/ProfileText.h"

namespace selv::posix {

namespace {

using profile_text::FindSection;
using profile_text::Folded;
using profile_text::IsBlank;
using profile_text::LinesOf;
using profile_text::ParseKeyLine;
using profile_text::SectionName;
using profile_text::Trim;

// Takes off one matching pair only, so a value quoted twice keeps its inner quotes. The size test
// keeps a lone quote character, which is both front and back, from being stripped twice.
std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return v;
}

}  // namespace

FileRead ReadSettingsFile(const std::filesystem::path& file, std::string& bytes) {
  return ReadRegularFile(file, kLargestSettingsFile, bytes);
}

IniText IniText::Parse(std::string_view text) {
  IniText ini;
  // Null before the first section and inside a repeated one, so key lines there are dropped. The
  // pointer survives later insertions, since an unordered_map does not move its elements when it
  // grows.
  std::unordered_map<std::string, std::string>* keys = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (const auto name = SectionName(line)) {
      // The first section of a name is the one read; a later one of the
      // same name is not.
      const auto [it, added] = ini.sections_.try_emplace(Folded(*name));
      keys = added ? &it->second : nullptr;
      continue;
    }
    if (keys == nullptr) continue;
    // try_emplace leaves an existing key alone, so the first of two lines for the same key wins.
    if (const auto kv = ParseKeyLine(line)) keys->try_emplace(Folded(kv->key), StripQuotes(kv->value));
  }
  return ini;
}

IniText IniText::Read(const std::filesystem::path& file) {
  std::string bytes;
  ReadSettingsFile(file, bytes);
  return Parse(bytes);
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(Folded(section));
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(Folded(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<std::string> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key) {
  return IniText::Read(file).Value(section, key);
}

// Text without digits gives 0. "0x1F" gives 31 and "-12" gives -12, while "010" is decimal 10,
// since a leading zero alone does not change the base.
int32_t ParseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char p = text[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;  // wraps like the system's conversion
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      break;
    // Letters count as digits up to here whatever the base, so this is what ends "12ab" at 12 and
    // "0b102" at 2.
    if (digit >= base) break;
    value = value * base + digit;
  }
  // Negating while still unsigned keeps "-2147483648" well defined; 4294967295 wraps to -1.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int32_t ReadIniInt(const IniText& text, std::string_view section, std::string_view key,
                   int32_t defaultValue) {
  const auto value = text.Value(section, key);
  // An empty value counts as missing, but one such as "abc" is parsed and gives 0, not the
  // default.
  if (!value || value->empty()) return defaultValue;
  return ParseProfileInt(*value);
}

std::string ReadIniString(const IniText& text, std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize) {
  // Without this, bufferSize - 1 below would wrap to a huge limit.
  if (bufferSize == 0) return {};
  const auto value = text.Value(section, key);
  // Like the system, the default loses its trailing blanks but keeps its leading ones.
  while (!defaultValue.empty() && IsBlank(defaultValue.back())) defaultValue.remove_suffix(1);
  // Unlike the integer read, a key that is there with an empty value gives the empty string, not
  // the default.
  std::string result = value ? *value : std::string(defaultValue);
  // One place is held back for a terminator: a bufferSize of 5 gives at most 4 characters.
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

int32_t ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int32_t defaultValue) {
  return ReadIniInt(IniText::Read(file), section, key, defaultValue);
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize) {
  return ReadIniString(IniText::Read(file), section, key, defaultValue, bufferSize);
}

namespace {

bool WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  return ReplaceFile(file, profile_text::TextOf(lines));
}

}  // namespace

bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
  const ProfileEntry entry{std::string(key), std::string(value)};
  return WriteIniStrings(file, section, std::span<const ProfileEntry>(&entry, 1));
}

bool WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const ProfileEntry> entries) {
  std::string before;
  // Only a refused read stops the write; a file that does not exist yet goes on and is created.
  if (ReadSettingsFile(file, before) == FileRead::kRefused) return false;
  std::vector<std::string> lines = LinesOf(before);
  profile_text::SetKeys(lines, section, entries);
  return WriteLines(file, lines);
}

bool ReplaceFile(const std::filesystem::path& file, std::string_view text) {
  if (file.empty()) return false;
  std::error_code ec;
  // The error is ignored because a folder that is still missing makes the open below fail.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The new text goes to a file of its own beside the old one, which is
  // replaced only once the new one is complete and on the disk: a full disk
  // or a crash half-way leaves the old file as it was.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = file;
  // The process id keeps two processes apart and the counter two calls in one process. Staying in
  // the same folder keeps the rename within one file system.
  temp += ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is tried again with ok still true; a short write just advances done.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The old file's permissions carry over to its replacement.
  struct stat old {};
  // When there is no old file, stat fails and the new one keeps the mode that open gave it.
  if (ok && ::stat(file.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  // The calls stand before "&& ok" so that the descriptor is closed even after an earlier failure.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace selv::posix
