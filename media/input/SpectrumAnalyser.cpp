#include "media/input/SpectrumAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace selv::media {

// The FFT plan and its aligned buffers, made once per analyser.
struct SpectrumAnalyser::Fft {
  double* input = nullptr;
  fftw_complex* output = nullptr;
  fftw_plan plan = nullptr;

  ~Fft() {
    if (plan) fftw_destroy_plan(plan);
    fftw_free(output);
    fftw_free(input);
  }
};

namespace {

// Step 1 for one sample; Push and AdvanceFilter share it, so both give the same bits.
inline double Filtered(ChannelFilter& filter, double x) {
  const double y = x - filter.previousInput + 0.99 * filter.previousOutput;
  filter.previousInput = x;
  filter.previousOutput = y;
  return y;
}

}  // namespace

uint8_t BinToValue(double re, double im) {
  // The root of the sum of squares lies within a few units in the last place
  // of the true magnitude, and so does hypot's result: the two truncate alike
  // unless they lie that close to a multiple of 16, where hypot decides.
  const double squared = re * re + im * im;
  if (squared < 64.0) return 0;  // under 8 whatever the rounding
  const double scaled = std::sqrt(squared) / 16.0;
  if (scaled >= 256.0) return 255;
  const double step = std::round(scaled);
  if (std::abs(scaled - step) <= 1e-9 * (step + 1.0)) return MagnitudeToValue(std::hypot(re, im));
  return static_cast<uint8_t>(std::min(scaled, 255.0));
}

uint8_t MagnitudeToValue(double magnitude) {
  const double scaled = magnitude / 16.0;
  if (!(scaled < 255.0)) return 255;
  if (!(scaled > 0.0)) return 0;
  return static_cast<uint8_t>(scaled);
}

void SpreadValues(const std::array<uint8_t, kAnalysisValues>& values,
                  std::span<uint8_t, kSpectrumBins> bins) {
  int32_t previous = 0;
  for (int32_t k = 0; k < kAnalysisValues; ++k) {
    bins[2 * k] = static_cast<uint8_t>((previous + values[k]) / 2);
    bins[2 * k + 1] = values[k];
    previous = values[k];
  }
  for (size_t bin = 2 * kAnalysisValues; bin < kSpectrumBins; ++bin) {
    bins[bin] = static_cast<uint8_t>(bins[bin - 1] / 2);
  }
}

std::unique_ptr<SpectrumAnalyser> SpectrumAnalyser::Create(std::string& error) {
  auto fft = std::make_unique<Fft>();
  fft->input = fftw_alloc_real(kAnalysisWindow);
  fft->output = fftw_alloc_complex(kAnalysisWindow / 2 + 1);
  if (fft->input && fft->output) {
    // Estimated rather than measured: the plan is then the same on every run.
    fft->plan = fftw_plan_dft_r2c_1d(kAnalysisWindow, fft->input, fft->output, FFTW_ESTIMATE);
  }
  if (!fft->plan) {
    error = "cannot set up the 512-point FFT";
    return nullptr;
  }
  return std::unique_ptr<SpectrumAnalyser>(new SpectrumAnalyser(std::move(fft)));
}

SpectrumAnalyser::SpectrumAnalyser(std::unique_ptr<Fft> fft) : fft_(std::move(fft)) {
  for (int32_t n = 0; n < kAnalysisWindow; ++n) {
    window_[n] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / kAnalysisWindow));
  }
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::PushSamples(const int16_t* samples, size_t frames, int32_t channels) {
  const size_t step = static_cast<size_t>(channels);
  for (size_t i = 0; i < frames; ++i) {
    const SamplePair pair = PairOf(samples + i * step, channels);
    Push(pair[0], pair[1]);
  }
}

void SpectrumAnalyser::PushPairs(const int8_t* pairs, size_t frames) {
  for (size_t i = 0; i < frames; ++i) Push(pairs[2 * i], pairs[2 * i + 1]);
}

void SpectrumAnalyser::Push(int8_t channel0, int8_t channel1) {
  const int8_t samples[kSpectrumChannels] = {channel0, channel1};
  for (size_t c = 0; c < kSpectrumChannels; ++c) {
    ChannelHistory& history = channels_[c];
    history.outputs[next_] = Filtered(history.filter, samples[c]);
  }
  next_ = (next_ + 1) % kAnalysisWindow;
}

void SpectrumAnalyser::Restart(const FilterState& state) {
  for (size_t c = 0; c < kSpectrumChannels; ++c) {
    channels_[c].filter = state[c];
    channels_[c].outputs.fill(0.0);
  }
  next_ = 0;
}

void SpectrumAnalyser::AdvanceFilter(FilterState& state, const int8_t* pairs, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < kSpectrumChannels; ++c) Filtered(state[c], pairs[2 * i + c]);
  }
}

void SpectrumAnalyser::Analyse(SpectrumFrame& frame) {
  for (size_t c = 0; c < kSpectrumChannels; ++c) {
    AnalyseChannel(channels_[c], frame.bins[c]);
  }
}

void SpectrumAnalyser::AnalyseChannel(const ChannelHistory& history, std::span<uint8_t, kSpectrumBins> bins) {
  // Oldest sample first, so the window lines up with time.
  for (int32_t n = 0; n < kAnalysisWindow; ++n) {
    fft_->input[n] = history.outputs[(next_ + n) % kAnalysisWindow] * window_[n];
  }
  fftw_execute(fft_->plan);
  for (int32_t k = 0; k < kAnalysisValues; ++k) {
    values_[k] = BinToValue(fft_->output[k][0], fft_->output[k][1]);
  }
  SpreadValues(values_, bins);
}

}  // namespace selv::media
