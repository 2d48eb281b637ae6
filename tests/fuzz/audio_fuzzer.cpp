// Arbitrary files into the audio decoder path: the audio library, the
// spectrum analyser and the frame timing. A refusal carries a message. A
// file that is read gives a sane header, one frame per period from time
// zero (the first one silent), and frames that depend only on the audio
// before their time: at twice the period, frame k is frame 2k.
//
// Each run is kept short: the input's size is capped, and a file that holds
// more audio than kMaxFrames frames take is left out (a few kilobytes can
// hold hours: a sample rate of 1 Hz, or long runs of a compressed silence).
// A header's claim alone costs nothing and is analysed.
#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "media/input/AudioSpectrum.h"

namespace {

using selv::fuzz::Check;
using namespace selv::media;

// Larger inputs are skipped, to keep each run short.
constexpr size_t kMaxInputBytes = 32 * 1024;
constexpr int32_t kPeriodMs = 25;
// Frames of audio really in the file that one run analyses at most.
constexpr int64_t kMaxFrames = 1'000;

// The audio library (libsndfile 1.2.0) never returns from opening a RIFF or
// RF64 file whose LIST chunk holds a sub-chunk of an unknown kind with a
// negative size: the walk jumps back to a sub-chunk before it and goes
// round for ever. The fault is the library's, so such files are left out,
// lest the fuzzer report that hang again and again: here any RIFF or RF64
// file with a small negative 32-bit number anywhere after a "LIST".
bool HangsTheAudioLibrary(std::string_view bytes) {
  const std::string_view form = bytes.substr(0, 4);
  if (form != "RIFF" && form != "RF64") return false;
  const size_t list = bytes.find("LIST");
  if (list == std::string_view::npos) return false;
  for (size_t i = list + 4; i + 4 <= bytes.size(); ++i) {
    if (bytes[i + 2] == '\xff' && bytes[i + 3] == '\xff') return true;
  }
  return false;
}

// The sample frames the audio library really decodes from the file, read
// as the analysis reads them; nothing when there are more than `budget`.
std::optional<int64_t> SamplesInFile(const std::filesystem::path& file, int64_t budget) {
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (sound == nullptr) return 0;
  int64_t samples = 0;
  if (info.channels > 0) {
    constexpr sf_count_t kChunk = 4096;
    std::vector<short> chunk(static_cast<size_t>(kChunk) * static_cast<size_t>(info.channels));
    while (samples <= budget) {
      const sf_count_t got = sf_readf_short(sound, chunk.data(), kChunk);
      if (got <= 0) break;
      samples += got;
    }
  }
  sf_close(sound);
  if (samples > budget) return std::nullopt;
  return samples;
}

// Whether analysing the file takes more than kMaxFrames frames of real
// audio (the frames of a longer claim end where the audio ends).
bool TooLongToAnalyse(const std::filesystem::path& file) {
  std::string error;
  const auto reader = AudioSpectrumReader::Open(file, kPeriodMs, error);
  if (!reader || reader->FrameCount() <= kMaxFrames) return false;
  const int32_t rate = reader->Info().sampleRate;
  // The samples that kMaxFrames frames end at, and one chunk more.
  const int64_t budget = SampleEndOfFrame(kMaxFrames, rate, kPeriodMs) + 4096;
  const std::optional<int64_t> samples = SamplesInFile(file, budget);
  return !samples || SpectrumFrameCount(*samples, rate, kPeriodMs) >= kMaxFrames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size > kMaxInputBytes || HangsTheAudioLibrary(bytes)) return 0;
  static const selv::fuzz::ScratchDir scratch("audio");
  const std::filesystem::path file = scratch.Path() / "input";
  if (!selv::fuzz::WriteFile(file, bytes) || TooLongToAnalyse(file)) return 0;

  AudioInfo info;
  std::string error;
  const auto frames = AnalyseAudioFile(file, kPeriodMs, &info, error);
  AudioInfo twiceInfo;
  std::string twiceError;
  const auto twice = AnalyseAudioFile(file, 2 * kPeriodMs, &twiceInfo, twiceError);
  if (!frames) Check(!error.empty());
  if (!twice) Check(!twiceError.empty());
  // The longer period reads no further into the file than the shorter one.
  if (frames) Check(twice.has_value());
  if (!frames || !twice) return 0;

  Check(info.sampleRate > 0 && info.channels > 0 && info.samples >= 0);
  Check(static_cast<int64_t>(frames->size()) == SpectrumFrameCount(info.samples, info.sampleRate, kPeriodMs));
  Check(twiceInfo.sampleRate == info.sampleRate && twiceInfo.channels == info.channels &&
        twiceInfo.samples == info.samples);
  Check(twiceInfo.tags.artist == info.tags.artist && twiceInfo.tags.title == info.tags.title);
  if (!frames->empty()) Check(frames->front() == SpectrumFrame{});
  Check(twice->size() == (frames->size() + 1) / 2);
  for (size_t k = 0; k < twice->size(); ++k) Check((*twice)[k] == (*frames)[2 * k]);
  return 0;
}
