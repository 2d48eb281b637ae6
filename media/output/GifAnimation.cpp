#include "media/output/GifAnimation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"
#include "media/files/WriteAll.h"
#include "media/output/GifCodeStream.h"

namespace selv::media {
namespace {

// The application extension that makes viewers loop: identifier, then a
// sub-block of 1 followed by the loop count (little-endian, 0 = for ever).
constexpr char kLoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType kLoopForever[] = {1, 0, 0};

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text ? std::string(text) : Concat("GIF error ", code);
}

}  // namespace

int32_t GifFrameDelay(int64_t frame, FrameRate rate) {
  if (frame < 0 || rate.numerator <= 0 || rate.denominator <= 0) return 0;
  // End of frame k in centiseconds: (k + 1) * 100 * denominator / numerator, rounded to nearest.
  const auto roundedEnd = [&](int64_t k) {
    const int64_t exact = (k + 1) * 100 * rate.denominator;
    return (2 * exact + rate.numerator) / (2 * int64_t{rate.numerator});
  };
  const int64_t start = frame == 0 ? 0 : roundedEnd(frame - 1);
  return static_cast<int32_t>(roundedEnd(frame) - start);
}

namespace {

// Bytes gathered before one write to the file.
constexpr size_t kWriteChunk = 1 << 16;

uint8_t Low(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t High(int32_t value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

}  // namespace

struct GifFrameEncoder::State {
  AnimationFormat format;
  std::vector<uint8_t> scaledRow;
  GifCodeStream codes;
};

std::unique_ptr<GifFrameEncoder> GifFrameEncoder::Open(const AnimationFormat& format, std::string& error) {
  if (!CheckAnimationFormat(format, error)) return nullptr;
  auto state = std::make_unique<State>();
  state->format = format;
  state->scaledRow.resize(static_cast<size_t>(format.ScaledWidth()));
  return std::unique_ptr<GifFrameEncoder>(new GifFrameEncoder(std::move(state)));
}

GifFrameEncoder::GifFrameEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
GifFrameEncoder::~GifFrameEncoder() = default;

bool GifFrameEncoder::Encode(const IndexedImage& image, int64_t frame, std::vector<uint8_t>& out,
                             std::string& error) {
  State& s = *state_;
  if (!CheckAnimationFrame(s.format, image, "animation", error)) return false;
  const int32_t delay = GifFrameDelay(frame, s.format.rate);
  const int32_t width = s.format.ScaledWidth();
  const int32_t height = s.format.ScaledHeight();
  // The graphic control extension: the frame stays in place when the next
  // is drawn (disposal 1), its delay, no transparent colour.
  const uint8_t control[] = {0x21, 0xF9, 4, 1 << 2, Low(delay), High(delay), 0xFF, 0};
  // The image descriptor at (0, 0): a local colour table of 256 entries,
  // not interlaced.
  const uint8_t header[] = {0x2C, 0, 0, 0, 0, Low(width), High(width), Low(height), High(height), 0x80 | 7};
  out.assign(std::begin(control), std::end(control));
  out.insert(out.end(), std::begin(header), std::end(header));
  for (const PaletteEntry& colour : image.palette) {
    out.insert(out.end(), {colour.red, colour.green, colour.blue});
  }
  s.codes.Start(out);
  const size_t sourceWidth = static_cast<size_t>(image.width);
  for (int32_t y = 0; y < image.height; ++y) {
    const auto row = image.indexes.subspan(static_cast<size_t>(y) * sourceWidth, sourceWidth);
    // At scale 1 the row is taken as it is.
    if (s.format.scale == 1) {
      s.codes.Add(row);
      continue;
    }
    ScaleRow(row, s.format.scale, s.scaledRow);
    for (int32_t copy = 0; copy < s.format.scale; ++copy) s.codes.Add(s.scaledRow);
  }
  s.codes.Finish();
  return true;
}

namespace {

// The animation's file, written in chunks.
struct FileSink {
  ~FileSink() {
    if (fd >= 0) ::close(fd);
  }
  // The bytes gathered so far to the file; false (errno kept) on failure.
  bool Flush() {
    const bool written = WriteAll(fd, pending.data(), pending.size());
    pending.clear();
    return written;
  }
  bool Append(const uint8_t* bytes, size_t length) {
    pending.insert(pending.end(), bytes, bytes + length);
    return pending.size() < kWriteChunk || Flush();
  }
  int fd = -1;
  std::vector<uint8_t> pending;
};

// giflib's output into the animation's file.
int AppendToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* sink = static_cast<FileSink*>(gif->UserData);
  return sink->Append(bytes, static_cast<size_t>(length)) ? length : 0;
}

}  // namespace

struct GifAnimationWriter::State {
  explicit State(const std::filesystem::path& file) : temp(file) {}
  ~State() {
    if (gif) {
      int ignored = 0;
      EGifCloseFile(gif, &ignored);
    }
  }

  TempFile temp;
  AnimationFormat format;
  FileSink file;
  GifFileType* gif = nullptr;
  std::unique_ptr<GifFrameEncoder> encoder;
  std::vector<uint8_t> frame;
  int64_t frames = 0;
  // Set when a write failed half-way: the file is then unusable and is never committed.
  bool broken = false;
};

std::unique_ptr<GifAnimationWriter> GifAnimationWriter::Open(const std::filesystem::path& file,
                                                             const AnimationFormat& format,
                                                             std::string& error) {
  const std::string where = Concat("cannot write '", file.string(), "': ");
  if (!CheckAnimationFormat(format, error)) {
    error = Concat(where, error);
    return nullptr;
  }
  auto state = std::make_unique<State>(file);
  state->format = format;
  state->encoder = GifFrameEncoder::Open(format, error);
  if (!state->encoder) {
    error = Concat(where, error);
    return nullptr;
  }
  int code = 0;
  // Created with the user's usual mode (the library's own open makes the
  // file readable by its owner only).
  state->file.fd = ::open(state->temp.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (state->file.fd < 0) {
    error = Concat(where, std::strerror(errno));
    return nullptr;
  }
  state->gif = EGifOpen(&state->file, AppendToFile, &code);
  if (!state->gif) {
    error = Concat(where, GifError(code));
    return nullptr;
  }
  // Extensions need GIF89a. No global colour table: every frame brings its own.
  EGifSetGifVersion(state->gif, true);
  GifFileType* gif = state->gif;
  if (EGifPutScreenDesc(gif, format.ScaledWidth(), format.ScaledHeight(), 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, sizeof kLoopApplication - 1, kLoopApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR) {
    error = Concat(where, GifError(gif->Error));
    return nullptr;
  }
  return std::unique_ptr<GifAnimationWriter>(new GifAnimationWriter(std::move(state)));
}

GifAnimationWriter::GifAnimationWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
GifAnimationWriter::~GifAnimationWriter() = default;

int64_t GifAnimationWriter::FramesWritten() const { return state_->frames; }

namespace {

// The part of every message about adding frame n to the animation.
std::string AddingFrame(int64_t n, const std::filesystem::path& target) {
  return Concat("cannot add frame ", n, " to '", target.string(), "': ");
}

}  // namespace

bool GifAnimationWriter::AddFrame(const IndexedImage& image, std::string& error) {
  State& s = *state_;
  if (!s.gif) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), "the animation is already closed");
    return false;
  }
  if (s.broken) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), "an earlier write failed");
    return false;
  }
  if (!s.encoder->Encode(image, s.frames, s.frame, error)) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), error);
    return false;
  }
  return AddEncodedFrame(s.frame, error);
}

bool GifAnimationWriter::AddEncodedFrame(std::span<const uint8_t> bytes, std::string& error) {
  State& s = *state_;
  if (!s.gif) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), "the animation is already closed");
    return false;
  }
  if (s.broken) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), "an earlier write failed");
    return false;
  }
  if (!s.file.Append(bytes.data(), bytes.size())) {
    error = Concat(AddingFrame(s.frames, s.temp.Target()), GifError(E_GIF_ERR_WRITE_FAILED));
    s.broken = true;
    return false;
  }
  ++s.frames;
  return true;
}

bool GifAnimationWriter::Finish(std::string& error) {
  State& s = *state_;
  const std::string where = Concat("cannot write '", s.temp.Target().string(), "': ");
  if (!s.gif) {
    error = Concat(where, "the animation is already closed");
    return false;
  }
  if (s.broken) {
    error = Concat(where, "an earlier write failed");
    return false;
  }
  if (s.frames == 0) {
    error = Concat(where, "the animation has no frame");
    return false;
  }
  int code = 0;
  const int closed = EGifCloseFile(s.gif, &code);
  s.gif = nullptr;  // closed and freed whatever the outcome
  if (closed == GIF_ERROR) {
    error = Concat(where, GifError(code));
    return false;
  }
  const bool flushed = s.file.Flush();
  const int flushErrno = errno;
  const bool closedFile = ::close(s.file.fd) == 0;
  s.file.fd = -1;
  if (!flushed || !closedFile) {
    error = Concat(where, std::strerror(flushed ? errno : flushErrno));
    return false;
  }
  return s.temp.Commit(error);
}

}  // namespace selv::media
