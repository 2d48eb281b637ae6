// A file written under a temporary name beside its target and renamed onto
// the target only once it is complete, so that a failed write never leaves a
// partial file under the target's name. A target that is a symbolic link is
// written through: the file it leads to is replaced, and the link stays. A
// target that is a pipe or a device is written to directly, as a stream.
#pragma once

#include <filesystem>
#include <string>

namespace selv::media {

class TempFile {
 public:
  explicit TempFile(std::filesystem::path target);
  // Removes the temporary file unless it was committed.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Where to write: in the folder of the file replaced, so the rename stays on one file system.
  const std::filesystem::path& Path() const { return temp_; }
  // The target as given, for messages.
  const std::filesystem::path& Target() const { return target_; }

  // Renames the written file onto the target. False, with a message, when that fails; the
  // temporary file then goes with this object.
  [[nodiscard]] bool Commit(std::string& error);

 private:
  std::filesystem::path target_;
  // The file the commit replaces: the target, or the end of its links.
  std::filesystem::path replaced_;
  std::filesystem::path temp_;
  bool committed_ = false;
  bool stream_ = false;
};

}  // namespace selv::media
