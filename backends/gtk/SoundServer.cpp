#include "backends/gtk/SoundServer.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>
#include <pulse/stream.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/input/SpectrumAnalyser.h"

namespace selv::gtk {

namespace {

constexpr uint32_t kCaptureRate = 44100;

std::string NoServer(const std::string& what, int code) {
  return "cannot " + what + " (" + pa_strerror(code) +
         "); is a sound server running? Without one, use --spectrum FILE or --audio FILE --mute";
}

// The names of the server's sources, asked for in at most about two seconds;
// none when the server does not answer.
std::vector<std::string> SourceNames() {
  std::vector<std::string> names;
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return names;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Selvarinth");
  if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
    pa_operation* listing = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      if (state == PA_CONTEXT_READY && listing == nullptr) {
        listing = pa_context_get_source_info_list(
            context,
            [](pa_context*, const pa_source_info* info, int last, void* data) {
              if (last == 0 && info != nullptr && info->name != nullptr)
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->name);
            },
            &names);
        if (listing == nullptr) break;
      }
      if (listing != nullptr && pa_operation_get_state(listing) != PA_OPERATION_RUNNING) break;
      // A wait of at most 100 ms at a time, so that the deadline holds.
      if (pa_mainloop_prepare(loop, 100'000) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0)
        break;
    }
    if (listing != nullptr) pa_operation_unref(listing);
    pa_context_disconnect(context);
  }
  if (context != nullptr) pa_context_unref(context);
  pa_mainloop_free(loop);
  return names;
}

// A source that the server does not have: say so, and name the ones it has.
std::string NoSuchSource(const std::string& source) {
  std::string message = "cannot hear the source '" + source + "': the sound server has no such source";
  const std::vector<std::string> names = SourceNames();
  if (names.empty()) return message;
  message += "; its sources are:";
  for (size_t i = 0; i < names.size(); ++i) message += (i == 0 ? " " : ", ") + names[i];
  return message;
}

// What a source of the server carries, read on the window's own thread: the
// server's pieces wait in the connection until the next frame asks for the
// latest spectrum, which takes them all in one pass of the connection's
// loop. So hearing costs the window no wake-up and no thread of its own
// between frames.
class Capture final : public SoundSource {
 public:
  ~Capture() override {
    Disconnect();
    if (loop_ != nullptr) pa_mainloop_free(loop_);
  }

  bool Open(const std::string& source, std::string& error) {
    analyser_ = media::SpectrumAnalyser::Create(error);
    if (!analyser_) return false;
    source_ = source;
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) {
      error = "cannot start the sound server's connection";
      return false;
    }
    Connect();
    // The first connection is waited for, so that a missing server or
    // source is told at once.
    const auto deadline = std::chrono::steady_clock::now() + kFirstWait;
    while (State() == Link::Connecting && std::chrono::steady_clock::now() < deadline) {
      if (pa_mainloop_prepare(loop_, 100'000) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0)
        break;
    }
    if (State() == Link::Ready) return true;
    const int code = State() == Link::Connecting ? static_cast<int>(PA_ERR_TIMEOUT) : Code();
    Disconnect();
    if (code == PA_ERR_NOENTITY && !source.empty()) {
      error = NoSuchSource(source);
      return false;
    }
    error = NoServer(
        "hear " + (source.empty() ? std::string("the default output") : "the source '" + source + "'"), code);
    return false;
  }

  bool Latest(media::SpectrumFrame& frame, std::string&) override {
    // Everything the server sent since the last frame, without waiting.
    for (int pass = 0; pass < kPassesAFrame && pa_mainloop_iterate(loop_, 0, nullptr) > 0; ++pass) {
    }
    switch (State()) {
      case Link::Ready:
        if (away_) std::fprintf(stderr, "selvarinth-live: the sound server is back\n");
        away_ = false;
        break;
      case Link::Broken:
        // The server went (it restarts, say): silence while it is looked
        // for again, once a second; each going and coming back is told once.
        if (up_) {
          std::fprintf(stderr,
                       "selvarinth-live: the sound server went away (%s); waiting for it in silence\n",
                       pa_strerror(Code()));
          analyser_->Restart({});
          away_ = true;
        }
        Disconnect();
        retryAt_ = std::chrono::steady_clock::now() + kRetry;
        break;
      case Link::None:
        if (std::chrono::steady_clock::now() >= retryAt_) Connect();
        break;
      case Link::Connecting:
        break;
    }
    analyser_->Analyse(frame);
    return true;
  }

 private:
  // The connection: none (until the next try), being made, up, or broken
  // (it failed, or it went after it was up).
  enum class Link { None, Connecting, Ready, Broken };

  static constexpr std::chrono::seconds kFirstWait{10};
  static constexpr std::chrono::seconds kRetry{1};
  // Enough passes for what a few seconds of a held frame leave waiting.
  static constexpr int kPassesAFrame = 256;
  static constexpr size_t kBytesPerFrame = 4;

  void Connect() {
    up_ = false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Selvarinth");
    if (context_ == nullptr) return;
    pa_context_set_state_callback(
        context_,
        [](pa_context* context, void* data) {
          if (pa_context_get_state(context) == PA_CONTEXT_READY) static_cast<Capture*>(data)->Record();
        },
        this);
    pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
  }

  // The record stream once the connection is up: 44.1 kHz stereo in pieces
  // of 10 ms, so the latest spectrum is never older than that.
  void Record() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kCaptureRate, 2};
    stream_ = pa_stream_new(context_, "visualisation", &spec, nullptr);
    if (stream_ == nullptr) return;
    pa_stream_set_read_callback(
        stream_, [](pa_stream*, size_t, void* data) { static_cast<Capture*>(data)->Take(); }, this);
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream* stream, void* data) {
          if (pa_stream_get_state(stream) == PA_STREAM_READY) static_cast<Capture*>(data)->up_ = true;
        },
        this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(kCaptureRate / 100 * kBytesPerFrame);
    pa_stream_connect_record(stream_, source_.empty() ? "@DEFAULT_MONITOR@" : source_.c_str(), &attributes,
                             PA_STREAM_NOFLAGS);
  }

  // The pieces that arrived, through the analyser in whole sample frames.
  void Take() {
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
      // A hole (data lost by the server) has no samples.
      if (data != nullptr) {
        const auto* from = static_cast<const char*>(data);
        pending_.insert(pending_.end(), from, from + bytes);
      }
      pa_stream_drop(stream_);
    }
    const size_t frames = pending_.size() / kBytesPerFrame;
    if (frames == 0) return;
    samples_.resize(frames * 2);
    std::memcpy(samples_.data(), pending_.data(), frames * kBytesPerFrame);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(frames * kBytesPerFrame));
    analyser_->PushSamples(samples_.data(), frames, 2);
  }

  Link State() const {
    if (context_ == nullptr) return Link::None;
    const pa_context_state_t context = pa_context_get_state(context_);
    const pa_stream_state_t stream =
        stream_ != nullptr ? pa_stream_get_state(stream_) : PA_STREAM_UNCONNECTED;
    if (context == PA_CONTEXT_READY && stream == PA_STREAM_READY) return Link::Ready;
    if (PA_CONTEXT_IS_GOOD(context) && (stream_ == nullptr || PA_STREAM_IS_GOOD(stream)))
      return Link::Connecting;
    return Link::Broken;
  }

  int Code() const { return context_ != nullptr ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED; }

  void Disconnect() {
    if (stream_ != nullptr) {
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    pending_.clear();
  }

  std::string source_;
  std::unique_ptr<media::SpectrumAnalyser> analyser_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // This connection's stream was up; the server is away since one was.
  bool up_ = false;
  bool away_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  std::vector<char> pending_;
  std::vector<int16_t> samples_;
};

// A file played to the server on a thread of its own, which keeps the
// server's buffer full; the analyser and the first error are shared with the
// window's thread.
class Playback final : public SoundSource {
 public:
  ~Playback() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
    if (file_ != nullptr) sf_close(file_);
  }

  bool Latest(media::SpectrumFrame& frame, std::string& error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    analyser_->Analyse(frame);
    return true;
  }

  bool Open(const std::filesystem::path& path, bool loop, media::AudioInfo& info, std::string& error) {
    // The renderer's reader checks the file (a damaged one can hang the
    // decoder) and reads its facts.
    {
      const std::unique_ptr<media::AudioSpectrumReader> reader =
          media::AudioSpectrumReader::Open(path, 30, error);
      if (!reader) return false;
      info = reader->Info();
    }
    SF_INFO sfInfo{};
    file_ = sf_open(path.c_str(), SFM_READ, &sfInfo);
    if (file_ == nullptr || sfInfo.channels <= 0 || sfInfo.channels > static_cast<int>(PA_CHANNELS_MAX) ||
        sfInfo.samplerate <= 0) {
      error = "cannot play " + path.string() + ": it has " + std::to_string(sfInfo.channels) + " channels";
      return false;
    }
    channels_ = sfInfo.channels;
    loop_ = loop && sfInfo.frames > 0;
    analyser_ = media::SpectrumAnalyser::Create(error);
    if (!analyser_) return false;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(sfInfo.samplerate),
                              static_cast<uint8_t>(sfInfo.channels)};
    // A short buffer: the picture leads the sound by at most about 50 ms.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(sfInfo.samplerate / 20 * sfInfo.channels * 2);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    int code = 0;
    stream_ = pa_simple_new(nullptr, "Selvarinth", PA_STREAM_PLAYBACK, nullptr, "music", &spec, nullptr,
                            &attributes, &code);
    if (stream_ == nullptr) {
      error = NoServer("play " + path.string(), code);
      return false;
    }
    chunkFrames_ = static_cast<size_t>(sfInfo.samplerate / 100 > 0 ? sfInfo.samplerate / 100 : 1);
    worker_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    std::vector<int16_t> samples(chunkFrames_ * static_cast<size_t>(channels_));
    while (!stop_) {
      sf_count_t got = sf_readf_short(file_, samples.data(), static_cast<sf_count_t>(chunkFrames_));
      if (got <= 0 && loop_ && sf_seek(file_, 0, SEEK_SET) == 0) {
        got = sf_readf_short(file_, samples.data(), static_cast<sf_count_t>(chunkFrames_));
      }
      if (got <= 0) {
        // After the file, silence, as a player that stopped.
        std::fill(samples.begin(), samples.end(), int16_t{0});
        Analyse(samples.data(), chunkFrames_, channels_);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      int code = 0;
      if (pa_simple_write(stream_, samples.data(),
                          static_cast<size_t>(got) * static_cast<size_t>(channels_) * 2, &code) < 0) {
        Fail(std::string("the sound server stopped: ") + pa_strerror(code));
        return;
      }
      Analyse(samples.data(), static_cast<size_t>(got), channels_);
    }
  }

  void Analyse(const int16_t* samples, size_t frames, int channels) {
    std::lock_guard<std::mutex> lock(mutex_);
    analyser_->PushSamples(samples, frames, channels);
  }

  void Fail(std::string message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error_.empty()) error_ = std::move(message);
  }

  pa_simple* stream_ = nullptr;
  std::unique_ptr<media::SpectrumAnalyser> analyser_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  std::mutex mutex_;
  std::string error_;
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  bool loop_ = false;
  size_t chunkFrames_ = 441;
};

}  // namespace

std::unique_ptr<SoundSource> HearSource(const std::string& source, std::string& error) {
  auto capture = std::make_unique<Capture>();
  if (!capture->Open(source, error)) return nullptr;
  return capture;
}

std::unique_ptr<SoundSource> PlayFile(const std::filesystem::path& file, bool loop, media::AudioInfo& info,
                                      std::string& error) {
  auto playback = std::make_unique<Playback>();
  if (!playback->Open(file, loop, info, error)) return nullptr;
  return playback;
}

}  // namespace selv::gtk
