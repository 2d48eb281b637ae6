#include "backends/gtk/SoundServer.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/SpectrumAnalyser.h"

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

// A stream of the server and the thread that moves its samples; the
// analyser and the first error are shared with the window's thread.
class ServerStream : public SoundSource {
 public:
  ~ServerStream() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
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

 protected:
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

 private:
  std::mutex mutex_;
  std::string error_;
};

class Capture final : public ServerStream {
 public:
  bool Open(const std::string& source, std::string& error) {
    analyser_ = media::SpectrumAnalyser::Create(error);
    if (!analyser_) return false;
    source_ = source;
    int code = 0;
    stream_ = Connect(code);
    if (stream_ == nullptr && code == PA_ERR_NOENTITY && !source.empty()) {
      error = NoSuchSource(source);
      return false;
    }
    if (stream_ == nullptr) {
      error = NoServer(
          "hear " + (source.empty() ? std::string("the default output") : "the source '" + source + "'"),
          code);
      return false;
    }
    worker_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  static constexpr size_t kFramesPerRead = kCaptureRate / 100;
  // While the server is away, how often it is looked for.
  static constexpr int kRetryMs = 1000;

  pa_simple* Connect(int& code) const {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kCaptureRate, 2};
    // Pieces of 10 ms: the latest spectrum is never older than that.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(kFramesPerRead * 4);
    return pa_simple_new(nullptr, "Selvarinth", PA_STREAM_RECORD,
                         source_.empty() ? "@DEFAULT_MONITOR@" : source_.c_str(), "visualisation", &spec,
                         nullptr, &attributes, &code);
  }

  // The server's sound as it comes. When the server goes (it restarts, say)
  // the window is shown silence while the server is looked for again; each
  // going and coming back is told once.
  void Run() {
    std::vector<int16_t> samples(kFramesPerRead * 2);
    const std::vector<int16_t> silence(kFramesPerRead * 2, 0);
    while (!stop_) {
      int code = 0;
      if (stream_ != nullptr &&
          pa_simple_read(stream_, samples.data(), samples.size() * sizeof(int16_t), &code) >= 0) {
        Analyse(samples.data(), kFramesPerRead, 2);
        continue;
      }
      if (stream_ != nullptr) {
        pa_simple_free(stream_);
        stream_ = nullptr;
        std::fprintf(stderr, "selvarinth-live: the sound server went away (%s); waiting for it in silence\n",
                     pa_strerror(code));
      }
      for (int waited = 0; waited < kRetryMs && !stop_; waited += 10) {
        Analyse(silence.data(), kFramesPerRead, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (stop_) break;
      stream_ = Connect(code);
      if (stream_ != nullptr) std::fprintf(stderr, "selvarinth-live: the sound server is back\n");
    }
  }

  std::string source_;
};

class Playback final : public ServerStream {
 public:
  ~Playback() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    if (file_ != nullptr) sf_close(file_);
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
