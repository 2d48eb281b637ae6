// Arbitrary INI files into the headless private-profile reader and writer.
// Input: a section name line, a key name line, a value line, then the file's
// contents. Reads must agree with each other; a write of plain names and a
// plain value must read back, change only its own line (or add its section
// at the end) and keep every other line in order.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "backends/posix/IniFile.h"

namespace {

using namespace selv::posix;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct TempFile {
  TempFile()
      : path(std::filesystem::temp_directory_path() /
             ("selv-ini-fuzz-" + std::to_string(::getpid()) + ".ini")) {}
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::filesystem::path path;
};

std::string_view NextLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

// Lines as the reader sees them: split at line feeds, one carriage return
// dropped from each, no empty line after a final line feed.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::string line(NextLine(text));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsPlainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Letters, digits and underscores of the text; fallback when none.
std::string Plain(std::string_view text, const char* fallback) {
  std::string plain;
  for (char c : text) {
    if (IsPlainChar(c)) plain.push_back(c);
  }
  return plain.empty() ? fallback : plain;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void CheckReads(const std::filesystem::path& file, std::string_view section, std::string_view key,
                size_t bufferSize) {
  const std::optional<std::string> value = ReadIniValue(file, section, key);
  const int32_t number = ReadIniInt(file, section, key, -12345);
  Check(number == (value && !value->empty() ? ParseProfileInt(*value) : -12345));
  const std::string text = ReadIniString(file, section, key, "fallback", bufferSize);
  const std::string whole = value ? *value : std::string("fallback");
  Check(text == whole.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TempFile temp;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view section = NextLine(rest);
  const std::string_view key = NextLine(rest);
  const std::string_view valueLine = NextLine(rest);
  const std::string_view contents = rest;
  {
    std::ofstream out(temp.path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) return 0;
  }

  const size_t bufferSize = valueLine.empty() ? 260 : static_cast<uint8_t>(valueLine[0]);
  CheckReads(temp.path, section, key, bufferSize);
  (void)ParseProfileInt(valueLine);

  // A plain write and what it must leave behind.
  const std::string plainSection = Plain(section, "Sec");
  const std::string plainKey = Plain(key, "Key");
  const std::string plainValue = Plain(valueLine, "");
  const std::optional<std::string> otherBefore = ReadIniValue(temp.path, section, key);
  const std::vector<std::string> before = Lines(contents);
  if (!WriteIniString(temp.path, plainSection, plainKey, plainValue)) return 0;

  Check(ReadIniValue(temp.path, plainSection, plainKey) == plainValue);
  CheckReads(temp.path, plainSection, plainKey, bufferSize);
  if (!(SameName(section, plainSection) && SameName(key, plainKey))) {
    Check(ReadIniValue(temp.path, section, key) == otherBefore);
  }

  const std::vector<std::string> after = Lines(FileText(temp.path));
  const std::string entry = plainKey + "=" + plainValue;
  if (after.size() == before.size() + 2) {
    // A new section at the end.
    Check(std::equal(before.begin(), before.end(), after.begin()));
    Check(after[before.size()] == "[" + plainSection + "]" && after.back() == entry);
  } else if (after.size() == before.size() + 1) {
    // A new key inserted somewhere; everything else in order.
    size_t i = 0;
    while (i < before.size() && before[i] == after[i]) ++i;
    Check(after[i] == entry);
    Check(std::equal(before.begin() + static_cast<std::ptrdiff_t>(i), before.end(),
                     after.begin() + static_cast<std::ptrdiff_t>(i) + 1));
  } else {
    // A key replaced in place.
    Check(after.size() == before.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) {
        ++changed;
        Check(after[i] == entry);
      }
    }
    Check(changed <= 1);
  }
  return 0;
}
