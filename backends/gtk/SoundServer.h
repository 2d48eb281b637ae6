// The sound server (PulseAudio, or PipeWire's Pulse server) as the live
// window's input: what the desktop plays, heard on a source of the server
// (by default the monitor of the default output, which carries what any
// player plays), or an audio file played through it. Either way the samples
// pass the renderer's analyser, and the window takes the spectrum of the
// latest sound at each frame. What a source carries is read at each frame on
// the window's thread, so between frames hearing costs nothing; a file is
// played on a thread of its own, which keeps the server's buffer full.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "media/input/AudioSpectrum.h"
#include "media/input/SpectrumFrames.h"

namespace selv::gtk {

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // The spectrum of the latest sound. False, with a message, once the
  // server stopped delivering.
  [[nodiscard]] virtual bool Latest(media::SpectrumFrame& frame, std::string& error) = 0;
};

// The source by name (empty: the default output's monitor), 44.1 kHz
// stereo. Nothing, with one message, without a sound server or such a source.
std::unique_ptr<SoundSource> HearSource(const std::string& source, std::string& error);

// The file played to the default output from its start, shown as it is
// played; over again at its end with loop, else silence after it. The file's
// facts (its tags) in info. Nothing, with one message, when the file cannot
// be read or there is no sound server.
std::unique_ptr<SoundSource> PlayFile(const std::filesystem::path& file, bool loop, media::AudioInfo& info,
                                      std::string& error);

}  // namespace selv::gtk
