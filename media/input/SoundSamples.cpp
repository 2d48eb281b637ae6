/*
 * Streams an audio file as interleaved floats, one stretch per call. Opening yields a reader that
 * owns the decoder handle, the header's facts and a frame position; reads move that position on
 * and a rewind returns it to zero. The position counts frames asked for, not frames decoded, so
 * the caller's timeline keeps its pace when the sound runs out.
 */
#include "media/input/SoundSamples.h"

#include <algorithm>
#include <cstdio>

#include "media/files/Concat.h"
#include "media/input/SoundFile.h"

namespace selv::media {

struct SoundReader::State {
  SndFilePtr file;
  std::filesystem::path path;
  AudioInfo info;
  int32_t bits = 16;
  int64_t position = 0;  // the next sample frame
};

std::unique_ptr<SoundReader> SoundReader::Open(const std::filesystem::path& file, std::string& error) {
  SF_INFO sfInfo{};
  SndFilePtr sf = OpenSoundFile(file, sfInfo, error);
  if (!sf) return nullptr;
  auto state = std::make_unique<State>();
  state->info.sampleRate = sfInfo.samplerate;
  state->info.channels = sfInfo.channels;
  state->info.samples = sfInfo.frames;
  state->info.tags = TagsOf(sf.get());
  // The mask leaves the sample encoding without the container type. Encodings not listed, 8-bit
  // and compressed ones among them, keep the default of 16.
  switch (sfInfo.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      state->bits = 24;
      break;
    default:
      break;
  }
  // Floats in -1..1 whatever the file holds, without the library's
  // scaling of float files by their peak.
  sf_command(sf.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  state->file = std::move(sf);
  state->path = file;
  return std::unique_ptr<SoundReader>(new SoundReader(std::move(state)));
}

SoundReader::SoundReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying state_ needs the complete State.
SoundReader::~SoundReader() = default;

const AudioInfo& SoundReader::Info() const { return state_->info; }
int32_t SoundReader::BitsPerSample() const { return state_->bits; }

bool SoundReader::Read(std::span<float> samples, std::string& error) {
  State& s = *state_;
  const size_t channels = static_cast<size_t>(s.info.channels);
  // With two channels, 1024 floats ask for 512 frames; if 100 are left, those are decoded and the
  // silence starts at float 200.
  const int64_t wanted = static_cast<int64_t>(samples.size() / channels);
  const int64_t left = std::max<int64_t>(0, s.info.samples - s.position);
  const int64_t from = std::min(wanted, left);
  int64_t got = 0;
  while (got < from) {
    const sf_count_t read = sf_readf_float(s.file.get(), samples.data() + static_cast<size_t>(got) * channels,
                                           static_cast<sf_count_t>(from - got));
    if (read <= 0) break;
    got += read;
  }
  // A file shorter than its header says ends here, as for the spectra.
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(got) * channels), samples.end(),
            0.0f);
  s.position += wanted;
  // Running short is a failure only when the library reports an error; otherwise the silence
  // stands.
  if (got < from && sf_error(s.file.get()) != SF_ERR_NO_ERROR) {
    error = Concat("cannot read audio file ", QuotedName(s.path), ": ", sf_strerror(s.file.get()));
    return false;
  }
  return true;
}

bool SoundReader::Rewind(std::string& error) {
  State& s = *state_;
  // A failed seek leaves position as it was.
  if (sf_seek(s.file.get(), 0, SEEK_SET) != 0) {
    error = Concat("cannot read audio file ", QuotedName(s.path), " again from its start");
    return false;
  }
  s.position = 0;
  return true;
}

}  // namespace selv::media
