#include "media/input/AudioSpectrum.h"

#include <sndfile.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "media/files/Concat.h"
#include "media/input/SoundFile.h"
#include "media/input/SpectrumAnalyser.h"

namespace selv::media {
namespace {

// Sample frames read from the file at a time.
constexpr int64_t kChunkFrames = 4096;

// Frames held before the first reallocation: half a minute at 30 ms.
constexpr int64_t kReservedFrames = 1024;

// Sample frames a segment of a parallel read spans by default, about 3 s at 44.1 kHz.
constexpr int64_t kSegmentSamples = int64_t{1} << 17;

// Whether the library's seek lands on the exact sample, and the samples from
// there are those a read from the start gives: plain sample formats and FLAC.
bool SeeksExactly(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
      return true;
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_CAF:
    case SF_FORMAT_AU:
      break;
    default:
      return false;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return true;
    default:
      return false;
  }
}

// The samples as the analyser takes them, a pair a sample frame (PairOf).
void ToPairs(const int16_t* samples, size_t frames, int32_t channels, int8_t* pairs) {
  const size_t step = static_cast<size_t>(channels);
  for (size_t i = 0; i < frames; ++i) {
    const SamplePair pair = PairOf(samples + i * step, channels);
    pairs[2 * i] = pair[0];
    pairs[2 * i + 1] = pair[1];
  }
}

}  // namespace

int64_t SpectrumFrameCount(int64_t samples, int32_t sampleRate, int32_t delayMs) {
  if (samples <= 0 || sampleRate <= 0 || delayMs <= 0) return 0;
  const int64_t samplesTimesMs = samples * 1000;
  const int64_t period = int64_t{sampleRate} * delayMs;
  return (samplesTimesMs + period - 1) / period;
}

int64_t SampleEndOfFrame(int64_t frame, int32_t sampleRate, int32_t delayMs) {
  return frame * delayMs * sampleRate / 1000;
}

namespace {

// The frames of a file in segments on several threads, handed out in order.
// A segment's samples are decoded from its start p (the window's length
// before its first frame's end), which the segment before it leaves in the
// filter state at p: so each thread decodes first, then waits only for the
// cheap filter pass of the segment before, then analyses.
class SegmentedReader {
 public:
  SegmentedReader(const std::filesystem::path& path, const AudioInfo& info, int32_t delayMs,
                  int64_t frameCount, int64_t segmentFrames,
                  std::vector<std::unique_ptr<SpectrumAnalyser>> analysers)
      : path_(path),
        info_(info),
        delayMs_(delayMs),
        frameCount_(frameCount),
        segmentFrames_(segmentFrames),
        segmentCount_((frameCount + segmentFrames - 1) / segmentFrames),
        slots_(2 * analysers.size()) {
    try {
      for (auto& analyser : analysers) {
        threads_.emplace_back([this, a = std::move(analyser)] { Work(*a); });
      }
    } catch (...) {
      StopThreads();
      throw;
    }
  }

  ~SegmentedReader() { StopThreads(); }

  SegmentedReader(const SegmentedReader&) = delete;
  SegmentedReader& operator=(const SegmentedReader&) = delete;

  // Frame k, taken in order from 0. False when its segment could not be
  // read: the caller then reads the file in one pass.
  bool Next(int64_t k, SpectrumFrame& frame) {
    const int64_t segment = k / segmentFrames_;
    std::unique_lock<std::mutex> lock(mutex_);
    if (segment != current_) {
      slots_[static_cast<size_t>(current_) % slots_.size()].ready = false;
      current_ = segment;
      changed_.notify_all();
    }
    Slot& slot = slots_[static_cast<size_t>(segment) % slots_.size()];
    changed_.wait(lock, [&] { return slot.ready; });
    if (slot.failed) return false;
    frame = slot.frames[static_cast<size_t>(k - segment * segmentFrames_)];
    return true;
  }

 private:
  struct Slot {
    bool ready = false;
    bool failed = false;
    std::vector<SpectrumFrame> frames;
  };

  void StopThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int64_t End(int64_t frame) const { return SampleEndOfFrame(frame, info_.sampleRate, delayMs_); }
  int64_t FirstFrame(int64_t segment) const { return segment * segmentFrames_; }
  int64_t LastFrame(int64_t segment) const { return std::min(FirstFrame(segment + 1), frameCount_) - 1; }
  // The sample a segment's decoding starts at.
  int64_t Start(int64_t segment) const {
    return segment == 0 ? 0 : std::max<int64_t>(0, End(FirstFrame(segment)) - kAnalysisWindow);
  }
  // The sample after the last a segment decodes: its last frame's end, or the next segment's
  // start when that lies further (frames shorter than the window).
  int64_t Finish(int64_t segment) const {
    const int64_t end = End(LastFrame(segment));
    return segment + 1 < segmentCount_ ? std::max(end, Start(segment + 1)) : end;
  }

  bool Decode(SndFilePtr& file, int64_t from, int64_t to, std::vector<int16_t>& chunk,
              std::vector<int8_t>& pairs) {
    if (!file) {
      SF_INFO sfInfo{};
      file.reset(sf_open(path_.c_str(), SFM_READ, &sfInfo));
      if (!file || sfInfo.channels != info_.channels) return false;
      chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info_.channels));
    }
    if (sf_seek(file.get(), from, SEEK_SET) != from) return false;
    pairs.resize(static_cast<size_t>(2 * (to - from)));
    for (int64_t at = from; at < to;) {
      const sf_count_t wanted = std::min(kChunkFrames, to - at);
      const sf_count_t got = sf_readf_short(file.get(), chunk.data(), wanted);
      if (got <= 0) return false;
      ToPairs(chunk.data(), static_cast<size_t>(got), info_.channels, pairs.data() + 2 * (at - from));
      at += got;
    }
    return true;
  }

  void Work(SpectrumAnalyser& analyser) {
    SndFilePtr file;
    std::vector<int16_t> chunk;
    std::vector<int8_t> pairs;
    for (;;) {
      int64_t segment = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return stopping_ || next_ >= segmentCount_ ||
                 next_ < current_ + static_cast<int64_t>(slots_.size());
        });
        if (stopping_ || next_ >= segmentCount_) return;
        segment = next_++;
      }
      const int64_t from = Start(segment);
      const int64_t to = Finish(segment);
      bool read = false;
      try {
        // The segment's slot is free once it is taken. Its frames are made
        // on first use by the thread that fills it, so the threads set up
        // their slots' memory side by side, not the opening thread all of it.
        slots_[static_cast<size_t>(segment) % slots_.size()].frames.resize(
            static_cast<size_t>(segmentFrames_));
        read = Decode(file, from, to, chunk, pairs);
      } catch (const std::exception&) {
        read = false;
      }
      // The filter state at the segment's start, and on to the next segment's.
      FilterState state;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || chainAt_ == segment; });
        if (stopping_) return;
        state = chain_;
        read = read && chainKnown_;
      }
      FilterState next = state;
      const int64_t nextStart = segment + 1 < segmentCount_ ? Start(segment + 1) : to;
      if (read) SpectrumAnalyser::AdvanceFilter(next, pairs.data(), static_cast<size_t>(nextStart - from));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        chain_ = next;
        chainKnown_ = read;
        chainAt_ = segment + 1;
      }
      changed_.notify_all();

      Slot& slot = slots_[static_cast<size_t>(segment) % slots_.size()];
      if (read) {
        analyser.Restart(state);
        int64_t pushed = from;
        for (int64_t k = FirstFrame(segment); k <= LastFrame(segment); ++k) {
          const int64_t end = End(k);
          analyser.PushPairs(pairs.data() + 2 * (pushed - from), static_cast<size_t>(end - pushed));
          pushed = end;
          analyser.Analyse(slot.frames[static_cast<size_t>(k - FirstFrame(segment))]);
        }
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.failed = !read;
        slot.ready = true;
      }
      changed_.notify_all();
    }
  }

  const std::filesystem::path path_;
  const AudioInfo info_;
  const int32_t delayMs_;
  const int64_t frameCount_;
  const int64_t segmentFrames_;
  const int64_t segmentCount_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  int64_t next_ = 0;     // the next segment to take up
  int64_t current_ = 0;  // the segment being handed out
  // The filter state at the start of segment chainAt_, when the segments before it were read.
  int64_t chainAt_ = 0;
  FilterState chain_ = {};
  bool chainKnown_ = true;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

struct AudioSpectrumReader::State {
  SndFilePtr file;
  std::filesystem::path path;
  AudioInfo info;
  int32_t delayMs = 0;
  int64_t frameCount = 0;
  int64_t nextFrame = 0;
  int64_t samplesRead = 0;
  std::vector<int16_t> chunk;
  std::unique_ptr<SpectrumAnalyser> analyser;
  // The frames the one pass has made, behind nextFrame after a parallel read gave up.
  int64_t passFrame = 0;
  std::unique_ptr<SegmentedReader> segments;

  // The next frame of the one pass through the file.
  bool NextInOnePass(SpectrumFrame& frame, std::string& error);
};

std::unique_ptr<AudioSpectrumReader> AudioSpectrumReader::Open(const std::filesystem::path& file,
                                                               int32_t delayMs, std::string& error,
                                                               const ReadPlan& plan) {
  if (delayMs < kMinDelayMs || delayMs > kMaxDelayMs) {
    error = Concat("frame period ", delayMs, " ms lies outside ", kMinDelayMs, "..", kMaxDelayMs, " ms");
    return nullptr;
  }
  SF_INFO sfInfo{};
  SndFilePtr sf = OpenSoundFile(file, sfInfo, error);
  if (!sf) return nullptr;

  auto state = std::make_unique<State>();
  state->analyser = SpectrumAnalyser::Create(error);
  if (!state->analyser) return nullptr;
  try {
    state->chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(sfInfo.channels));
  } catch (const std::exception&) {
    error = Concat("audio file ", QuotedName(file), " has too many channels to read");
    return nullptr;
  }
  state->info.sampleRate = sfInfo.samplerate;
  state->info.channels = sfInfo.channels;
  state->info.samples = sfInfo.frames;
  state->info.tags = TagsOf(sf.get());
  state->file = std::move(sf);
  state->path = file;
  state->delayMs = delayMs;
  state->frameCount = SpectrumFrameCount(sfInfo.frames, sfInfo.samplerate, delayMs);
  if (plan.threads > 1 && SeeksExactly(sfInfo.format) && state->frameCount > 0) {
    const int64_t perFrame = std::max<int64_t>(1, SampleEndOfFrame(1, sfInfo.samplerate, delayMs));
    const int64_t segmentFrames =
        plan.segmentFrames > 0 ? plan.segmentFrames : std::max<int64_t>(1, kSegmentSamples / perFrame);
    std::vector<std::unique_ptr<SpectrumAnalyser>> analysers;
    for (int32_t t = 0; t < plan.threads; ++t) {
      analysers.push_back(SpectrumAnalyser::Create(error));
      if (!analysers.back()) return nullptr;
    }
    // Without threads to be had the file is read in one pass.
    try {
      state->segments = std::make_unique<SegmentedReader>(file, state->info, delayMs, state->frameCount,
                                                          segmentFrames, std::move(analysers));
    } catch (const std::exception&) {
      state->segments.reset();
    }
  }
  return std::unique_ptr<AudioSpectrumReader>(new AudioSpectrumReader(std::move(state)));
}

AudioSpectrumReader::AudioSpectrumReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioSpectrumReader::~AudioSpectrumReader() = default;

const AudioInfo& AudioSpectrumReader::Info() const { return state_->info; }
int64_t AudioSpectrumReader::FrameCount() const { return state_->frameCount; }
int64_t AudioSpectrumReader::FramesRead() const { return state_->nextFrame; }

bool AudioSpectrumReader::Next(SpectrumFrame& frame, std::string& error) {
  State& s = *state_;
  if (s.nextFrame >= s.frameCount) {
    error = Concat("audio file ", QuotedName(s.path), " has no spectrum frame after frame ", s.frameCount);
    return false;
  }
  if (s.segments) {
    if (s.segments->Next(s.nextFrame, frame)) {
      ++s.nextFrame;
      return true;
    }
    // A segment could not be read (a damaged file, or one shorter than its
    // header says): the one pass gives the frames and the failure as they are.
    s.segments.reset();
    while (s.passFrame < s.nextFrame) {
      if (!s.NextInOnePass(frame, error)) return false;
    }
  }
  if (!s.NextInOnePass(frame, error)) return false;
  ++s.nextFrame;
  return true;
}

bool AudioSpectrumReader::State::NextInOnePass(SpectrumFrame& frame, std::string& error) {
  State& s = *this;
  const int64_t end = SampleEndOfFrame(s.passFrame, s.info.sampleRate, s.delayMs);
  while (s.samplesRead < end) {
    const sf_count_t wanted = std::min(kChunkFrames, end - s.samplesRead);
    const sf_count_t got = sf_readf_short(s.file.get(), s.chunk.data(), wanted);
    if (got <= 0) {
      error = Concat("cannot read audio file ", QuotedName(s.path), " after sample ", s.samplesRead, " of ",
                     s.info.samples, ": ", sf_strerror(s.file.get()));
      return false;
    }
    s.analyser->PushSamples(s.chunk.data(), static_cast<size_t>(got), s.info.channels);
    s.samplesRead += got;
  }
  s.analyser->Analyse(frame);
  ++s.passFrame;
  return true;
}

std::optional<std::vector<SpectrumFrame>> AnalyseAudioFile(const std::filesystem::path& file, int32_t delayMs,
                                                           AudioInfo* info, std::string& error,
                                                           const ReadPlan& plan) {
  auto reader = AudioSpectrumReader::Open(file, delayMs, error, plan);
  if (!reader) return std::nullopt;
  // The header's length is only a claim: the frames are kept as the audio
  // gives them, so a damaged header that claims hours in a few bytes costs
  // no more memory than the audio that is really there.
  std::vector<SpectrumFrame> frames;
  try {
    frames.reserve(static_cast<size_t>(std::min(reader->FrameCount(), kReservedFrames)));
    SpectrumFrame frame;
    while (reader->FramesRead() < reader->FrameCount()) {
      if (!reader->Next(frame, error)) return std::nullopt;
      frames.push_back(frame);
    }
  } catch (const std::exception&) {
    error = Concat("audio file ", QuotedName(file), " gives too many spectrum frames to hold");
    return std::nullopt;
  }
  if (info) *info = reader->Info();
  return frames;
}

}  // namespace selv::media
