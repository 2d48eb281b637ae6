#include "tools/render/Renderer.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "backends/headless/SystemPlatform.h"
#include "dialog/AboutBox.h"
#include "media/AnimationFormat.h"
#include "media/AudioSpectrum.h"
#include "media/Concat.h"
#include "media/GifAnimation.h"
#include "media/IndexedPng.h"
#include "media/Progress.h"
#include "media/SpectrumFrames.h"
#include "media/SpectrumInput.h"
#include "media/Y4mStream.h"
#include "platform/BlockCopy.h"
#include "plugin/KavexVis.h"
#include "tools/render/DialogLines.h"
#include "tools/vishost/EventScript.h"

namespace selv::render {

namespace {

// The stand-ins for the host's main window and the library's module handle.
NativeHandle const kHostWindow = reinterpret_cast<NativeHandle>(0x00010010);
NativeHandle const kLibrary = reinterpret_cast<NativeHandle>(0x10000000);

std::string FrameName(int64_t k) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%05lld.png", static_cast<long long>(k));
  return name;
}

// The encoders of one thread: every frame is encoded on its own, so threads
// with an encoder each make the same bytes as one thread.
struct FrameEncoders {
  std::unique_ptr<media::GifFrameEncoder> gif;
  std::unique_ptr<media::Y4mFrameEncoder> video;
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
  bool pngWritten = false;
  std::vector<uint8_t> gif;
  std::vector<uint8_t> video;

  media::IndexedImage Image() const {
    return media::IndexedImage{275, 116, pixels, std::span<const PaletteEntry>(colours, 256)};
  }
};

// Bytes of output the frames on their way may hold at most together.
constexpr size_t kQueuedOutputBytes = size_t{256} << 20;

// The outputs that every shown frame goes to. The frames are drawn in order
// on the calling thread; the PNG files are written, and the GIF and video
// frames encoded, on the encoding threads; the GIF and video frames are then
// written in order on the calling thread.
class Outputs {
 public:
  ~Outputs() { StopThreads(); }

  bool Open(const RenderOptions& o, int32_t delayMs, std::string& error) {
    options_ = &o;
    const media::AnimationFormat format{275, 116, o.scale, media::FrameRateForDelay(delayMs)};
    if (!o.out.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(o.out, ec);
      if (ec || !std::filesystem::is_directory(o.out)) {
        error = "cannot create the folder " + o.out.string();
        return false;
      }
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
    const size_t perFrame = 275 * 116 + (gif_ ? 2 * scaled : 0) + (video_ ? 3 * scaled : 0);
    const size_t slots =
        std::clamp<size_t>(kQueuedOutputBytes / perFrame, 2, 2 * static_cast<size_t>(jobs) + 2);
    slots_.resize(jobs == 1 ? 1 : slots);
    for (FrameSlot& slot : slots_) slot.pixels.resize(275 * 116);
    encoders_.resize(static_cast<size_t>(jobs));
    for (FrameEncoders& e : encoders_) {
      if (gif_) {
        e.gif = media::GifFrameEncoder::Open(format, error);
        if (!e.gif) return false;
      }
      if (video_) e.video = std::make_unique<media::Y4mFrameEncoder>(format);
    }
    if (jobs > 1) {
      for (FrameEncoders& e : encoders_) threads_.emplace_back([this, &e] { Work(e); });
    }
    return true;
  }

  bool Write(int64_t k, const headless::WindowModel& window, std::string& error) {
    if (window.presentedWidth != 275 || window.presentedHeight != 116) {
      error = "the plug-in showed no frame " + std::to_string(k);
      return false;
    }
    // The slot of the frame drawn as many frames ago as there are slots is
    // written out before it takes this one.
    FrameSlot& slot = slots_[static_cast<size_t>(k) % slots_.size()];
    if (inFlight_ == slots_.size() && !Complete(error)) return false;
    slot.number = k;
    CopyBlock(slot.pixels.data(), window.presentedPixels.data(), slot.pixels.size());
    std::memcpy(slot.colours, window.presentedColours, sizeof slot.colours);
    slot.done = false;
    ++inFlight_;
    if (threads_.empty()) {
      Encode(slot, encoders_.front());
      return Complete(error);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(&slot);
    }
    work_.notify_one();
    return true;
  }

  // A run that fails leaves none of its files behind: the frames written
  // so far go, and an animation that was not finished is never committed.
  void Discard() {
    StopThreads();
    for (FrameSlot& slot : slots_) {
      if (slot.pngWritten) written_.push_back(FramePath(slot.number));
      slot.pngWritten = false;
    }
    std::error_code ignored;
    for (const std::filesystem::path& file : written_) std::filesystem::remove(file, ignored);
    written_.clear();
    gif_.reset();
  }

  bool Finish(std::string& error) {
    while (inFlight_ > 0) {
      if (!Complete(error)) return false;
    }
    StopThreads();
    if (gif_ && !gif_->Finish(error)) return false;
    if (video_ && std::fflush(stdout) != 0) {
      error = "cannot write the video stream";
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path FramePath(int64_t k) const { return options_->out / FrameName(k); }

  // The frame's PNG file written, its GIF and video frames encoded; the
  // first failure is the frame's error.
  void Encode(FrameSlot& slot, FrameEncoders& encoders) {
    const media::IndexedImage image = slot.Image();
    std::string error;
    bool ok = true;
    slot.pngWritten = false;
    if (!options_->out.empty()) {
      ok = media::WriteIndexedPng(FramePath(slot.number), image, error);
      slot.pngWritten = ok;
    }
    if (ok && encoders.gif && !encoders.gif->Encode(image, slot.number, slot.gif, error)) {
      error = media::Concat("cannot add frame ", slot.number, " to '", options_->gif.string(), "': ", error);
      ok = false;
    }
    if (ok && encoders.video && !encoders.video->Encode(image, slot.video, error)) {
      error = media::Concat("cannot write video frame ", slot.number, ": ", error);
      ok = false;
    }
    slot.ok = ok;
    slot.error = std::move(error);
  }

  // Waits for the oldest frame on its way and writes it out in order.
  bool Complete(std::string& error) {
    FrameSlot& slot = slots_[static_cast<size_t>(nextToWrite_) % slots_.size()];
    if (!threads_.empty()) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [&] { return slot.done; });
    }
    --inFlight_;
    ++nextToWrite_;
    if (slot.pngWritten) written_.push_back(FramePath(slot.number));
    slot.pngWritten = false;
    if (!slot.ok) {
      error = slot.error;
      return false;
    }
    if (gif_ && !gif_->AddEncodedFrame(slot.gif, error)) return false;
    if (video_ && !video_->WriteEncodedFrame(slot.video, error)) return false;
    return true;
  }

  void Work(FrameEncoders& encoders) {
    for (;;) {
      FrameSlot* slot = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        slot = queue_.front();
        queue_.pop_front();
      }
      Encode(*slot, encoders);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot->done = true;
      }
      done_.notify_all();
    }
  }

  // The threads finish the frames they were given, then end.
  void StopThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const RenderOptions* options_ = nullptr;
  std::unique_ptr<media::GifAnimationWriter> gif_;
  std::unique_ptr<media::Y4mWriter> video_;
  std::vector<std::filesystem::path> written_;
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

// Scripted input, applied through the same handlers the window's messages
// reach, as vishost.exe posts them to the real window.
void ApplyEvent(const vishost::InputEvent& e, headless::HeadlessPlatform& platform) {
  WindowEvents* window = platform.Events();
  if (window == nullptr) return;
  const Rect bounds = platform.Window().bounds;
  const Point client{e.x, e.y};
  const Point screen{bounds.left + e.x, bounds.top + e.y};
  switch (e.kind) {
    case vishost::InputKind::kMove:
      platform.SetCursorPos(screen);
      window->FormMouseMove(client);
      break;
    case vishost::InputKind::kDown:
      platform.SetCursorPos(screen);
      window->FormMouseDown(MouseButton::Left, client);
      break;
    case vishost::InputKind::kUp:
      platform.SetCursorPos(screen);
      window->FormMouseUp(MouseButton::Left, client);
      break;
    case vishost::InputKind::kRightDown:
      platform.SetCursorPos(screen);
      window->FormMouseDown(MouseButton::Right, client);
      break;
    case vishost::InputKind::kRightUp:
      platform.SetCursorPos(screen);
      window->FormMouseUp(MouseButton::Right, client);
      // The release asks for the context menu, which is dismissed here.
      window->ContextMenu(screen);
      break;
    case vishost::InputKind::kKey:
      window->FormKeyDown(static_cast<uint16_t>(e.vk), e.ctrl);
      break;
    case vishost::InputKind::kMenu:
      window->MenuCommand(e.name);
      break;
    case vishost::InputKind::kDialog:
      // Played inside the dialog's modal loop by the line that opens it.
      break;
    case vishost::InputKind::kLeave: {
      const Size s = platform.ScreenSize();
      const vishost::PointerPlace p =
          vishost::LeavePoint(bounds.left, bounds.top, bounds.right, bounds.bottom, s.width, s.height);
      platform.SetCursorPos(Point{p.x, p.y});
      break;
    }
  }
}

std::string At(const vishost::InputEvent& e) {
  return "the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) + ")";
}

// Applies script[next] and the dlg lines that follow it in its frame, which
// play inside the dialog it opens; advances next past them. False with the
// one message when the lines cannot be played as written.
bool ApplyEventWithDialog(const std::vector<vishost::InputEvent>& script, size_t& next,
                          headless::HeadlessPlatform& platform, std::string& error) {
  const size_t count = vishost::DialogLinesAfter(script, next);
  const vishost::InputEvent& opener = script[next++];
  const std::vector<vishost::InputEvent> lines(script.begin() + static_cast<std::ptrdiff_t>(next),
                                               script.begin() + static_cast<std::ptrdiff_t>(next + count));
  next += count;
  bool opened = false;
  std::string problem;
  if (!lines.empty()) {
    platform.SetDialogDriver([&](TAboutBoxDlg& dialog) {
      opened = true;
      problem = PlayDialogLines(dialog, lines, platform.ShellRequests());
    });
  }
  const int leftOpenBefore = platform.DialogsLeftOpen();
  ApplyEvent(opener, platform);
  platform.SetDialogDriver(nullptr);
  if (!lines.empty() && !opened) {
    problem = At(lines.front()) + ": the line before it (line " + std::to_string(opener.line) +
              ") opened no dialog";
  } else if (lines.empty() && platform.DialogsLeftOpen() != leftOpenBefore) {
    problem = At(opener) + " opened the dialog, and no dlg line of its frame closes it";
  }
  if (problem.empty()) return true;
  error = problem;
  return false;
}

}  // namespace

int RunRenderer(const RenderOptions& o, std::string& error) {
  if (!PrepareSettingsFolders(o.pluginDir, o.profileDir, error)) return 1;

  std::vector<vishost::InputEvent> script;
  if (!o.events.empty() && !vishost::LoadEventScript(o.events.string(), script, error)) return 1;

  // A raw file is checked before the run, so a file of broken frames stops
  // nothing half-way; its frames are read as the run goes.
  std::unique_ptr<media::SpectrumInput> input;
  if (!o.spectrum.empty()) {
    input = media::SpectrumInput::OpenSpectrumFile(o.spectrum, o.loop, error);
    if (!input) return 1;
  }

  headless::HeadlessPlatform& platform = headless::SystemHeadless();
  // A message box of the plug-in is shown on stderr; the run goes on as
  // after the box is closed.
  platform.SetMessageSink([](const headless::HeadlessPlatform::Message& m) {
    std::fprintf(stderr, "selvarinth-render: %s: %s\n", m.caption.c_str(), m.text.c_str());
  });
  platform.SetPluginDir(o.pluginDir);
  platform.SetProfileDir(o.profileDir);
  platform.SetTick(1'000'000);
  headless::HostWindowModel& host = platform.HostWindow(kHostWindow);
  host.rect = Rect{100, 100, 375, 216};
  host.caption = o.title.value_or("Winamp");

  winampVisHeader* header = winampVisGetHeader();
  winampVisModule* module = header->getModule(0);
  module->hwndParent = kHostWindow;
  module->hDllInstance = kLibrary;
  module->sRate = 44100;
  module->nCh = 2;
  module->Init(module);

  // The audio's spectra come one per frame period of the loaded settings.
  const int32_t delayMs = module->delayMs;
  if (!o.audio.empty()) {
    input = media::SpectrumInput::OpenAudioFile(o.audio, delayMs, o.loop, o.spectrumOut, error);
    if (!input) {
      module->Quit(module);
      return 1;
    }
    if (!o.title) host.caption = media::HostCaptionFor(o.audio, input->Info()->tags);
  }

  const int64_t total = o.frames.value_or(input->FrameCount());
  if (total == 0) {
    module->Quit(module);
    error = "there are no frames to render: the input holds none";
    return 1;
  }
  Outputs outputs;
  // Every failure from here on ends the plug-in's run and takes back the
  // files the run wrote.
  auto fail = [&](std::string message) {
    module->Quit(module);
    outputs.Discard();
    error = std::move(message);
    return 1;
  };
  if ((!o.out.empty() || !o.gif.empty() || o.video) && !outputs.Open(o, delayMs, error)) return fail(error);

  media::ProgressBar progress = media::ProgressBar::OnStderr(total, "rendering");
  // The window's timer: first tick 500 ms after Init, then at its interval.
  uint32_t nextTick = platform.TickCount() + 500;
  const int terminatesBefore = platform.TerminateCount();
  size_t nextEvent = 0;
  int64_t k = 0;
  for (; k < total; ++k) {
    while (nextEvent < script.size() && script[nextEvent].frame == k) {
      if (!ApplyEventWithDialog(script, nextEvent, platform, error)) return fail(error);
    }
    if (platform.TerminateCount() != terminatesBefore) break;
    // Past the end of the input (with --frames), the host feeds silence, or
    // the input again with --loop.
    media::SpectrumFrame spectrum;
    if (!input->Next(spectrum, error)) return fail(error);
    std::memcpy(module->spectrumData, spectrum.bins, sizeof(module->spectrumData));
    module->Render(module);
    if (!outputs.Write(k, platform.Window(), error)) return fail(error);
    progress.Update(k + 1);
    // The plug-in ended the run itself (its Exit command): that frame was
    // its last, as a host's loop ends on the quit message.
    if (platform.TerminateCount() != terminatesBefore) {
      ++k;
      break;
    }
    platform.AdvanceClock(static_cast<uint32_t>(module->delayMs));
    while (platform.Events() != nullptr && platform.Window().timerEnabled &&
           static_cast<int32_t>(platform.TickCount() - nextTick) >= 0) {
      platform.Events()->TimerTimer();
      nextTick += platform.Window().timerInterval;
    }
  }
  progress.Finish();
  if (nextEvent < script.size()) {
    const vishost::InputEvent& e = script[nextEvent];
    return fail("the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) +
                ") was never reached: the run ended after " + std::to_string(k) + " frame(s)");
  }
  module->Quit(module);
  if (!outputs.Finish(error) || !input->Finish(error)) {
    outputs.Discard();
    return 1;
  }
  if (!platform.FailedProfileWrites().empty()) {
    error = "the settings were not saved: cannot write " + platform.FailedProfileWrites().front().string() +
            " (it is as it was)";
    return 1;
  }
  return 0;
}

}  // namespace selv::render
