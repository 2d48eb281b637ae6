// Spectrum frames from an audio file: one frame every delayMs milliseconds of
// audio, made by SpectrumAnalyser from the high byte of each 16-bit sample.
//
// Frame k stands for the time t = k * delayMs and uses the audio up to t:
// the samples before sample floor(t * sampleRate / 1000). So frame 0 is
// silent, and a file of S samples gives ceil(S * 1000 / (sampleRate *
// delayMs)) frames, the last one lying before the end of the audio.
//
// Any file the audio library reads is accepted, read as 16-bit samples (the
// library converts other formats). Mono feeds both spectrum channels; of more
// than two channels the first two are used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/input/HostCaption.h"
#include "media/input/SpectrumFrames.h"

namespace selv::media {

struct AudioInfo {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  // Sample frames (one sample of every channel) in the file.
  int64_t samples = 0;
  AudioTags tags;
};

// Accepted frame periods.
constexpr int32_t kMinDelayMs = 1;
constexpr int32_t kMaxDelayMs = 60000;

// The number of spectrum frames for a file of samples sample frames.
int64_t SpectrumFrameCount(int64_t samples, int32_t sampleRate, int32_t delayMs);

// The sample at which the audio of frame k ends (exclusive).
int64_t SampleEndOfFrame(int64_t frame, int32_t sampleRate, int32_t delayMs);

// How a reader decodes and analyses. With more than one thread the frames
// are taken in segments of segmentFrames (0: about three seconds of audio),
// each decoded by a thread's own decoder from the segment's lead-in (the
// window's length before its first frame) and analysed from the filter state
// the segments before it leave, so every frame is the one a single pass
// gives. Files the library cannot seek to the exact sample (compressed
// formats other than FLAC) are read in one pass whatever the plan.
struct ReadPlan {
  int32_t threads = 1;
  int64_t segmentFrames = 0;
};

class AudioSpectrumReader {
 public:
  // Nothing, with a message, when the file is missing, is not audio the library reads, or
  // delayMs lies outside kMinDelayMs..kMaxDelayMs.
  static std::unique_ptr<AudioSpectrumReader> Open(const std::filesystem::path& file, int32_t delayMs,
                                                   std::string& error, const ReadPlan& plan = {});
  ~AudioSpectrumReader();
  AudioSpectrumReader(const AudioSpectrumReader&) = delete;
  AudioSpectrumReader& operator=(const AudioSpectrumReader&) = delete;

  const AudioInfo& Info() const;
  int64_t FrameCount() const;
  // Frames delivered by Next so far.
  int64_t FramesRead() const;

  // The next frame in time order. False, with a message, after the last frame or when the
  // file cannot be read any further.
  [[nodiscard]] bool Next(SpectrumFrame& frame, std::string& error);

 private:
  struct State;
  explicit AudioSpectrumReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Every frame of the file at once, with the file's facts in info when given.
std::optional<std::vector<SpectrumFrame>> AnalyseAudioFile(const std::filesystem::path& file, int32_t delayMs,
                                                           AudioInfo* info, std::string& error,
                                                           const ReadPlan& plan = {});

}  // namespace selv::media
