/*
 * Takes the frames in order, copies each into a slot of a ring, encodes the slots on threads of
 * its own and writes the results out in frame order on the caller's thread. Open sizes the ring
 * and starts the threads, Write fills slots, and Finish or Discard ends the run. mutex_ guards
 * queue_ and stopping_ and hands finished slots back; inFlight_ and nextToWrite_ belong to the
 * calling thread alone. With one job no thread starts and Write does the encoding itself.
 */
#include "tools/render/FrameOutputs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "media/files/Concat.h"
#include "media/output/AnimationFormat.h"
#include "media/output/IndexedPng.h"
#include "platform/BlockCopy.h"

namespace selv::render {

std::string FrameName(int64_t k) {
  // Five digits are the least, not the most: 7 gives frame-00007.png and 123456 gives
  // frame-123456.png.
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%05lld.png", static_cast<long long>(k));
  return name;
}

FrameOutputs::~FrameOutputs() { StopThreads(); }

bool FrameOutputs::Open(const RenderOptions& o, int32_t delayMs, std::string& error,
                        MusicVideoExtras extras) {
  options_ = &o;
  const media::AnimationFormat format{275, 116, o.scale, media::FrameRateForDelay(delayMs)};
  if (!o.videoFile.empty()) {
    const auto layout =
        media::LayoutVideo(format, o.canvas, o.scaleGiven, media::PictureKindOf(o.coding), error);
    if (!layout) return false;
    layout_ = *layout;
    media::MusicVideoPlan plan{layout_,
                               format.rate,
                               o.coding,
                               std::move(extras.sound),
                               std::move(extras.title),
                               std::move(extras.artist)};
    musicVideo_ = media::MusicVideoWriter::Open(o.videoFile, plan, error);
    if (!musicVideo_) return false;
  }
  if (!o.out.empty()) {
    frames_ = media::FrameFolder::Open(o.out, &FrameName, error);
    if (!frames_) return false;
  }
  if (!o.gif.empty()) {
    gif_ = media::GifAnimationWriter::Open(o.gif, format, error);
    if (!gif_) return false;
  }
  if (o.video) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, not a kill
    video_ = media::Y4mWriter::Open(stdout, format, error);
    if (!video_) return false;
  }
  const int32_t jobs =
      o.jobs > 0 ? o.jobs : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  // Enough frames on their way to keep every thread busy, within the bytes allowed.
  const size_t scaled =
      static_cast<size_t>(format.ScaledWidth()) * static_cast<size_t>(format.ScaledHeight());
  const size_t perFrame = 275 * 116 + (gif_ ? 2 * scaled : 0) + (video_ ? 3 * scaled : 0) +
                          (musicVideo_ ? layout_.PictureBytes() : 0);
  // With PNG frames alone a frame counts 275 * 116 = 31900 bytes, so 8414 would fit; 8 jobs cap
  // that at (8 + 1) * 4 = 36 slots. Two slots are kept even when the frames are too big for the
  // bytes allowed.
  const size_t slots = std::clamp<size_t>(kQueuedOutputBytes / perFrame, 2,
                                          (static_cast<size_t>(jobs) + 1) * kFramesPerHandOut);
  slots_.resize(jobs == 1 ? 1 : slots);
  for (FrameSlot& slot : slots_) slot.pixels.resize(275 * 116);
  encoders_.resize(static_cast<size_t>(jobs));
  for (FrameEncoders& e : encoders_) {
    if (gif_) {
      e.gif = media::GifFrameEncoder::Open(format, error);
      if (!e.gif) return false;
    }
    if (video_) e.video = std::make_unique<media::Y4mFrameEncoder>(format);
    if (musicVideo_) e.picture = std::make_unique<media::VideoPictureConverter>(layout_);
  }
  // The threads start last. They hold references into encoders_ and get pointers into slots_, so
  // neither vector may be resized from here on, and an Open that fails earlier leaves no thread
  // running.
  if (jobs > 1) {
    for (FrameEncoders& e : encoders_) threads_.emplace_back([this, &e] { Work(e); });
  }
  return true;
}

bool FrameOutputs::Write(int64_t k, const headless::WindowModel& window, std::string& error) {
  if (window.presentedWidth != 275 || window.presentedHeight != 116) {
    error = "the plug-in showed no frame " + std::to_string(k);
    return false;
  }
  // A run that writes only the spectra has no frame outputs.
  if (slots_.empty()) return true;
  // The slot of the frame drawn as many frames ago as there are slots is
  // written out before it takes this one.
  FrameSlot& slot = slots_[static_cast<size_t>(k) % slots_.size()];
  // Complete finds its slot from nextToWrite_, so k must run on without a gap. With 36 slots,
  // frame 36 reuses slot 0 once frame 0 was written out.
  if (inFlight_ == slots_.size() && !Complete(error)) return false;
  slot.number = k;
  StreamBlock(slot.pixels.data(), window.presentedPixels.data(), slot.pixels.size());
  std::memcpy(slot.colours, window.presentedColours, sizeof slot.colours);
  slot.done = false;
  ++inFlight_;
  if (threads_.empty()) {
    Encode(slot, encoders_.front());
    return Complete(error);
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(&slot);
    // Equal, not at least: the fourth waiting frame wakes a thread once. The threads pass on what
    // lies beyond that, and Complete wakes one for fewer.
    wake = queue_.size() == kFramesPerHandOut;
  }
  if (wake) work_.notify_one();
  return true;
}

void FrameOutputs::Discard() {
  // Joined first, because Encode still writes through frames_ on those threads.
  StopThreads();
  if (frames_) frames_->Discard();
  gif_.reset();
  musicVideo_.reset();
}

bool FrameOutputs::Finish(std::string& error) {
  // A failure returns with the threads still running; Discard or the destructor joins them.
  while (inFlight_ > 0) {
    if (!Complete(error)) return false;
  }
  StopThreads();
  if (gif_ && !gif_->Finish(error)) return false;
  if (video_ && std::fflush(stdout) != 0) {
    error = "cannot write the video stream";
    return false;
  }
  if (musicVideo_ && !musicVideo_->Finish(error)) return false;
  // Every frame is complete: they move into the folder together.
  return !frames_ || frames_->Commit(nextToWrite_, error);
}

// Runs on an encoding thread or, with one job, on the caller's. A failure skips the remaining
// encoders and stays in the slot until Complete reaches that frame, so errors surface in frame
// order, whichever thread met one first.
void FrameOutputs::Encode(FrameSlot& slot, FrameEncoders& encoders) {
  const media::IndexedImage image = slot.Image();
  std::string error;
  bool ok = true;
  if (frames_) {
    ok = media::EncodeIndexedPng(image, encoders.png, error);
    if (!ok) error = media::Concat("cannot write '", frames_->PathOf(slot.number).string(), "': ", error);
    ok = ok && frames_->Write(slot.number, encoders.png, error);
  }
  if (ok && encoders.gif && !encoders.gif->Encode(image, slot.number, slot.gif, error)) {
    error = media::Concat("cannot add frame ", slot.number, " to '", options_->gif.string(), "': ", error);
    ok = false;
  }
  if (ok && encoders.video && !encoders.video->Encode(image, slot.video, error)) {
    error = media::Concat("cannot write video frame ", slot.number, ": ", error);
    ok = false;
  }
  if (ok && encoders.picture && !encoders.picture->Convert(image, slot.picture, error)) {
    error = media::Concat("cannot make video frame ", slot.number, ": ", error);
    ok = false;
  }
  slot.ok = ok;
  slot.error = std::move(error);
}

bool FrameOutputs::Complete(std::string& error) {
  FrameSlot& slot = slots_[static_cast<size_t>(nextToWrite_) % slots_.size()];
  if (!threads_.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    // When the ring has fewer than four slots, the queue never reaches a full hand-out; without
    // the wake-up here both sides would wait for ever.
    if (!slot.done) {
      // Frames short of a hand-out wait for no more: a thread takes them now.
      if (!queue_.empty()) work_.notify_one();
      done_.wait(lock, [&] { return slot.done; });
    }
  }
  --inFlight_;
  ++nextToWrite_;
  if (!slot.ok) {
    error = slot.error;
    return false;
  }
  if (gif_ && !gif_->AddEncodedFrame(slot.gif, error)) return false;
  if (video_ && !video_->WriteEncodedFrame(slot.video, error)) return false;
  if (musicVideo_ && !musicVideo_->WritePicture(slot.picture, error)) return false;
  return true;
}

void FrameOutputs::Work(FrameEncoders& encoders) {
  for (;;) {
    FrameSlot* taken[kFramesPerHandOut] = {};
    size_t count = 0;
    bool more = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // The queue is empty here only when stopping_ is set, so queued frames are still encoded
      // before a thread ends.
      if (queue_.empty()) return;
      for (; count < kFramesPerHandOut && !queue_.empty(); ++count) {
        taken[count] = queue_.front();
        queue_.pop_front();
      }
      more = !queue_.empty();
    }
    // Frames left for another hand-out go to a thread that sleeps.
    if (more) work_.notify_one();
    for (size_t i = 0; i < count; ++i) {
      Encode(*taken[i], encoders);
      {
        // Setting done under the lock keeps the wake-up from falling between Complete's test and
        // its wait, and makes the encoded bytes visible to the calling thread.
        std::lock_guard<std::mutex> lock(mutex_);
        taken[i]->done = true;
      }
      done_.notify_all();
    }
  }
}

void FrameOutputs::StopThreads() {
  {
    // stopping_ is not reset. Once threads_ is cleared a further call joins nothing, so Finish,
    // Discard and the destructor may each call this.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

}  // namespace selv::render
