#include "backends/win32/ProfileWrite.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "backends/win32/ProfileRewrite.h"

namespace selv::win32 {

namespace {

// A settings file larger than this is left to the system to write as it does.
constexpr uint64_t kLargestCheckedFile = 16u << 20;

enum class ReadResult { kRead, kMissing, kFailed };

// The whole file, read while others may have it open too.
ReadResult ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                          : ReadResult::kFailed;
  }
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<uint64_t>(size.QuadPart) <= kLargestCheckedFile;
  if (ok) {
    text.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = text.empty() || (ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) &&
                          read == text.size());
  }
  CloseHandle(file);
  return ok ? ReadResult::kRead : ReadResult::kFailed;
}

// A new file with exactly these bytes (flushed once the keys are in it).
bool WriteNewFile(const std::string& path, const std::string& text) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok =
      text.empty() || (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size());
  ok = CloseHandle(file) && ok;
  return ok;
}

// The file's bytes on the disk.
bool FlushFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = FlushFileBuffers(file) != 0;
  return CloseHandle(file) != 0 && ok;
}

// The system keeps settings files it has read; after the file changed under
// it, it is made to read the file again.
void ForgetCachedProfile(const std::string& path) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

}  // namespace

bool WriteProfileStringsSafely(const std::string& section, std::span<const ProfileEntry> entries,
                               const std::string& file) {
  auto writeAll = [&](const std::string& path) {
    bool ok = true;
    for (const ProfileEntry& entry : entries) {
      ok = ok && WritePrivateProfileStringA(section.c_str(), entry.key.c_str(), entry.value.c_str(),
                                            path.c_str()) != 0;
    }
    return ok;
  };
  // A bare name is looked for where the system keeps such files, not here.
  if (file.find_first_of("\\/") == std::string::npos) return writeAll(file);
  std::string before;
  const ReadResult read = ReadWholeFile(file, before);
  // A file that cannot be read (locked, too large) or whose text cannot be
  // checked is written as the system writes it: nothing is lost that the
  // system would not lose anyway.
  if (read == ReadResult::kFailed || !ProfileTextCheckable(before)) return writeAll(file);

  static std::atomic<unsigned> counter{0};
  const std::string copy =
      file + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  bool ok = WriteNewFile(copy, before) && writeAll(copy);
  // The copy as it reached the disk, not as the system remembers it.
  ForgetCachedProfile(copy);
  std::string after;
  ok = ok && FlushFile(copy) && ReadWholeFile(copy, after) == ReadResult::kRead &&
       ProfileRewriteComplete(before, after, section, entries) &&
       MoveFileExA(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(copy.c_str());
  ForgetCachedProfile(file);
  return ok;
}

}  // namespace selv::win32
