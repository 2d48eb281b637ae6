#include "media/input/DemoClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"

namespace selv::media {
namespace {

// 120 beats per minute, counted in sixteenth notes: 6 bars of 16 steps fill 12 seconds.
constexpr double kStepSeconds = 0.125;
constexpr int32_t kStepsPerBar = 16;
constexpr int32_t kSteps = kDemoSeconds * 8;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Harmonics stay below this so nothing folds back from above half the sample rate.
constexpr double kHighestPartial = 18000.0;

struct Pan {
  double left;
  double right;
};

// The mix, one buffer per side.
struct Mix {
  std::vector<double> left = std::vector<double>(kDemoSamples, 0.0);
  std::vector<double> right = std::vector<double>(kDemoSamples, 0.0);

  // Adds voice(t) for t from 0 to seconds, starting at step.
  template <typename Voice>
  void Add(int32_t step, double seconds, Pan pan, Voice voice) {
    const int64_t start = static_cast<int64_t>(std::llround(step * kStepSeconds * kDemoSampleRate));
    const int64_t length = static_cast<int64_t>(seconds * kDemoSampleRate);
    const int64_t end = std::min(start + length, kDemoSamples);
    double* l = left.data();
    double* r = right.data();
    for (int64_t i = start; i < end; ++i) {
      const double value = voice(static_cast<double>(i - start) / kDemoSampleRate);
      l[i] += pan.left * value;
      r[i] += pan.right * value;
    }
  }
};

double NoteFrequency(int32_t midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// Linear attack, exponential decay, and a short linear release before length.
double Envelope(double t, double attack, double decay, double length) {
  constexpr double kRelease = 0.01;
  double level = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  if (t > length - kRelease) level *= std::max(0.0, (length - t) / kRelease);
  return level;
}

// A fixed-seed xorshift generator: the same noise on every run and every machine.
struct Noise {
  uint32_t state = 0x2545F491u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483648.0 - 1.0;
  }
};

// Pitch falling from 155 Hz to 45 Hz, a fast decay: the beat's low end.
void AddKick(Mix& mix, int32_t step) {
  mix.Add(step, 0.35, Pan{0.9, 0.9}, [](double t) {
    constexpr double kBase = 45.0, kSweep = 110.0, kSweepTime = 0.04;
    const double phase = kTwoPi * (kBase * t + kSweep * kSweepTime * (1.0 - std::exp(-t / kSweepTime)));
    return 0.9 * std::sin(phase) * Envelope(t, 0.002, 0.16, 0.35);
  });
}

// White noise through a double first difference, which leaves mostly the top octaves.
void AddHat(Mix& mix, int32_t step, bool open, Pan pan, Noise& noise) {
  const double length = open ? 0.2 : 0.08;
  const double decay = open ? 0.07 : 0.02;
  double previous = 0.0, previousDifference = 0.0;
  mix.Add(step, length, pan, [&](double t) {
    const double x = noise.Next();
    const double difference = x - previous;
    const double value = difference - previousDifference;
    previous = x;
    previousDifference = difference;
    return 0.3 * value * Envelope(t, 0.001, decay, length);
  });
}

// Sum of sin(k theta) / k over the harmonics k = 1, 1 + stride, 1 + 2 stride, ... up to
// maxHarmonic that stay below kHighestPartial, by the recurrence sin((k + s) theta) =
// 2 cos(s theta) sin(k theta) - sin((k - s) theta): a few trigonometric calls per sample instead
// of one per harmonic.
double Harmonics(double f, double t, int32_t stride, int32_t maxHarmonic) {
  const double theta = kTwoPi * f * t;
  const double twoCos = 2.0 * std::cos(stride * theta);
  double before = std::sin((1 - stride) * theta);  // sin((k - stride) theta)
  double current = std::sin(theta);                // sin(k theta)
  double sum = 0.0;
  for (int32_t k = 1; k <= maxHarmonic && k * f < kHighestPartial; k += stride) {
    sum += current / k;
    const double next = twoCos * current - before;
    before = current;
    current = next;
  }
  return sum;
}

// A band-limited sawtooth: every harmonic at 1/k.
void AddBass(Mix& mix, int32_t step, int32_t note, double length) {
  const double f = NoteFrequency(note);
  mix.Add(step, length, Pan{0.75, 1.0},
          [f, length](double t) { return 0.4 * Harmonics(f, t, 1, 12) * Envelope(t, 0.005, 0.18, length); });
}

// A band-limited square wave: odd harmonics at 1/k, up into the treble.
void AddLead(Mix& mix, int32_t step, int32_t note, double length) {
  const double f = NoteFrequency(note);
  mix.Add(step, length, Pan{1.0, 0.45},
          [f, length](double t) { return 0.28 * Harmonics(f, t, 2, 64) * Envelope(t, 0.01, 0.3, length); });
}

}  // namespace

AudioTags DemoClipTags() { return AudioTags{"Selvarinth", "Demo Groove"}; }

std::vector<int16_t> SynthesiseDemoClip() {
  Mix mix;
  Noise noise;

  // Bass roots per bar (A minor, F, C, G, A minor, E) and a figure of eighth notes on them.
  constexpr int32_t kBassRoots[] = {33, 29, 36, 31, 33, 28};
  constexpr int32_t kBassFigure[] = {0, 0, 12, 0, 7, 0, 12, 7};
  // The melody in A minor pentatonic, eighth notes over two bars; 0 is a rest. The last two
  // bars go up an octave.
  constexpr int32_t kMelody[] = {69, 72, 76, 79, 81, 79, 76, 0, 74, 76, 72, 69, 72, 74, 76, 0};

  for (int32_t step = 0; step < kSteps; ++step) {
    const int32_t bar = step / kStepsPerBar;
    const int32_t inBar = step % kStepsPerBar;
    if (inBar % 4 == 0) AddKick(mix, step);
    if (inBar % 2 == 0) {
      const int32_t eighth = inBar / 2;
      const bool offBeat = eighth % 2 == 1;
      const Pan pan = (step / 2) % 2 == 0 ? Pan{0.9, 0.3} : Pan{0.3, 0.9};
      AddHat(mix, step, offBeat, pan, noise);
      AddBass(mix, step, kBassRoots[bar] + kBassFigure[eighth], 0.24);
      const int32_t note = kMelody[(bar % 2) * 8 + eighth];
      if (note != 0) AddLead(mix, step, note + (bar >= 4 ? 12 : 0), 0.24);
    }
  }

  double peak = 0.0;
  for (int64_t i = 0; i < kDemoSamples; ++i) {
    peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
  }
  const double gain = peak > 0.0 ? 0.89 * 32767.0 / peak : 0.0;
  std::vector<int16_t> samples(static_cast<size_t>(kDemoSamples) * kDemoChannels);
  for (int64_t i = 0; i < kDemoSamples; ++i) {
    samples[2 * i] = static_cast<int16_t>(std::lround(mix.left[i] * gain));
    samples[2 * i + 1] = static_cast<int16_t>(std::lround(mix.right[i] * gain));
  }
  return samples;
}

bool WriteDemoClip(const std::filesystem::path& file, std::string& error) {
  const std::vector<int16_t> samples = SynthesiseDemoClip();
  TempFile temp(file);
  SF_INFO info{};
  info.samplerate = kDemoSampleRate;
  info.channels = kDemoChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(temp.Path().c_str(), SFM_WRITE, &info);
  if (!out) {
    error = Concat("cannot create '", file.string(), "': ", sf_strerror(nullptr));
    return false;
  }
  const AudioTags tags = DemoClipTags();
  sf_set_string(out, SF_STR_ARTIST, tags.artist.c_str());
  sf_set_string(out, SF_STR_TITLE, tags.title.c_str());
  const sf_count_t written = sf_writef_short(out, samples.data(), kDemoSamples);
  const std::string writeError = sf_strerror(out);
  const int closed = sf_close(out);
  if (written != kDemoSamples || closed != 0) {
    error = Concat("cannot write '", file.string(), "': ", writeError);
    return false;
  }
  return temp.Commit(error);
}

}  // namespace selv::media
