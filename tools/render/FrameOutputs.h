// The outputs that every shown frame of a run goes to: the folder of PNG
// frames, the GIF animation, the video stream and the music video.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "media/output/FrameFolder.h"
#include "media/output/GifAnimation.h"
#include "media/output/IndexedImage.h"
#include "media/output/MusicVideo.h"
#include "media/output/VideoPicture.h"
#include "media/output/Y4mStream.h"
#include "tools/render/RenderOptions.h"

namespace selv::render {

// The name of frame k in the folder of frames: frame-00000.png, ...
std::string FrameName(int64_t k);

// The encoders of one thread: every frame is encoded on its own, so threads
// with an encoder each make the same bytes as one thread.
struct FrameEncoders {
  std::unique_ptr<media::GifFrameEncoder> gif;
  std::unique_ptr<media::Y4mFrameEncoder> video;
  std::unique_ptr<media::VideoPictureConverter> picture;
  std::vector<uint8_t> png;  // the PNG file being written
};

// A shown frame on its way to the outputs: its pixels and colours as the
// window showed them, and what the encoders made of them.
struct FrameSlot {
  int64_t number = 0;
  std::vector<uint8_t> pixels;
  PaletteEntry colours[256] = {};
  // Set by the thread that encodes the frame.
  bool done = false;
  bool ok = true;
  std::string error;
  std::vector<uint8_t> gif;
  std::vector<uint8_t> video;
  std::vector<uint8_t> picture;  // of the music video

  media::IndexedImage Image() const {
    return media::IndexedImage{275, 116, pixels, std::span<const PaletteEntry>(colours, 256)};
  }
};

// Bytes of output the frames on their way may hold at most together.
constexpr size_t kQueuedOutputBytes = size_t{256} << 20;

// Frames an encoding thread takes at a time: the drawing thread wakes a
// sleeping one once per this many frames, not for every frame.
constexpr size_t kFramesPerHandOut = 4;

// What a music video takes besides the frames: its sound and tags.
struct MusicVideoExtras {
  std::optional<media::SoundSource> sound;
  std::string title;
  std::string artist;
};

// The outputs that every shown frame goes to. The frames are drawn in order
// on the calling thread; the PNG files are written, and the GIF and video
// frames encoded, on the encoding threads; the GIF and video frames are then
// written in order on the calling thread.
class FrameOutputs {
 public:
  FrameOutputs() = default;
  ~FrameOutputs();
  FrameOutputs(const FrameOutputs&) = delete;
  FrameOutputs& operator=(const FrameOutputs&) = delete;

  // The outputs o names, for frames shown every delayMs; false, with one
  // message, when one cannot be opened. o must outlive this object.
  bool Open(const RenderOptions& o, int32_t delayMs, std::string& error, MusicVideoExtras extras = {});

  // Frame k (0, 1, 2, ... in turn) as the window shows it now.
  bool Write(int64_t k, const headless::WindowModel& window, std::string& error);

  // A run that fails leaves none of its files behind: the frames written
  // so far go (also once they were moved into the folder), and an animation
  // that was not finished is never committed.
  void Discard();

  // Every frame written out and each output finished; the PNG frames,
  // written into a folder of the run's own, move into the folder last.
  bool Finish(std::string& error);

 private:
  // The frame's PNG file written, its GIF and video frames encoded; the
  // first failure is the frame's error.
  void Encode(FrameSlot& slot, FrameEncoders& encoders);

  // Waits for the oldest frame on its way and writes it out in order.
  bool Complete(std::string& error);

  void Work(FrameEncoders& encoders);

  // The threads finish the frames they were given, then end.
  void StopThreads();

  const RenderOptions* options_ = nullptr;
  std::unique_ptr<media::GifAnimationWriter> gif_;
  std::unique_ptr<media::Y4mWriter> video_;
  std::unique_ptr<media::MusicVideoWriter> musicVideo_;
  media::VideoLayout layout_;
  std::unique_ptr<media::FrameFolder> frames_;
  std::vector<FrameEncoders> encoders_;
  std::vector<FrameSlot> slots_;
  // Frames handed to the encoders and not yet written out, the oldest
  // first; their count.
  int64_t nextToWrite_ = 0;
  size_t inFlight_ = 0;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<FrameSlot*> queue_;
  bool stopping_ = false;
};

}  // namespace selv::render
