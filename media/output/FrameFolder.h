// The numbered files of a run (frame-00000.png, ...) written into a folder
// that may already exist and hold other files. They are written into a
// hidden folder of the run's own and moved into place only when the run has
// ended well, so a run that fails leaves none of its files, and none of the
// folders it made, behind, and the folder's other files are never touched.
// Nothing is kept per file: the files are found again by their numbers, so
// the memory taken does not grow with the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace selv::media {

class FrameFolder {
 public:
  // The name of file k in the folder.
  using NameOf = std::string (*)(int64_t k);

  // The folder is made, with the folders above it, when it is missing; a
  // missing one is made whole at the commit. Null, with one message, when
  // it cannot be used.
  static std::unique_ptr<FrameFolder> Open(std::filesystem::path folder, NameOf name, std::string& error);
  // Takes back the run's files unless they were committed.
  ~FrameFolder();
  FrameFolder(const FrameFolder&) = delete;
  FrameFolder& operator=(const FrameFolder&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // Where file k is written before the commit. Safe to call from any thread.
  std::filesystem::path PathOf(int64_t k) const { return staging_ / name_(k); }

  // Writes file k, straight under its name: the run's own folder is not
  // read by anyone before the commit, so it needs no temporary name. False,
  // with one message, when that fails. Safe to call from any thread.
  [[nodiscard]] bool Write(int64_t k, std::span<const uint8_t> bytes, std::string& error) const;

  // Moves files 0 .. count - 1 into the folder, each replacing a file of its
  // name there. False, with one message, when that fails; Discard then takes
  // back what was moved.
  [[nodiscard]] bool Commit(int64_t count, std::string& error);

  // Takes back every file of the run, also after a commit, and the folders
  // the run made when they are empty.
  void Discard();

 private:
  FrameFolder(std::filesystem::path folder, NameOf name);
  void CloseStaging();

  std::filesystem::path folder_;
  NameOf name_;
  // The run's own folder: inside the folder when it was there already,
  // beside it (to be renamed into its place) when it was not.
  std::filesystem::path staging_;
  // The run's own folder, open while the run writes into it.
  int stagingFd_ = -1;
  bool inside_ = false;
  // The topmost of the folders above the folder that the run made; empty
  // for none.
  std::filesystem::path madeAbove_;
  // Files of the run in the folder itself (0 .. placed_ - 1), and whether
  // the folder itself is the run's.
  int64_t placed_ = 0;
  bool ownFolder_ = false;
  bool committed_ = false;
};

}  // namespace selv::media
