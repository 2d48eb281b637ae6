// A music video: the frames as pictures of a VideoLayout and the song's
// sound, encoded and put into a container file by FFmpeg's libraries.
//
//   .mp4, .mov  H.264 (High, 4:2:0) and AAC, the index at the front
//               ("faststart"), so a browser plays it as it loads
//   .mkv        H.264 and the song's own sound, copied when the container
//               takes its codec, else FLAC; with lossless, H.264 in RGB
//               that decodes to the frames' colours exactly
//   .webm       VP9 (4:2:0) and Opus
//
// Picture k is shown at k frame periods; the sound starts at its first
// sample at time 0, so the picture made from the sound up to time t is shown
// at t. The file is written under a temporary name and renamed at the end;
// a writer destroyed before Finish leaves nothing. Outputs are the same
// bytes for the same input: the muxer writes no random ids or dates and the
// encoders run on a fixed number of threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media/output/AnimationFormat.h"
#include "media/output/VideoPicture.h"

namespace selv::media {

enum class VideoContainer { kMp4, kMov, kMkv, kWebm };

// The container a file's extension names (in any letter case).
std::optional<VideoContainer> ContainerOfFile(const std::filesystem::path& file);
// The extensions, for messages: ".mp4, .mov, .mkv or .webm".
extern const char* const kContainerExtensions;

// The encoders' speed presets, by x264's names, fastest first; VP9 takes
// the nearest of its own.
std::span<const std::string_view> SpeedPresets();
constexpr std::string_view kDefaultPreset = "medium";

struct VideoCoding {
  VideoContainer container = VideoContainer::kMp4;
  bool lossless = false;           // .mkv only
  std::optional<int32_t> quality;  // the encoder's constant quality; default by codec
  std::string preset{kDefaultPreset};
};

// The constant-quality values an encoder takes (lower is better) and the
// default, which keeps the enlarged pixels' edges sharp.
struct QualityScale {
  int32_t best = 0;
  int32_t worst = 0;
  int32_t standard = 0;
};
// Nothing for the lossless coding, which has no quality to choose.
std::optional<QualityScale> QualityScaleOf(const VideoCoding& coding);

PictureKind PictureKindOf(const VideoCoding& coding);

// Whether this system's FFmpeg libraries have the encoders the coding needs.
// False, with a message naming the missing encoder and the containers that
// can be written here.
[[nodiscard]] bool CheckVideoEncoders(const VideoCoding& coding, std::string& error);

// The sound that goes with the pictures.
struct SoundSource {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  // Bits a sample of the source holds, for a lossless track (16 or 24).
  int32_t bitsPerSample = 16;
  // The sound of picture k (k = 0, 1, 2, ... in turn): samples.size() /
  // channels sample frames, interleaved, in -1..1.
  std::function<bool(int64_t picture, std::span<float> samples, std::string& error)> read;
  // A file whose own sound is copied as it is, when the container takes its
  // codec (in .mkv): read is then not called.
  std::filesystem::path copyFrom;
};

struct MusicVideoPlan {
  VideoLayout layout;
  FrameRate rate;
  VideoCoding coding;
  std::optional<SoundSource> sound;
  // Tags of the container; empty ones are left out.
  std::string title;
  std::string artist;
};

class MusicVideoWriter {
 public:
  // The file opened and its header written. Nothing, with a message, when an
  // encoder is missing or the file cannot be made.
  static std::unique_ptr<MusicVideoWriter> Open(const std::filesystem::path& target,
                                                const MusicVideoPlan& plan, std::string& error);
  // Before Finish: the file goes, and the target is as it was.
  ~MusicVideoWriter();
  MusicVideoWriter(const MusicVideoWriter&) = delete;
  MusicVideoWriter& operator=(const MusicVideoWriter&) = delete;

  // The next picture (made by a VideoPictureConverter of the plan's layout)
  // and the sound up to the picture after it. False, with a message, when
  // the sound cannot be read or the file cannot be written.
  [[nodiscard]] bool WritePicture(std::span<const uint8_t> picture, std::string& error);

  // The encoders emptied, the container completed and the file renamed onto
  // the target. False, with a message; the target is then as it was.
  [[nodiscard]] bool Finish(std::string& error);

 private:
  struct State;
  explicit MusicVideoWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace selv::media
