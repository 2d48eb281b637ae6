/*
 * Writes an animated GIF through giflib into a temporary file that replaces the target only at the
 * end. Opening writes the screen size and the loop extension, each added frame writes its delay,
 * palette and enlarged rows, and finishing closes the file and commits it. All calls share one
 * state, which owns the temporary file, the giflib handle and a reusable colour map. A null handle
 * means the animation is closed, and a failed frame write marks it broken; both refuse further
 * work. Frames must arrive in display order, because the delay is worked out from the count
 * written so far.
 */
#include "tools/render/GifAnimation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/render/Concat.h"
#include "tools/render/TempFile.h"

namespace selv::media {
namespace {

// The application extension that makes viewers loop: identifier, then a
// sub-block of 1 followed by the loop count (little-endian, 0 = for ever).
constexpr char kLoopApplication[] = "NETSCAPE2.0";
// The loop count follows the leading 1 as two bytes, low byte first.
constexpr GifByteType kLoopForever[] = {1, 0, 0};

std::string GifError(int code) {
  // giflib returns null for a code it does not know, and a std::string must not be built from
  // null.
  const char* text = GifErrorString(code);
  return text ? std::string(text) : Concat("GIF error ", code);
}

}  // namespace

// With a rate of 30/1 the rounded ends of the first three frames are 3, 7 and 10 centiseconds,
// giving delays of 3, 4 and 3: together exactly a tenth of a second. A negative frame or a rate
// that is not positive gives 0.
int32_t GifFrameDelay(int64_t frame, FrameRate rate) {
  if (frame < 0 || rate.numerator <= 0 || rate.denominator <= 0) return 0;
  // End of frame k in centiseconds: (k + 1) * 100 * denominator / numerator, rounded to nearest.
  const auto roundedEnd = [&](int64_t k) {
    const int64_t exact = (k + 1) * 100 * rate.denominator;
    // Adding half the divisor before the integer division rounds to nearest, and doubling both
    // sides keeps that half whole. For frame 0 at 30/1: exact is 100, and (200 + 30) / 60 is 3.
    return (2 * exact + rate.numerator) / (2 * int64_t{rate.numerator});
  };
  const int64_t start = frame == 0 ? 0 : roundedEnd(frame - 1);
  return static_cast<int32_t>(roundedEnd(frame) - start);
}

struct GifAnimationWriter::State {
  explicit State(const std::filesystem::path& file) : temp(file) {}
  // This body runs before the members are destroyed, so the file is closed before temp goes.
  // Finish sets gif to null, which prevents a second close.
  ~State() {
    if (gif) {
      int ignored = 0;
      EGifCloseFile(gif, &ignored);
    }
    if (colours) GifFreeMapObject(colours);
  }

  TempFile temp;
  AnimationFormat format;
  GifFileType* gif = nullptr;
  ColorMapObject* colours = nullptr;
  // One output row, sized once in Open and reused for every row of every frame.
  std::vector<GifByteType> scaledRow;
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
  state->scaledRow.resize(static_cast<size_t>(format.ScaledWidth()));
  // The map is allocated once here; AddFrame overwrites its entries for each frame.
  state->colours = GifMakeMapObject(static_cast<int>(kPaletteEntries), nullptr);
  if (!state->colours) {
    error = Concat(where, "out of memory");
    return nullptr;
  }
  int code = 0;
  // Created with the user's usual mode (the library's own open makes the
  // file readable by its owner only).
  const int fd = ::open(state->temp.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = Concat(where, std::strerror(errno));
    return nullptr;
  }
  state->gif = EGifOpenFileHandle(fd, &code);
  // Until giflib has accepted the descriptor it must be closed here. Afterwards closing the GIF
  // closes it too, which the State destructor does on the later error returns.
  if (!state->gif) {
    ::close(fd);
    error = Concat(where, GifError(code));
    return nullptr;
  }
  // Extensions need GIF89a. No global colour table: every frame brings its own.
  EGifSetGifVersion(state->gif, true);
  GifFileType* gif = state->gif;
  // The order is fixed by the format: the screen descriptor first, then the loop extension ahead
  // of any frame. The identifier is sent without its terminating NUL, hence the sizeof minus 1,
  // which leaves 11 bytes.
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

bool GifAnimationWriter::AddFrame(const IndexedImage& image, std::string& error) {
  State& s = *state_;
  const std::string where = Concat("cannot add frame ", s.frames, " to '", s.temp.Target().string(), "': ");
  if (!s.gif) {
    error = Concat(where, "the animation is already closed");
    return false;
  }
  if (s.broken) {
    error = Concat(where, "an earlier write failed");
    return false;
  }
  // Nothing has been written yet at this point, so a refused picture does not mark the animation
  // broken and a correct one may follow.
  if (!CheckAnimationFrame(s.format, image, "animation", error)) {
    error = Concat(where, error);
    return false;
  }
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    s.colours->Colors[i] = GifColorType{image.palette[i].red, image.palette[i].green, image.palette[i].blue};
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // frames has not been raised yet, so it is the zero-based index of this frame.
  control.DelayTime = GifFrameDelay(s.frames, s.format.rate);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType controlBytes[4];
  const size_t controlLength = EGifGCBToExtension(&control, controlBytes);

  GifFileType* gif = s.gif;
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength), controlBytes) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, s.format.ScaledWidth(), s.format.ScaledHeight(), false, s.colours) ==
          GIF_ERROR) {
    error = Concat(where, GifError(gif->Error));
    // Part of the frame may already be in the file, so nothing valid can follow it.
    s.broken = true;
    return false;
  }
  const size_t width = static_cast<size_t>(image.width);
  for (int32_t y = 0; y < image.height; ++y) {
    // The row is widened once and then written scale times, which enlarges it downwards: at scale
    // 3 each source row becomes three identical output rows.
    ScaleRow(image.indexes.subspan(static_cast<size_t>(y) * width, width), s.format.scale, s.scaledRow);
    for (int32_t copy = 0; copy < s.format.scale; ++copy) {
      if (EGifPutLine(gif, s.scaledRow.data(), s.format.ScaledWidth()) == GIF_ERROR) {
        error = Concat(where, GifError(gif->Error));
        s.broken = true;
        return false;
      }
    }
  }
  // Counted only once every row is out, so FramesWritten leaves out a frame that failed.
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
  // The handle stays open here, so a frame can still be added and Finish called again.
  if (s.frames == 0) {
    error = Concat(where, "the animation has no frame");
    return false;
  }
  int code = 0;
  // Closing writes the end of the GIF and flushes it, so it must succeed before the commit puts
  // the file in place.
  const int closed = EGifCloseFile(s.gif, &code);
  s.gif = nullptr;  // closed and freed whatever the outcome
  if (closed == GIF_ERROR) {
    error = Concat(where, GifError(code));
    return false;
  }
  return s.temp.Commit(error);
}

}  // namespace selv::media
