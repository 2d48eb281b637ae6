// Reads a music video back with FFmpeg's libraries, as a player would: the
// streams' facts, the file's tags, every picture decoded (its planes as the
// decoder gives them) and the sound decoded to floats.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace selv::testing {

struct DecodedPicture {
  double seconds = 0;  // when it is shown
  // Planes without the decoder's row padding: Y, U, V for 4:2:0; G, B, R
  // for planar RGB.
  std::vector<std::vector<uint8_t>> planes;
};

struct VideoFile {
  bool ok = false;
  std::string error;
  std::map<std::string, std::string> tags;
  // The video stream.
  std::string videoCodec;
  std::string profile;
  std::string pixelFormat;
  int width = 0;
  int height = 0;
  AVRational frameRate{0, 1};
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorSpace colourSpace = AVCOL_SPC_UNSPECIFIED;
  std::vector<DecodedPicture> pictures;  // those shown in the stretch read
  int64_t videoPackets = 0;              // all of them, from the stretch's start
  // The sound stream, if any.
  std::string audioCodec;
  int sampleRate = 0;
  int channels = 0;
  double soundStart = 0;     // seconds at which the first sample kept plays
  std::vector<float> sound;  // the first channel, decoded, in the stretch read
  int64_t soundPackets = 0;
  std::vector<uint8_t> soundBytes;  // the packets' bytes, in order
};

inline float SampleAt(const AVFrame* frame, int i) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const uint8_t* data = frame->extended_data[0];
  const int step = av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels;
  switch (format) {
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
      return reinterpret_cast<const float*>(data)[i * step];
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
      return reinterpret_cast<const int16_t*>(data)[i * step] / 32768.0f;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
      return static_cast<float>(reinterpret_cast<const int32_t*>(data)[i * step] / 2147483648.0);
    default:
      return 0.0f;
  }
}

// The file, its pictures and sound kept from second `from` (after a seek
// near it, so a long file's end is read quickly) to second `until`.
inline VideoFile ReadVideoFile(const std::filesystem::path& path, double from = 0, double until = 1e30) {
  VideoFile v;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(f, nullptr) < 0) {
    v.error = "cannot open " + path.string();
    if (f) avformat_close_input(&f);
    return v;
  }
  const AVDictionaryEntry* tag = nullptr;
  // Keys in small letters: containers differ in how they write them.
  while ((tag = av_dict_get(f->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    std::string key = tag->key;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    v.tags[key] = tag->value;
  }
  const int vi = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int ai = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* vc = nullptr;
  AVCodecContext* ac = nullptr;
  if (vi >= 0) {
    const AVCodecParameters* p = f->streams[vi]->codecpar;
    vc = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
    avcodec_parameters_to_context(vc, p);
    vc->pkt_timebase = f->streams[vi]->time_base;
    vc->thread_count = 1;
    avcodec_open2(vc, vc->codec, nullptr);
    v.videoCodec = avcodec_get_name(p->codec_id);
    if (const char* name = avcodec_profile_name(p->codec_id, p->profile)) v.profile = name;
    if (const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format))) v.pixelFormat = name;
    v.width = p->width;
    v.height = p->height;
    v.frameRate = f->streams[vi]->avg_frame_rate;
    v.range = p->color_range;
    v.colourSpace = p->color_space;
  }
  if (ai >= 0) {
    const AVCodecParameters* p = f->streams[ai]->codecpar;
    v.audioCodec = avcodec_get_name(p->codec_id);
    v.sampleRate = p->sample_rate;
    v.channels = p->ch_layout.nb_channels;
    ac = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
    avcodec_parameters_to_context(ac, p);
    // The stream's time base lets the decoder move its timestamps past the samples it drops.
    ac->pkt_timebase = f->streams[ai]->time_base;
    avcodec_open2(ac, ac->codec, nullptr);
  }
  if (from > 0 && vi >= 0) {
    const int64_t at = av_rescale_q(static_cast<int64_t>((from - 2) * AV_TIME_BASE), AV_TIME_BASE_Q,
                                    f->streams[vi]->time_base);
    av_seek_frame(f, vi, at, AVSEEK_FLAG_BACKWARD);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool soundStarted = false;
  auto takePictures = [&] {
    while (avcodec_receive_frame(vc, frame) == 0) {
      const double at = frame->best_effort_timestamp * av_q2d(f->streams[vi]->time_base);
      if (at + 1e-9 >= from && at <= until) {
        DecodedPicture picture;
        picture.seconds = at;
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
        for (int plane = 0; plane < 3; ++plane) {
          const int w = plane == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, d->log2_chroma_w);
          const int h = plane == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, d->log2_chroma_h);
          std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h));
          for (int y = 0; y < h; ++y)
            std::copy_n(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane], w,
                        bytes.begin() + static_cast<ptrdiff_t>(y) * w);
          picture.planes.push_back(std::move(bytes));
        }
        v.pictures.push_back(std::move(picture));
      }
      av_frame_unref(frame);
    }
  };
  auto takeSound = [&] {
    while (avcodec_receive_frame(ac, frame) == 0) {
      const double at = frame->best_effort_timestamp * av_q2d(f->streams[ai]->time_base);
      if (at + static_cast<double>(frame->nb_samples) / frame->sample_rate >= from && at <= until) {
        if (!soundStarted) {
          soundStarted = true;
          v.soundStart = at;
        }
        for (int i = 0; i < frame->nb_samples; ++i) v.sound.push_back(SampleAt(frame, i));
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(f, packet) >= 0) {
    if (packet->stream_index == vi && vc) {
      ++v.videoPackets;
      avcodec_send_packet(vc, packet);
      takePictures();
    } else if (packet->stream_index == ai) {
      ++v.soundPackets;
      v.soundBytes.insert(v.soundBytes.end(), packet->data, packet->data + packet->size);
      if (ac) {
        avcodec_send_packet(ac, packet);
        takeSound();
      }
    }
    av_packet_unref(packet);
  }
  if (vc) {
    avcodec_send_packet(vc, nullptr);
    takePictures();
  }
  if (ac) {
    avcodec_send_packet(ac, nullptr);
    takeSound();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&vc);
  avcodec_free_context(&ac);
  avformat_close_input(&f);
  v.ok = true;
  return v;
}

}  // namespace selv::testing
