#include "media/input/SoundFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

#include "media/files/Concat.h"

namespace selv::media {
namespace {

// While the audio library tries the formats it knows on a file, its MPEG
// decoder writes its own notes about a file that is not MPEG to the
// standard error ("Note: Illegal Audio-MPEG-Header ..."). A file is opened
// before the run's other threads start, so the standard error is set aside
// for that call alone; the program says what went wrong in its own words.
class StandardErrorSetAside {
 public:
  StandardErrorSetAside() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
    if (sink >= 0) ::close(sink);
  }
  ~StandardErrorSetAside() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StandardErrorSetAside(const StandardErrorSetAside&) = delete;
  StandardErrorSetAside& operator=(const StandardErrorSetAside&) = delete;

 private:
  int saved_ = -1;
};

// Why the audio library could not open a regular file, in words that fit:
// for a file that holds no format it knows, its own text can say that the
// file does not exist.
std::string WhyNotAudio() {
  const std::string_view said = sf_strerror(nullptr);
  if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT || said.rfind("File does not exist", 0) == 0)
    return "it is not sound in a format the audio library reads";
  return std::string(said);
}

std::string TagOf(SNDFILE* file, int which) {
  const char* text = sf_get_string(file, which);
  return text ? std::string(text) : std::string();
}

// A RIFF file (WAV and the like) whose LIST chunk runs past the end of the
// file, or holds a piece that runs past the end of the LIST, is refused
// before the decoder sees it: the decoder's walk of such a LIST never ends.
bool RiffListsFit(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[12];
  if (!in.read(header, sizeof header)) return true;
  if (std::string_view(header, 4) != "RIFF" && std::string_view(header, 4) != "RF64") return true;
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return true;
  auto le32 = [](const char* p) {
    return static_cast<uint64_t>(static_cast<uint8_t>(p[0])) |
           static_cast<uint64_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(p[3])) << 24;
  };
  uint64_t at = 12;
  // The top-level chunks, as many as a real file has.
  for (int chunks = 0; chunks < 4096 && at + 8 <= size; ++chunks) {
    char chunk[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(chunk, sizeof chunk)) return true;
    const uint64_t length = le32(chunk + 4);
    if (std::string_view(chunk, 4) == "LIST") {
      const uint64_t end = at + 8 + length;
      if (end > size) return false;
      uint64_t piece = at + 12;  // after the list's type
      for (int pieces = 0; pieces < 4096 && piece + 8 <= end; ++pieces) {
        char head[8];
        in.seekg(static_cast<std::streamoff>(piece));
        if (!in.read(head, sizeof head)) return true;
        const uint64_t next = piece + 8 + le32(head + 4);
        if (next > end) return false;
        piece = next + (next & 1);
      }
    }
    at += 8 + length + (length & 1);
  }
  return true;
}

}  // namespace

SndFilePtr OpenSoundFile(const std::filesystem::path& file, SF_INFO& info, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = Concat("audio file ", QuotedName(file), " does not exist or is not a regular file");
    return nullptr;
  }
  if (!RiffListsFit(file)) {
    error = Concat("audio file ", QuotedName(file), " is damaged: a LIST chunk runs past its end");
    return nullptr;
  }
  info = SF_INFO{};
  SndFilePtr sf;
  {
    const StandardErrorSetAside quiet;
    sf.reset(sf_open(file.c_str(), SFM_READ, &info));
  }
  if (!sf) {
    error = Concat("cannot read audio file ", QuotedName(file), ": ", WhyNotAudio());
    return nullptr;
  }
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0 || info.frames > kMaxSamples) {
    error = Concat("audio file ", QuotedName(file), " has an unusable header (rate ", info.samplerate,
                   " Hz, ", info.channels, " channels, ", info.frames, " samples)");
    return nullptr;
  }
  return sf;
}

AudioTags TagsOf(SNDFILE* file) { return AudioTags{TagOf(file, SF_STR_ARTIST), TagOf(file, SF_STR_TITLE)}; }

}  // namespace selv::media
