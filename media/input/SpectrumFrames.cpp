/*
 * Loads and stores spectrum frames as a bare array of fixed-size records, with no header, so the
 * file's size alone gives the frame count. Loading is all or nothing: the size is checked before
 * memory is taken, and a short read discards everything. Storing writes to a temporary file that
 * is committed only once it has been written and closed without error.
 */
#include "media/input/SpectrumFrames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"

namespace selv::media {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<SpectrumFrame>> ReadSpectrumFrames(const std::filesystem::path& file,
                                                             std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = Concat("spectrum file ", QuotedName(file), " does not exist or is not a regular file");
    return std::nullopt;
  }
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = Concat("cannot read the size of spectrum file ", QuotedName(file), ": ", ec.message());
    return std::nullopt;
  }
  // A file of two frames and 10 more bytes is refused here, with 10 reported as left over.
  if (size % kSpectrumFrameBytes != 0) {
    error =
        Concat("spectrum file ", QuotedName(file), " has ", size, " bytes, which is not a whole number of ",
               kSpectrumFrameBytes, "-byte frames (", size % kSpectrumFrameBytes, " bytes left over)");
    return std::nullopt;
  }
  FilePtr in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    error = Concat("cannot open spectrum file ", QuotedName(file), ": ", std::strerror(errno));
    return std::nullopt;
  }
  std::vector<SpectrumFrame> frames;
  try {
    // An enormous file can make resize throw, which becomes an ordinary error message.
    frames.resize(static_cast<size_t>(size / kSpectrumFrameBytes));
  } catch (const std::exception&) {
    error = Concat("spectrum file ", QuotedName(file), " is too large to load");
    return std::nullopt;
  }
  // An empty file is valid and gives an empty vector. The read copies straight into the structs,
  // so SpectrumFrame must occupy exactly kSpectrumFrameBytes.
  if (!frames.empty() &&
      std::fread(frames.data(), kSpectrumFrameBytes, frames.size(), in.get()) != frames.size()) {
    error = Concat("cannot read spectrum file ", QuotedName(file), ": it ended early or a read failed");
    return std::nullopt;
  }
  return frames;
}

bool WriteSpectrumFrames(const std::filesystem::path& file, std::span<const SpectrumFrame> frames,
                         std::string& error) {
  TempFile temp(file);
  FilePtr out(std::fopen(temp.Path().c_str(), "wb"));
  if (!out) {
    error = Concat("cannot create spectrum file ", QuotedName(file), ": ", std::strerror(errno));
    return false;
  }
  const bool written = frames.empty() || std::fwrite(frames.data(), kSpectrumFrameBytes, frames.size(),
                                                     out.get()) == frames.size();
  // Closing flushes buffered bytes, so a full disk may show only now. Releasing the pointer first
  // keeps FileCloser, which ignores the result, from closing the file again.
  const bool closed = std::fclose(out.release()) == 0;
  if (!written || !closed) {
    error = Concat("cannot write spectrum file ", QuotedName(file), ": ", std::strerror(errno));
    return false;
  }
  return temp.Commit(error);
}

}  // namespace selv::media
