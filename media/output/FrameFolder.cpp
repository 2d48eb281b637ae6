/*
 * Collects a run's numbered files in a hidden staging folder and puts them in place by renaming.
 * Open picks the staging place: inside the target when that exists, otherwise beside it, so that
 * the whole folder can be renamed. Write may run on several threads, but all writes must be over
 * before Commit, which closes the staging descriptor they share. Discard undoes whatever the
 * fields record as made or moved, and the destructor calls it unless the run was committed or
 * already discarded.
 */
#include "media/output/FrameFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "media/files/Concat.h"
#include "media/files/WriteAll.h"

namespace selv::media {

FrameFolder::FrameFolder(std::filesystem::path folder, NameOf name)
    : folder_(std::move(folder)), name_(name) {}

std::unique_ptr<FrameFolder> FrameFolder::Open(std::filesystem::path folder, NameOf name,
                                               std::string& error) {
  const std::string message = "cannot create the folder " + folder.string();
  // "frames/" names the folder "frames".
  if (folder.has_parent_path() && !folder.has_filename()) folder = folder.parent_path();
  // Made this early so that every later failure can undo its steps through Discard.
  std::unique_ptr<FrameFolder> f(new FrameFolder(folder, name));
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(folder, ec);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) {
      error = message;
      return nullptr;
    }
    f->inside_ = true;
    f->staging_ = folder / Concat(".frames.", ::getpid(), ".tmp");
  } else {
    // A link that leads nowhere is not replaced by a folder.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) {
      error = message;
      return nullptr;
    }
    const std::filesystem::path parent = folder.parent_path();
    // Climbs to the topmost missing folder. With only "a" present, "a/b/c/frames" leaves
    // madeAbove_ at "a/b". A relative path ends at the empty path, an absolute one at the root,
    // which is its own parent.
    for (std::filesystem::path p = parent; !p.empty() && !std::filesystem::exists(p, ec);
         p = p.parent_path()) {
      f->madeAbove_ = p;
      if (p == p.parent_path()) break;
    }
    std::error_code made;
    if (!parent.empty()) std::filesystem::create_directories(parent, made);
    if (made) {
      f->Discard();
      error = message;
      return nullptr;
    }
    f->staging_ = parent / Concat(".", folder.filename().string(), ".", ::getpid(), ".tmp");
  }
  // Tagged with the process id: one left by an earlier run of the same id is
  // that run's and goes.
  std::error_code made;
  std::filesystem::remove_all(f->staging_, made);
  // create_directory returns false without an error when the folder is still there, so leftovers
  // that could not be removed are refused too.
  if (!std::filesystem::create_directory(f->staging_, made) || made) {
    f->Discard();
    error = message;
    return nullptr;
  }
  f->stagingFd_ = ::open(f->staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f->stagingFd_ < 0) {
    f->Discard();
    error = message;
    return nullptr;
  }
  return f;
}

FrameFolder::~FrameFolder() {
  if (!committed_) Discard();
  CloseStaging();
}

// Resetting to -1 lets Commit, Discard and the destructor each call this without closing a
// descriptor twice.
void FrameFolder::CloseStaging() {
  if (stagingFd_ >= 0) ::close(stagingFd_);
  stagingFd_ = -1;
}

bool FrameFolder::Write(int64_t k, std::span<const uint8_t> bytes, std::string& error) const {
  const std::string name = name_(k);
  // Opened from the folder itself: the threads writing frames do not all
  // walk the same path down to it.
  const int fd = ::openat(stagingFd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = Concat("cannot create '", (staging_ / name).string(), "': ", std::strerror(errno));
    return false;
  }
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  // Saved because close may overwrite the errno of a failed write.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    error = Concat("cannot write '", (staging_ / name).string(),
                   "': ", std::strerror(written ? errno : writeErrno));
    return false;
  }
  return true;
}

bool FrameFolder::Commit(int64_t count, std::string& error) {
  CloseStaging();
  std::error_code ec;
  if (!inside_) {
    // One rename brings all files into place together. If a folder of that name has appeared
    // meanwhile, the rename fails unless that folder is empty.
    std::filesystem::rename(staging_, folder_, ec);
    if (ec) {
      error = Concat("cannot move the frames to '", folder_.string(), "': ", ec.message());
      return false;
    }
    ownFolder_ = true;
    placed_ = count;
  } else {
    // placed_ grows only after a successful move: if file 3 fails, it stays at 3 and Discard
    // removes files 0 to 2.
    for (; placed_ < count; ++placed_) {
      const std::string name = name_(placed_);
      std::filesystem::rename(staging_ / name, folder_ / name, ec);
      if (ec) {
        error = Concat("cannot move the frame to '", (folder_ / name).string(), "': ", ec.message());
        return false;
      }
    }
    // Also drops files numbered count or above. An error here does not fail the commit, as the
    // wanted files are already in place.
    std::filesystem::remove_all(staging_, ec);
  }
  committed_ = true;
  return true;
}

void FrameFolder::Discard() {
  CloseStaging();
  std::error_code ignored;
  // After a whole-folder commit the staging path has become the folder itself, so there is nothing
  // to remove under the old name.
  if (!staging_.empty() && !ownFolder_) std::filesystem::remove_all(staging_, ignored);
  for (int64_t k = 0; k < placed_; ++k) std::filesystem::remove(folder_ / name_(k), ignored);
  placed_ = 0;
  // Folders go only when empty: a file that someone else put there meanwhile stays.
  if (ownFolder_) std::filesystem::remove(folder_, ignored);
  ownFolder_ = false;
  if (!madeAbove_.empty()) {
    // Goes from the innermost folder up to madeAbove_, since a folder can be removed only once
    // those inside it are gone. Folders above madeAbove_ were there before the run and stay.
    for (std::filesystem::path p = folder_.parent_path(); !p.empty(); p = p.parent_path()) {
      std::filesystem::remove(p, ignored);
      if (p == madeAbove_ || p == p.parent_path()) break;
    }
    madeAbove_.clear();
  }
  // Marks the run as settled, so the destructor does not discard again.
  committed_ = true;
}

}  // namespace selv::media
