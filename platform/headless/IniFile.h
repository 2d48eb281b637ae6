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
#include <string>
#include <string_view>

namespace selv::headless {

// The value of key in section, or nothing when the file, section or key is
// missing.
std::optional<std::string> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key);

int32_t ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int32_t defaultValue);

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize);

// False when the file could not be written; the file is then as it was.
bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);

// Replaces the file's contents by text as one step: the text is written to
// a new file beside it, flushed to the disk, and renamed over the old one.
// False (and the old file as it was) when any step fails.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text);

// The integer a private-profile read makes of a value's text.
int32_t ParseProfileInt(std::string_view text);

}  // namespace selv::headless
