// INI files with the semantics of the system's private-profile functions:
// case-insensitive section and key names, values trimmed of blanks and of
// one pair of enclosing quotes, integer reads that take an optional sign and
// the leading digits, writes that create what is missing and keep every
// other line of the file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/posix/RegularFile.h"
#include "platform/Platform.h"

namespace selv::posix {

// A settings file larger than this is neither read nor replaced.
constexpr size_t kLargestSettingsFile = 16u << 20;

// The bytes of a settings file: regular files only, at most
// kLargestSettingsFile (a pipe or device in its place is refused at once).
FileRead ReadSettingsFile(const std::filesystem::path& file, std::string& bytes);

// A settings file's text parsed once, for many reads of its keys: the first
// section of each name and its first line of each key, as the system looks
// them up.
class IniText {
 public:
  IniText() = default;
  static IniText Parse(std::string_view text);
  // A file that is missing or cannot be read has no keys.
  static IniText Read(const std::filesystem::path& file);

  // The value of key in section, or nothing when the section or key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

 private:
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

int32_t ReadIniInt(const IniText& text, std::string_view section, std::string_view key, int32_t defaultValue);

std::string ReadIniString(const IniText& text, std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize);

// The value of key in section, or nothing when the file, section or key is
// missing.
std::optional<std::string> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key);

int32_t ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int32_t defaultValue);

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize);

// False when the file could not be written; the file is then as it was. A
// file that is there but cannot be read is not replaced.
bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);

// The keys written in order, as one WriteIniString each would leave the
// file, with the file replaced once; false (the file as it was) on failure.
bool WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const ProfileEntry> entries);

// Replaces the file's contents by text as one step: the text is written to
// a new file beside it, flushed to the disk, and renamed over the old one.
// False (and the old file as it was) when any step fails.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text);

// The integer a private-profile read makes of a value's text.
int32_t ParseProfileInt(std::string_view text);

}  // namespace selv::posix
