// The spectra a run feeds the plug-in, read from the raw file or made from
// the audio file as the run goes, so that the memory a run takes does not
// grow with the input's length. A thread of its own reads (and for audio
// decodes and analyses) ahead of the frames being drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "media/input/AudioSpectrum.h"
#include "media/input/SpectrumFrames.h"

namespace selv::media {

class SpectrumInput {
 public:
  // A raw spectrum file: checked whole (it exists, holds whole frames) before
  // anything is read. Nothing, with a message, when it cannot be used.
  static std::unique_ptr<SpectrumInput> OpenSpectrumFile(const std::filesystem::path& file, bool loop,
                                                         std::string& error);
  // An audio file, one frame every delayMs milliseconds; with spectrumOut
  // the frames made are also written there (through a temporary file, kept
  // by Finish), all of them whatever the run takes. The plan says on how
  // many threads the audio is decoded and analysed; the frames are the same.
  static std::unique_ptr<SpectrumInput> OpenAudioFile(const std::filesystem::path& file, int32_t delayMs,
                                                      bool loop, const std::filesystem::path& spectrumOut,
                                                      std::string& error, const ReadPlan& plan = {});
  ~SpectrumInput();
  SpectrumInput(const SpectrumInput&) = delete;
  SpectrumInput& operator=(const SpectrumInput&) = delete;

  // Frames the input holds.
  int64_t FrameCount() const;
  // The audio file's facts; nothing for a raw file.
  const AudioInfo* Info() const;

  // The spectrum of the run's next frame: the input's frames in order, then
  // with loop the input over again, else silence. False, with a message,
  // when the input cannot be read any further.
  [[nodiscard]] bool Next(SpectrumFrame& frame, std::string& error);

  // After the run: the spectrum output completed (the input read to its
  // end) and kept. False, with a message, on failure; it is then left as it
  // was.
  [[nodiscard]] bool Finish(std::string& error);

 private:
  struct State;
  explicit SpectrumInput(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace selv::media
