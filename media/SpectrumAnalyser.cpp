/*
 * Turns a stream of samples into byte spectra. Pushed samples are filtered into a ring per
 * channel, and Analyse copies each ring, windowed, into the FFT input, runs the plan and spreads
 * the magnitudes over the bins. Both channels share next_, the FFT buffers and values_, so they
 * are analysed in turn, and one analyser cannot serve two threads at once.
 */
#include "media/SpectrumAnalyser.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

namespace selv::media {

// The FFT plan and its aligned buffers, made once per analyser.
struct SpectrumAnalyser::Fft {
  double* input = nullptr;
  fftw_complex* output = nullptr;
  fftw_plan plan = nullptr;

  ~Fft() {
    // The plan goes before the buffers it was made for.
    if (plan) fftw_destroy_plan(plan);
    fftw_free(output);
    fftw_free(input);
  }
};

uint8_t MagnitudeToValue(double magnitude) {
  const double scaled = magnitude / 16.0;
  // Written as a negation so that a NaN also ends here; converting an out-of-range double to
  // uint8_t would be undefined.
  if (!(scaled < 255.0)) return 255;
  if (!(scaled > 0.0)) return 0;
  return static_cast<uint8_t>(scaled);
}

void SpreadValues(const std::array<uint8_t, kAnalysisValues>& values,
                  std::span<uint8_t, kSpectrumBins> bins) {
  int32_t previous = 0;
  for (int32_t k = 0; k < kAnalysisValues; ++k) {
    // The sum is taken as int, so it cannot wrap: values 10, 21 give bins 5, 10, 15, 21.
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
  // Also catches a failed allocation, which leaves the plan null.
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
    const int16_t* s = samples + i * step;
    // The shift keeps the sign: -32768 becomes -128 and 256 becomes 1.
    const auto first = static_cast<int8_t>(s[0] >> 8);
    Push(first, channels > 1 ? static_cast<int8_t>(s[1] >> 8) : first);
  }
}

void SpectrumAnalyser::Push(int8_t channel0, int8_t channel1) {
  const int8_t samples[kSpectrumChannels] = {channel0, channel1};
  for (size_t c = 0; c < kSpectrumChannels; ++c) {
    ChannelHistory& history = channels_[c];
    const double x = samples[c];
    // A steady input fades out: 100, 100, 100 from the start gives 100, 99, 98.01.
    const double y = x - history.previousInput + 0.99 * history.previousOutput;
    history.previousInput = x;
    history.previousOutput = y;
    history.outputs[next_] = y;
  }
  // Advances once both channels have written the slot, so it then names the oldest output in
  // either ring.
  next_ = (next_ + 1) % kAnalysisWindow;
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
    values_[k] = MagnitudeToValue(std::hypot(fft_->output[k][0], fft_->output[k][1]));
  }
  SpreadValues(values_, bins);
}

}  // namespace selv::media
