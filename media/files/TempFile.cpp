#include "media/files/TempFile.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "media/files/Concat.h"

namespace selv::media {

namespace {

// The file a chain of symbolic links leads to, which need not exist yet; a
// relative link is read from the folder the link lies in. A path that is no
// link is its own end; so is a chain that does not end (a loop), which is
// then replaced as given.
std::filesystem::path ThroughLinks(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // as the system follows them
  std::filesystem::path at = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) || ec) return at;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return path;
}

}  // namespace

TempFile::TempFile(std::filesystem::path target)
    : target_(std::move(target)), replaced_(ThroughLinks(target_)) {
  // A pipe or a device is written to as a stream: there is nothing to
  // replace, and a rename would put a regular file in its place.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(target_, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    stream_ = true;
    temp_ = target_;
    return;
  }
  // Hidden and tagged with the process id, so a directory listing of frames does not pick it
  // up and two renderers writing into one folder do not collide.
  // A link is written through: the file it leads to is replaced in its own
  // folder, and the link stays.
  std::string name = Concat(".", replaced_.filename().string(), ".", ::getpid(), ".tmp");
  temp_ = replaced_.parent_path() / name;
}

TempFile::~TempFile() {
  if (!committed_ && !stream_) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
  }
}

bool TempFile::Commit(std::string& error) {
  if (stream_) {
    committed_ = true;
    return true;
  }
  std::error_code ec;
  std::filesystem::rename(temp_, replaced_, ec);
  if (ec) {
    error = Concat("cannot move the finished file to '", target_.string(), "': ", ec.message());
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace selv::media
