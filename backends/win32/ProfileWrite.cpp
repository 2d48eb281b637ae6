#include "backends/win32/ProfileWrite.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "backends/win32/ProfileEdit.h"
#include "backends/win32/ProfileRewrite.h"

namespace selv::win32 {

namespace {

// A settings file larger than this is left to the system to write as it does.
constexpr uint64_t kLargestCheckedFile = 16u << 20;

enum class ReadResult { kRead, kMissing, kFailed };

// The file opened for reading while others may have it open too, and its
// size when it is no larger than a settings file may be.
ReadResult OpenForReading(const std::string& path, HANDLE& file, uint64_t& size) {
  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                          : ReadResult::kFailed;
  }
  LARGE_INTEGER length{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length) || length.QuadPart < 0 ||
      static_cast<uint64_t>(length.QuadPart) > kLargestCheckedFile) {
    CloseHandle(file);
    return ReadResult::kFailed;
  }
  size = static_cast<uint64_t>(length.QuadPart);
  return ReadResult::kRead;
}

// The whole file.
ReadResult ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t size = 0;
  const ReadResult opened = OpenForReading(path, file, size);
  if (opened != ReadResult::kRead) return opened;
  text.resize(static_cast<size_t>(size));
  DWORD read = 0;
  const bool ok =
      text.empty() ||
      (ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) && read == text.size());
  CloseHandle(file);
  return ok ? ReadResult::kRead : ReadResult::kFailed;
}

// A new file with exactly these bytes, on the disk.
bool WriteNewFile(const std::string& path, const std::string& text) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok =
      text.empty() || (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size());
  ok = ok && FlushFileBuffers(file) != 0;
  ok = CloseHandle(file) && ok;
  return ok;
}

// The system keeps settings files it has read; after the file changed under
// it, it is made to read the file again.
void ForgetCachedProfile(const std::string& path) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

}  // namespace

bool ProfileFileUnsafe(const std::string& file) {
  if (file.find_first_of("\\/") == std::string::npos) return false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  uint64_t size = 0;
  const ReadResult opened = OpenForReading(file, handle, size);
  if (opened == ReadResult::kRead) CloseHandle(handle);
  return opened == ReadResult::kFailed;
}

ProfileWrite WriteProfileStringsSafely(const std::string& section, std::span<const ProfileEntry> entries,
                                       const std::string& file) {
  auto systemWrite = [&](const std::string& path) {
    bool ok = true;
    for (const ProfileEntry& entry : entries) {
      ok = ok && WritePrivateProfileStringA(section.c_str(), entry.key.c_str(), entry.value.c_str(),
                                            path.c_str()) != 0;
    }
    return ok ? ProfileWrite::kWritten : ProfileWrite::kFailed;
  };
  // A bare name is looked for where the system keeps such files, not here.
  if (file.find_first_of("\\/") == std::string::npos) return systemWrite(file);
  std::string before;
  const ReadResult read = ReadWholeFile(file, before);
  if (read == ReadResult::kFailed) return ProfileWrite::kUnsafe;
  // Text of two bytes a character is the system's to write: it reads and
  // writes it as such.
  if (!ProfileTextCheckable(before)) return systemWrite(file);

  const std::string text = ProfileTextWithKeys(before, section, entries);
  static std::atomic<unsigned> counter{0};
  const std::string copy =
      file + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  std::string after;
  // The copy as it reached the disk, with every key of the old text.
  const bool ok =
      ProfileRewriteComplete(before, text, section, entries) && WriteNewFile(copy, text) &&
      ReadWholeFile(copy, after) == ReadResult::kRead && after == text &&
      MoveFileExA(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(copy.c_str());
  ForgetCachedProfile(file);
  return ok ? ProfileWrite::kWritten : ProfileWrite::kFailed;
}

}  // namespace selv::win32
