// Whole-file reads of outside files (settings, skins) that cannot hang or
// swallow memory: the file is opened without waiting, so that a named pipe
// or a device does not block, and read only when it is a regular file no
// larger than the caller allows.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace selv::posix {

enum class FileRead {
  kRead,     // the whole file is in the buffer
  kMissing,  // no file of that name (the folder may be missing too)
  kRefused,  // there is one, but it is not a regular file, is too large or cannot be read
};

// Bytes is any contiguous container of bytes (std::string, std::vector<uint8_t>).
template <typename Bytes>
FileRead ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, Bytes& bytes) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::kMissing : FileRead::kRefused;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= maxBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok ? FileRead::kRead : FileRead::kRefused;
}

}  // namespace selv::posix
