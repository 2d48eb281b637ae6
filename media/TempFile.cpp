#include "media/TempFile.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "media/Concat.h"

namespace selv::media {

TempFile::TempFile(std::filesystem::path target) : target_(std::move(target)) {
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
  std::string name = Concat(".", target_.filename().string(), ".", ::getpid(), ".tmp");
  temp_ = target_.parent_path() / name;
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
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    error = Concat("cannot move the finished file to '", target_.string(), "': ", ec.message());
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace selv::media
