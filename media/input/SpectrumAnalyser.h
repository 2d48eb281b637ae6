// The spectrum a host hands to a visualisation module, made from 8-bit
// samples. For each channel, every frame:
//
//   1. Each incoming sample x (a signed 8-bit value) passes a DC-blocking
//      filter y = x - x1 + 0.99 * y1, where x1 and y1 are the previous input
//      and output of that channel. The filter runs over the whole stream in
//      order; its state is never reset between frames.
//   2. The last 512 filter outputs (zeros before the stream starts) are
//      multiplied by a periodic Hann window, w[n] = 0.5 * (1 - cos(2 pi n / 512)).
//   3. A 512-point real FFT; the magnitude |X[k]| of bins k = 0..255 is
//      divided by 16, truncated and clamped to 255: 256 values v[k].
//   4. The 576 output bins: bin 2k is the average (truncated) of v[k] and
//      v[k-1], taking v[-1] as 0, and bin 2k+1 is v[k]; bins 512..575 halve
//      toward 0, bin 512 being half of bin 511 and each next bin half of the
//      one before (integer halving).
//
// So value k covers the frequency k * sampleRate / 512 and shows in bins 2k
// and 2k+1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/input/SpectrumFrames.h"

namespace selv::media {

constexpr int32_t kAnalysisWindow = 512;
constexpr int32_t kAnalysisValues = 256;

// Step 3 for one magnitude.
uint8_t MagnitudeToValue(double magnitude);
// Step 3 for the bin re + i im: the same value as MagnitudeToValue(std::hypot(re, im)).
uint8_t BinToValue(double re, double im);

// Step 4: the 256 values spread over a channel's 576 bins.
void SpreadValues(const std::array<uint8_t, kAnalysisValues>& values, std::span<uint8_t, kSpectrumBins> bins);

// Step 1's state for one channel: the filter's previous input and output.
struct ChannelFilter {
  double previousInput = 0.0;
  double previousOutput = 0.0;
};
using FilterState = std::array<ChannelFilter, kSpectrumChannels>;

// The two 8-bit samples the analyser takes from a frame of 16-bit samples,
// `channels` of them: the top byte of the first two (a single one doubled).
using SamplePair = std::array<int8_t, kSpectrumChannels>;
inline SamplePair PairOf(const int16_t* frame, int32_t channels) {
  const auto first = static_cast<int8_t>(frame[0] >> 8);
  return {first, channels > 1 ? static_cast<int8_t>(frame[1] >> 8) : first};
}

class SpectrumAnalyser {
 public:
  // Plans the FFT once; nothing, with a message, if the FFT library cannot plan it. Planning
  // is not thread-safe in the FFT library: create analysers on one thread.
  static std::unique_ptr<SpectrumAnalyser> Create(std::string& error);
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  // One sample frame of both channels, through each channel's filter (step 1).
  void Push(int8_t channel0, int8_t channel1);
  // Sample frames of 16-bit samples, `channels` of them interleaved, as a
  // player hands them on: the top byte of the first two (a single one
  // doubled).
  void PushSamples(const int16_t* samples, size_t frames, int32_t channels);
  // Sample frames already reduced to 8 bits, channel 0 and 1 interleaved.
  void PushPairs(const int8_t* pairs, size_t frames);

  // Starts again at a point of a stream: the filters at state, the window
  // holding zeros. Once kAnalysisWindow sample frames have been pushed, the
  // spectra are those of the stream analysed from its start.
  void Restart(const FilterState& state);
  // Runs state over `frames` pairs as Push would, keeping nothing else.
  static void AdvanceFilter(FilterState& state, const int8_t* pairs, size_t frames);

  // Steps 2 to 4 on the samples pushed so far, into both channels of frame. Allocates nothing.
  void Analyse(SpectrumFrame& frame);

 private:
  struct Fft;
  struct ChannelHistory {
    ChannelFilter filter;
    // Ring of the last kAnalysisWindow filter outputs; next is the oldest.
    std::array<double, kAnalysisWindow> outputs = {};
  };

  explicit SpectrumAnalyser(std::unique_ptr<Fft> fft);
  void AnalyseChannel(const ChannelHistory& history, std::span<uint8_t, kSpectrumBins> bins);

  std::unique_ptr<Fft> fft_;
  std::array<double, kAnalysisWindow> window_ = {};
  std::array<ChannelHistory, kSpectrumChannels> channels_ = {};
  int32_t next_ = 0;
  std::array<uint8_t, kAnalysisValues> values_ = {};
};

}  // namespace selv::media
