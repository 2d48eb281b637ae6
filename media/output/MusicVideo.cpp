#include "media/output/MusicVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/files/Concat.h"
#include "media/files/TempFile.h"

namespace selv::media {

const char* const kContainerExtensions = ".mp4, .mov, .mkv or .webm";

namespace {

// Threads each encoder runs on, whatever the machine or the run's --jobs:
// an encoder's output can depend on its thread count.
constexpr int kEncoderThreads = 4;

// Bit rates of the lossy sound codecs.
constexpr int64_t kAacBitRate = 192'000;
constexpr int64_t kOpusBitRate = 160'000;

constexpr std::array<std::string_view, 9> kPresets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                                      "medium",    "slow",      "slower",   "veryslow"};
// VP9's "cpu-used" for each of x264's presets (with the "good" deadline):
// 0 is its slowest and best, 5 its fastest at that deadline.
constexpr std::array<int, 9> kVp9CpuUsed = {5, 5, 4, 4, 3, 2, 1, 1, 0};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The libraries' own lines are kept from the terminal; the last error line
// goes into the message of a failure, where it explains one.
std::mutex gLogMutex;
std::string gLastLibraryError;

void KeepLibraryErrors(void* /*context*/, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return;
  const std::lock_guard<std::mutex> lock(gLogMutex);
  gLastLibraryError = std::move(text);
}

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(&KeepLibraryErrors); });
}

std::string LibrarySaid() {
  const std::lock_guard<std::mutex> lock(gLogMutex);
  return gLastLibraryError.empty() ? std::string() : Concat(" (", gLastLibraryError, ")");
}

// What each container is written with: its file's extension, FFmpeg's
// muxer, and the encoders of the picture and the sound.
struct ContainerNames {
  VideoContainer container;
  const char* extension;
  const char* muxer;
  const char* video;
  const char* audio;
};
constexpr ContainerNames kContainers[] = {
    {VideoContainer::kMp4, ".mp4", "mp4", "libx264", "aac"},
    {VideoContainer::kMov, ".mov", "mov", "libx264", "aac"},
    {VideoContainer::kMkv, ".mkv", "matroska", "libx264", "flac"},
    {VideoContainer::kWebm, ".webm", "webm", "libvpx-vp9", "libopus"},
};

ContainerNames NamesOf(const VideoCoding& coding) {
  ContainerNames names = kContainers[0];
  for (const ContainerNames& c : kContainers)
    if (c.container == coding.container) names = c;
  // Lossless pictures are H.264 in RGB.
  if (coding.lossless) names.video = "libx264rgb";
  return names;
}

bool HasEncoders(const VideoCoding& coding, const char** missing) {
  const ContainerNames names = NamesOf(coding);
  for (const char* name : {names.video, names.audio}) {
    if (avcodec_find_encoder_by_name(name) == nullptr) {
      *missing = name;
      return false;
    }
  }
  if (av_guess_format(names.muxer, nullptr, nullptr) == nullptr) {
    *missing = names.muxer;
    return false;
  }
  return true;
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const {
    if (f == nullptr) return;
    if (f->pb != nullptr && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};
struct InputCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoCloser {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// A dictionary of options, freed at the end of the scope.
class Options {
 public:
  Options() = default;
  ~Options() { av_dict_free(&dictionary_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  void Set(const char* key, const std::string& value) { av_dict_set(&dictionary_, key, value.c_str(), 0); }
  AVDictionary** Address() { return &dictionary_; }

 private:
  AVDictionary* dictionary_ = nullptr;
};

// The sample rate a codec takes nearest to the source's: the source's own
// when it is listed, else the next above it, else the highest.
int ChooseSampleRate(const AVCodec* codec, int wanted) {
  if (codec->supported_samplerates == nullptr) return wanted;
  int above = 0;
  int highest = 0;
  for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate) {
    if (*rate == wanted) return wanted;
    if (*rate > wanted && (above == 0 || *rate < above)) above = *rate;
    highest = std::max(highest, *rate);
  }
  return above != 0 ? above : highest;
}

// The sample at which picture k's sound begins: the sample shown at its time,
// picture * (denominator / numerator) seconds, rounded down.
int64_t SoundStartOfPicture(int64_t picture, FrameRate rate, int32_t sampleRate) {
  return picture * rate.denominator * sampleRate / rate.numerator;
}

AVSampleFormat ChooseSampleFormat(const AVCodec* codec, int bitsPerSample) {
  const AVSampleFormat wanted[] = {bitsPerSample > 16 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16,
                                   AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16,
                                   AV_SAMPLE_FMT_S32};
  if (codec->sample_fmts == nullptr) return wanted[0];
  for (AVSampleFormat w : wanted) {
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
      if (*f == w) return w;
    }
  }
  return codec->sample_fmts[0];
}

}  // namespace

std::optional<VideoContainer> ContainerOfFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ContainerNames& c : kContainers)
    if (extension == c.extension) return c.container;
  return std::nullopt;
}

std::span<const std::string_view> SpeedPresets() { return kPresets; }

std::optional<QualityScale> QualityScaleOf(const VideoCoding& coding) {
  if (coding.lossless) return std::nullopt;
  // x264's CRF 0..51 (18 looks lossless to most eyes); VP9's 0..63.
  if (coding.container == VideoContainer::kWebm) return QualityScale{0, 63, 24};
  return QualityScale{0, 51, 18};
}

PictureKind PictureKindOf(const VideoCoding& coding) {
  return coding.lossless ? PictureKind::kBgr24 : PictureKind::kYuv420;
}

bool CheckVideoEncoders(const VideoCoding& coding, std::string& error) {
  QuietLibraries();
  const char* missing = nullptr;
  if (HasEncoders(coding, &missing)) return true;
  std::string available;
  for (const ContainerNames& c : kContainers) {
    const char* ignored = nullptr;
    if (HasEncoders(VideoCoding{c.container, false, std::nullopt, std::string(kDefaultPreset)}, &ignored)) {
      available += available.empty() ? "" : ", ";
      available += c.extension;
    }
  }
  error = Concat("this system's FFmpeg libraries have no '", missing, "' encoder, which ",
                 NamesOf(coding).extension, coding.lossless ? " with --lossless" : "", " needs; ",
                 available.empty() ? std::string("they can write none of ") + kContainerExtensions
                                   : "they can write " + available,
                 ", and --video - writes Y4M");
  return false;
}

struct MusicVideoWriter::State {
  MusicVideoPlan plan;
  std::unique_ptr<TempFile> temp;
  std::unique_ptr<AVFormatContext, FormatCloser> output;
  std::unique_ptr<AVCodecContext, CodecCloser> video;
  AVStream* videoStream = nullptr;
  std::unique_ptr<AVFrame, FrameCloser> picture;
  std::unique_ptr<AVPacket, PacketCloser> packet;
  int64_t pictures = 0;

  // The sound encoded from the source's samples.
  std::unique_ptr<AVCodecContext, CodecCloser> audio;
  AVStream* audioStream = nullptr;
  std::unique_ptr<SwrContext, ResamplerCloser> resampler;
  std::unique_ptr<AVAudioFifo, FifoCloser> fifo;
  std::unique_ptr<AVFrame, FrameCloser> soundFrame;
  std::vector<float> samples;
  int64_t soundPts = 0;  // samples encoded, at the encoder's rate

  // The sound copied from the source file.
  std::unique_ptr<AVFormatContext, InputCloser> copyInput;
  int copyStreamIndex = -1;
  std::unique_ptr<AVPacket, PacketCloser> pending;  // read, not yet time to write
  bool pendingHeld = false;
  bool copyEnded = false;

  std::string Where() const { return QuotedName(temp->Target()); }

  bool Failed(const std::string& what, int code, std::string& error) const {
    error = Concat("cannot write ", Where(), ": ", what, ": ", AvError(code), LibrarySaid());
    return false;
  }

  bool OpenVideo(std::string& error);
  bool OpenSound(std::string& error);
  bool OpenCopy(std::string& error);
  bool OpenFile(std::string& error);

  bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error);
  bool SendSound(bool flush, std::string& error);
  bool ReadSound(int64_t picture, std::string& error);
  bool QueueResampled(const float* source, int count, std::string& error);
  bool CopySoundUntil(int64_t endPicture, std::string& error);
};

bool MusicVideoWriter::State::OpenVideo(std::string& error) {
  const ContainerNames names = NamesOf(plan.coding);
  const AVCodec* codec = avcodec_find_encoder_by_name(names.video);
  video.reset(avcodec_alloc_context3(codec));
  packet.reset(av_packet_alloc());
  picture.reset(av_frame_alloc());
  if (!video || !packet || !picture) {
    error = "out of memory for the video encoder";
    return false;
  }
  const VideoLayout& layout = plan.layout;
  AVCodecContext* c = video.get();
  c->width = layout.width;
  c->height = layout.height;
  c->sample_aspect_ratio = AVRational{1, 1};
  c->time_base = AVRational{plan.rate.denominator, plan.rate.numerator};
  c->framerate = AVRational{plan.rate.numerator, plan.rate.denominator};
  c->thread_count = kEncoderThreads;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const size_t presetIndex =
      static_cast<size_t>(std::find(kPresets.begin(), kPresets.end(), plan.coding.preset) - kPresets.begin());
  const std::string preset = presetIndex < kPresets.size() ? plan.coding.preset : std::string(kDefaultPreset);
  Options options;
  if (plan.coding.lossless) {
    c->pix_fmt = AV_PIX_FMT_BGR24;
    c->colorspace = AVCOL_SPC_RGB;
    c->color_range = AVCOL_RANGE_JPEG;
    options.Set("preset", preset);
    options.Set("qp", "0");
  } else {
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    const int32_t quality = plan.coding.quality.value_or(QualityScaleOf(plan.coding)->standard);
    options.Set("crf", std::to_string(quality));
    if (plan.coding.container == VideoContainer::kWebm) {
      c->bit_rate = 0;  // constant quality alone
      options.Set("deadline", "good");
      options.Set("cpu-used", std::to_string(kVp9CpuUsed[std::min(presetIndex, kPresets.size() - 1)]));
      options.Set("row-mt", "1");
    } else {
      options.Set("preset", preset);
      options.Set("profile", "high");
    }
  }
  const int opened = avcodec_open2(c, codec, options.Address());
  if (opened < 0) return Failed(Concat("cannot start the ", names.video, " encoder"), opened, error);
  videoStream = avformat_new_stream(output.get(), nullptr);
  if (videoStream == nullptr) {
    error = "out of memory for the video stream";
    return false;
  }
  videoStream->time_base = c->time_base;
  videoStream->avg_frame_rate = c->framerate;
  videoStream->r_frame_rate = c->framerate;
  const int copied = avcodec_parameters_from_context(videoStream->codecpar, c);
  if (copied < 0) return Failed("the video stream", copied, error);
  picture->format = c->pix_fmt;
  picture->width = c->width;
  picture->height = c->height;
  const int buffered = av_frame_get_buffer(picture.get(), 0);
  if (buffered < 0) return Failed("the picture", buffered, error);
  return true;
}

bool MusicVideoWriter::State::OpenCopy(std::string& error) {
  const SoundSource& sound = *plan.sound;
  AVFormatContext* in = nullptr;
  Options options;
  options.Set("protocol_whitelist", "file");
  // The "file:" protocol: a name is never taken for an address of another kind.
  const std::string url = "file:" + sound.copyFrom.string();
  if (avformat_open_input(&in, url.c_str(), nullptr, options.Address()) < 0) return true;  // encode instead
  copyInput.reset(in);
  if (avformat_find_stream_info(in, nullptr) < 0) {
    copyInput.reset();
    return true;
  }
  const int index = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0 || avformat_query_codec(output->oformat, in->streams[index]->codecpar->codec_id,
                                        FF_COMPLIANCE_NORMAL) != 1) {
    copyInput.reset();
    return true;
  }
  copyStreamIndex = index;
  audioStream = avformat_new_stream(output.get(), nullptr);
  pending.reset(av_packet_alloc());
  if (audioStream == nullptr || !pending) {
    error = "out of memory for the sound stream";
    return false;
  }
  const int copied = avcodec_parameters_copy(audioStream->codecpar, in->streams[index]->codecpar);
  if (copied < 0) return Failed("the sound stream", copied, error);
  audioStream->codecpar->codec_tag = 0;
  audioStream->time_base = in->streams[index]->time_base;
  return true;
}

bool MusicVideoWriter::State::OpenSound(std::string& error) {
  const SoundSource& sound = *plan.sound;
  if (sound.sampleRate <= 0 || sound.channels <= 0) {
    error =
        Concat("the sound has an unusable format (", sound.sampleRate, " Hz, ", sound.channels, " channels)");
    return false;
  }
  if (plan.coding.container == VideoContainer::kMkv && !sound.copyFrom.empty()) {
    if (!OpenCopy(error)) return false;
    if (copyInput) return true;
  }
  const ContainerNames names = NamesOf(plan.coding);
  const AVCodec* codec = avcodec_find_encoder_by_name(names.audio);
  audio.reset(avcodec_alloc_context3(codec));
  soundFrame.reset(av_frame_alloc());
  if (!audio || !soundFrame) {
    error = "out of memory for the sound encoder";
    return false;
  }
  AVCodecContext* c = audio.get();
  // Two channels at most: more are mixed down to stereo.
  const int channels = std::min(sound.channels, 2);
  av_channel_layout_default(&c->ch_layout, channels);
  c->sample_rate = ChooseSampleRate(codec, sound.sampleRate);
  c->sample_fmt = ChooseSampleFormat(codec, sound.bitsPerSample);
  c->time_base = AVRational{1, c->sample_rate};
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (c->sample_fmt == AV_SAMPLE_FMT_S32) c->bits_per_raw_sample = 24;
  if (plan.coding.container == VideoContainer::kWebm) {
    c->bit_rate = kOpusBitRate;
  } else if (names.audio == std::string_view("aac")) {
    c->bit_rate = kAacBitRate;
  }
  const int opened = avcodec_open2(c, codec, nullptr);
  if (opened < 0) return Failed(Concat("cannot start the ", names.audio, " encoder"), opened, error);

  AVChannelLayout in{};
  av_channel_layout_default(&in, sound.channels);
  SwrContext* swr = nullptr;
  const int made = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                                       AV_SAMPLE_FMT_FLT, sound.sampleRate, 0, nullptr);
  av_channel_layout_uninit(&in);
  resampler.reset(swr);
  if (made < 0 || swr_init(swr) < 0)
    return Failed("cannot convert the sound", made < 0 ? made : AVERROR(EINVAL), error);
  fifo.reset(av_audio_fifo_alloc(c->sample_fmt, channels, std::max(c->frame_size, 1024) * 4));
  if (!fifo) {
    error = "out of memory for the sound";
    return false;
  }
  audioStream = avformat_new_stream(output.get(), nullptr);
  if (audioStream == nullptr) {
    error = "out of memory for the sound stream";
    return false;
  }
  audioStream->time_base = c->time_base;
  const int copied = avcodec_parameters_from_context(audioStream->codecpar, c);
  if (copied < 0) return Failed("the sound stream", copied, error);
  return true;
}

bool MusicVideoWriter::State::OpenFile(std::string& error) {
  AVFormatContext* f = output.get();
  if (!plan.title.empty()) av_dict_set(&f->metadata, "title", plan.title.c_str(), 0);
  if (!plan.artist.empty()) av_dict_set(&f->metadata, "artist", plan.artist.c_str(), 0);
  const std::string url = "file:" + temp->Path().string();
  f->url = av_strdup(url.c_str());
  // The file is opened again to move the index to the front: by its name
  // as a file, and by nothing else.
  f->protocol_whitelist = av_strdup("file");
  Options protocols;
  protocols.Set("protocol_whitelist", "file");
  const int opened = avio_open2(&f->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, protocols.Address());
  if (opened < 0) {
    error = Concat("cannot write ", Where(), ": ", AvError(opened));
    return false;
  }
  Options muxing;
  if (plan.coding.container == VideoContainer::kMp4 || plan.coding.container == VideoContainer::kMov) {
    // The index is written at the end and moved to the front: the file must be one to seek in.
    if (!(f->pb->seekable & AVIO_SEEKABLE_NORMAL)) {
      error = Concat("cannot write ", Where(), ": ", NamesOf(plan.coding).extension,
                     " needs a file to seek in, not a pipe (.mkv and .webm go into a pipe)");
      return false;
    }
    muxing.Set("movflags", "+faststart");
  }
  const int written = avformat_write_header(f, muxing.Address());
  if (written < 0) return Failed("the header", written, error);
  return true;
}

bool MusicVideoWriter::State::Drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
  for (;;) {
    const int received = avcodec_receive_packet(codec, packet.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return Failed("the encoder", received, error);
    av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    const int written = av_interleaved_write_frame(output.get(), packet.get());
    if (written < 0) return Failed("the file", written, error);
  }
}

// Encodes what the queue holds in whole frames of the encoder; with flush,
// the rest too, and then empties the encoder.
bool MusicVideoWriter::State::SendSound(bool flush, std::string& error) {
  AVCodecContext* c = audio.get();
  const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  const bool smallLast = (c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 ||
                         (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  while (av_audio_fifo_size(fifo.get()) >= frameSize || (flush && av_audio_fifo_size(fifo.get()) > 0)) {
    const int available = std::min(av_audio_fifo_size(fifo.get()), frameSize);
    AVFrame* frame = soundFrame.get();
    av_frame_unref(frame);
    frame->nb_samples = smallLast ? available : frameSize;
    frame->format = c->sample_fmt;
    frame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    const int buffered = av_frame_get_buffer(frame, 0);
    if (buffered < 0) return Failed("the sound", buffered, error);
    // A last frame the encoder takes only whole is filled up with silence.
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, c->ch_layout.nb_channels,
                           c->sample_fmt);
    av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->extended_data), available);
    frame->pts = soundPts;
    soundPts += frame->nb_samples;
    const int sent = avcodec_send_frame(c, frame);
    if (sent < 0) return Failed("the sound encoder", sent, error);
    if (!Drain(c, audioStream, error)) return false;
  }
  if (flush) {
    const int sent = avcodec_send_frame(c, nullptr);
    if (sent < 0 && sent != AVERROR_EOF) return Failed("the sound encoder", sent, error);
    return Drain(c, audioStream, error);
  }
  return true;
}

bool MusicVideoWriter::State::ReadSound(int64_t k, std::string& error) {
  const SoundSource& sound = *plan.sound;
  const int64_t count = SoundStartOfPicture(k + 1, plan.rate, sound.sampleRate) -
                        SoundStartOfPicture(k, plan.rate, sound.sampleRate);
  samples.resize(static_cast<size_t>(count) * static_cast<size_t>(sound.channels));
  if (!sound.read(k, samples, error)) return false;
  return QueueResampled(samples.data(), static_cast<int>(count), error) && SendSound(false, error);
}

// The samples (null: what the resampler still holds) in the encoder's
// format and rate, onto the queue of samples to encode.
bool MusicVideoWriter::State::QueueResampled(const float* source, int count, std::string& error) {
  const int out = swr_get_out_samples(resampler.get(), count);
  if (out <= 0) return true;
  std::vector<uint8_t*> planes(static_cast<size_t>(audio->ch_layout.nb_channels), nullptr);
  if (av_samples_alloc(planes.data(), nullptr, audio->ch_layout.nb_channels, out, audio->sample_fmt, 0) < 0) {
    error = "out of memory for the sound";
    return false;
  }
  const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(source)};
  const int converted = swr_convert(resampler.get(), planes.data(), out, source ? in : nullptr, count);
  int queued = converted;
  if (converted > 0)
    queued = av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(planes.data()), converted);
  av_freep(&planes[0]);
  if (converted < 0 || queued < converted)
    return Failed("the sound", converted < 0 ? converted : AVERROR(ENOMEM), error);
  return true;
}

// Copies the source's packets that start before picture endPicture's time
// (all that are left for a negative endPicture).
bool MusicVideoWriter::State::CopySoundUntil(int64_t endPicture, std::string& error) {
  AVStream* source = copyInput->streams[copyStreamIndex];
  const AVRational pictureTime{plan.rate.denominator, plan.rate.numerator};
  while (!copyEnded) {
    if (!pendingHeld) {
      const int read = av_read_frame(copyInput.get(), pending.get());
      if (read == AVERROR_EOF) {
        copyEnded = true;
        break;
      }
      if (read < 0) {
        error = Concat("cannot read the sound of ", QuotedName(plan.sound->copyFrom), ": ", AvError(read));
        return false;
      }
      if (pending->stream_index != copyStreamIndex) {
        av_packet_unref(pending.get());
        continue;
      }
      pendingHeld = true;
    }
    const int64_t at = pending->pts != AV_NOPTS_VALUE ? pending->pts : pending->dts;
    if (endPicture >= 0 && at != AV_NOPTS_VALUE &&
        av_compare_ts(at, source->time_base, endPicture, pictureTime) >= 0) {
      break;
    }
    av_packet_rescale_ts(pending.get(), source->time_base, audioStream->time_base);
    pending->stream_index = audioStream->index;
    pending->pos = -1;
    const int written = av_interleaved_write_frame(output.get(), pending.get());
    pendingHeld = false;
    if (written < 0) return Failed("the file", written, error);
  }
  return true;
}

std::unique_ptr<MusicVideoWriter> MusicVideoWriter::Open(const std::filesystem::path& target,
                                                         const MusicVideoPlan& plan, std::string& error) {
  if (!CheckVideoEncoders(plan.coding, error)) return nullptr;
  if (plan.layout.PictureBytes() == 0 || plan.rate.numerator <= 0 || plan.rate.denominator <= 0) {
    error = "a video of no size or rate";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->plan = plan;
  state->temp = std::make_unique<TempFile>(target);
  AVFormatContext* f = nullptr;
  const int made = avformat_alloc_output_context2(&f, nullptr, NamesOf(plan.coding).muxer, nullptr);
  if (made < 0 || f == nullptr) {
    error = Concat("cannot make a ", NamesOf(plan.coding).extension, " file: ", AvError(made));
    return nullptr;
  }
  state->output.reset(f);
  // No random ids and no dates: the same input gives the same bytes.
  f->flags |= AVFMT_FLAG_BITEXACT;
  if (!state->OpenVideo(error)) return nullptr;
  if (plan.sound && !state->OpenSound(error)) return nullptr;
  if (!state->OpenFile(error)) return nullptr;
  return std::unique_ptr<MusicVideoWriter>(new MusicVideoWriter(std::move(state)));
}

MusicVideoWriter::MusicVideoWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

MusicVideoWriter::~MusicVideoWriter() {
  // The codecs and the file close before the temporary file goes.
  if (state_) {
    state_->output.reset();
    state_->temp.reset();
  }
}

bool MusicVideoWriter::WritePicture(std::span<const uint8_t> bytes, std::string& error) {
  State& s = *state_;
  if (bytes.size() != s.plan.layout.PictureBytes()) {
    error = Concat("a picture of ", bytes.size(), " bytes in a video of ", s.plan.layout.PictureBytes());
    return false;
  }
  AVFrame* frame = s.picture.get();
  const int writable = av_frame_make_writable(frame);
  if (writable < 0) return s.Failed("the picture", writable, error);
  const VideoLayout& layout = s.plan.layout;
  const auto copyPlane = [&](int plane, const uint8_t* from, size_t rowBytes, int rows) {
    for (int y = 0; y < rows; ++y) {
      std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane],
                  from + rowBytes * static_cast<size_t>(y), rowBytes);
    }
  };
  const size_t width = static_cast<size_t>(layout.width);
  if (layout.kind == PictureKind::kBgr24) {
    copyPlane(0, bytes.data(), 3 * width, layout.height);
  } else {
    const size_t luma = width * static_cast<size_t>(layout.height);
    copyPlane(0, bytes.data(), width, layout.height);
    copyPlane(1, bytes.data() + luma, width / 2, layout.height / 2);
    copyPlane(2, bytes.data() + luma + luma / 4, width / 2, layout.height / 2);
  }
  frame->pts = s.pictures;
  const int sent = avcodec_send_frame(s.video.get(), frame);
  if (sent < 0) return s.Failed("the video encoder", sent, error);
  if (!s.Drain(s.video.get(), s.videoStream, error)) return false;
  const int64_t k = s.pictures++;
  if (s.copyInput) return s.CopySoundUntil(k + 1, error);
  if (s.audio) return s.ReadSound(k, error);
  return true;
}

bool MusicVideoWriter::Finish(std::string& error) {
  State& s = *state_;
  const int sent = avcodec_send_frame(s.video.get(), nullptr);
  if (sent < 0) return s.Failed("the video encoder", sent, error);
  if (!s.Drain(s.video.get(), s.videoStream, error)) return false;
  if (s.copyInput && !s.CopySoundUntil(-1, error)) return false;
  if (s.audio) {
    // What the resampler still holds, then the encoder emptied.
    if (!s.QueueResampled(nullptr, 0, error) || !s.SendSound(true, error)) return false;
  }
  const int trailer = av_write_trailer(s.output.get());
  if (trailer < 0) return s.Failed("the end of the file", trailer, error);
  const int flushed = s.output->pb->error;
  const int closed = avio_closep(&s.output->pb);
  if (flushed < 0 || closed < 0) return s.Failed("the file", flushed < 0 ? flushed : closed, error);
  return s.temp->Commit(error);
}

}  // namespace selv::media
