#include "media/AudioSpectrum.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string_view>
#include <system_error>

#include "media/Concat.h"
#include "media/SpectrumAnalyser.h"

namespace selv::media {
namespace {

// Sample frames read from the file at a time.
constexpr int64_t kChunkFrames = 4096;

// Longer claims are taken for a damaged header; this is years of audio at any real rate and
// keeps the frame arithmetic within 64 bits.
constexpr int64_t kMaxSamples = int64_t{1} << 40;

// Frames held before the first reallocation: half a minute at 30 ms.
constexpr int64_t kReservedFrames = 1024;

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

std::string Quoted(const std::filesystem::path& file) { return Concat("'", file.string(), "'"); }

std::string TagOf(SNDFILE* file, int which) {
  const char* text = sf_get_string(file, which);
  return text ? std::string(text) : std::string();
}

// A RIFF file (WAV and the like) whose LIST chunk runs past the end of the
// file, or holds a piece that runs past the end of the LIST, is refused
// before the decoder sees it: the decoder's walk of such a LIST never ends.
bool RiffListsFit(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[12];
  if (!in.read(header, sizeof header)) return true;
  if (std::string_view(header, 4) != "RIFF" && std::string_view(header, 4) != "RF64") return true;
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return true;
  auto le32 = [](const char* p) {
    return static_cast<uint64_t>(static_cast<uint8_t>(p[0])) |
           static_cast<uint64_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(p[3])) << 24;
  };
  uint64_t at = 12;
  // The top-level chunks, as many as a real file has.
  for (int chunks = 0; chunks < 4096 && at + 8 <= size; ++chunks) {
    char chunk[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(chunk, sizeof chunk)) return true;
    const uint64_t length = le32(chunk + 4);
    if (std::string_view(chunk, 4) == "LIST") {
      const uint64_t end = at + 8 + length;
      if (end > size) return false;
      uint64_t piece = at + 12;  // after the list's type
      for (int pieces = 0; pieces < 4096 && piece + 8 <= end; ++pieces) {
        char head[8];
        in.seekg(static_cast<std::streamoff>(piece));
        if (!in.read(head, sizeof head)) return true;
        const uint64_t next = piece + 8 + le32(head + 4);
        if (next > end) return false;
        piece = next + (next & 1);
      }
    }
    at += 8 + length + (length & 1);
  }
  return true;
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

struct AudioSpectrumReader::State {
  std::unique_ptr<SNDFILE, SndFileCloser> file;
  std::filesystem::path path;
  AudioInfo info;
  int32_t delayMs = 0;
  int64_t frameCount = 0;
  int64_t nextFrame = 0;
  int64_t samplesRead = 0;
  std::vector<int16_t> chunk;
  std::unique_ptr<SpectrumAnalyser> analyser;
};

std::unique_ptr<AudioSpectrumReader> AudioSpectrumReader::Open(const std::filesystem::path& file,
                                                               int32_t delayMs, std::string& error) {
  if (delayMs < kMinDelayMs || delayMs > kMaxDelayMs) {
    error = Concat("frame period ", delayMs, " ms lies outside ", kMinDelayMs, "..", kMaxDelayMs, " ms");
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = Concat("audio file ", Quoted(file), " does not exist or is not a regular file");
    return nullptr;
  }
  if (!RiffListsFit(file)) {
    error = Concat("audio file ", Quoted(file), " is damaged: a LIST chunk runs past its end");
    return nullptr;
  }
  SF_INFO sfInfo{};
  std::unique_ptr<SNDFILE, SndFileCloser> sf(sf_open(file.c_str(), SFM_READ, &sfInfo));
  if (!sf) {
    error = Concat("cannot read audio file ", Quoted(file), ": ", sf_strerror(nullptr));
    return nullptr;
  }
  if (sfInfo.samplerate <= 0 || sfInfo.channels <= 0 || sfInfo.frames < 0 || sfInfo.frames > kMaxSamples) {
    error = Concat("audio file ", Quoted(file), " has an unusable header (rate ", sfInfo.samplerate, " Hz, ",
                   sfInfo.channels, " channels, ", sfInfo.frames, " samples)");
    return nullptr;
  }

  auto state = std::make_unique<State>();
  state->analyser = SpectrumAnalyser::Create(error);
  if (!state->analyser) return nullptr;
  try {
    state->chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(sfInfo.channels));
  } catch (const std::exception&) {
    error = Concat("audio file ", Quoted(file), " has too many channels to read");
    return nullptr;
  }
  state->info.sampleRate = sfInfo.samplerate;
  state->info.channels = sfInfo.channels;
  state->info.samples = sfInfo.frames;
  state->info.tags.artist = TagOf(sf.get(), SF_STR_ARTIST);
  state->info.tags.title = TagOf(sf.get(), SF_STR_TITLE);
  state->file = std::move(sf);
  state->path = file;
  state->delayMs = delayMs;
  state->frameCount = SpectrumFrameCount(sfInfo.frames, sfInfo.samplerate, delayMs);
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
    error = Concat("audio file ", Quoted(s.path), " has no spectrum frame after frame ", s.frameCount);
    return false;
  }
  const int64_t end = SampleEndOfFrame(s.nextFrame, s.info.sampleRate, s.delayMs);
  while (s.samplesRead < end) {
    const sf_count_t wanted = std::min(kChunkFrames, end - s.samplesRead);
    const sf_count_t got = sf_readf_short(s.file.get(), s.chunk.data(), wanted);
    if (got <= 0) {
      error = Concat("cannot read audio file ", Quoted(s.path), " after sample ", s.samplesRead, " of ",
                     s.info.samples, ": ", sf_strerror(s.file.get()));
      return false;
    }
    s.analyser->PushSamples(s.chunk.data(), static_cast<size_t>(got), s.info.channels);
    s.samplesRead += got;
  }
  s.analyser->Analyse(frame);
  ++s.nextFrame;
  return true;
}

std::optional<std::vector<SpectrumFrame>> AnalyseAudioFile(const std::filesystem::path& file, int32_t delayMs,
                                                           AudioInfo* info, std::string& error) {
  auto reader = AudioSpectrumReader::Open(file, delayMs, error);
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
    error = Concat("audio file ", Quoted(file), " gives too many spectrum frames to hold");
    return std::nullopt;
  }
  if (info) *info = reader->Info();
  return frames;
}

}  // namespace selv::media
