#include "tools/render/Renderer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "dialog/ConfigDialog.h"
#include "eventscript/EventScript.h"
#include "media/input/AudioSpectrum.h"
#include "media/input/HostCaption.h"
#include "media/input/SoundSamples.h"
#include "media/input/SpectrumFrames.h"
#include "media/input/SpectrumInput.h"
#include "media/output/Progress.h"
#include "plugin/EntryPoints.h"
#include "tools/render/DialogLines.h"
#include "tools/render/FrameOutputs.h"

namespace selv::render {

namespace {

// The stand-ins for the host's main window and the library's module handle.
NativeHandle const kHostWindow = reinterpret_cast<NativeHandle>(0x00010010);
NativeHandle const kLibrary = reinterpret_cast<NativeHandle>(0x10000000);

// Scripted input, applied through the same handlers the window's messages
// reach, as vishost.exe posts them to the real window.
void ApplyEvent(const eventscript::InputEvent& e, headless::HeadlessPlatform& platform) {
  WindowEvents* window = platform.Events();
  if (window == nullptr) return;
  const Rect bounds = platform.Window().bounds;
  const Point client{e.x, e.y};
  const Point screen{bounds.left + e.x, bounds.top + e.y};
  switch (e.kind) {
    case eventscript::InputKind::kMove:
      platform.SetCursorPos(screen);
      window->FormMouseMove(client);
      break;
    case eventscript::InputKind::kDown:
      platform.SetCursorPos(screen);
      window->FormMouseDown(MouseButton::Left, client);
      break;
    case eventscript::InputKind::kUp:
      platform.SetCursorPos(screen);
      window->FormMouseUp(MouseButton::Left, client);
      break;
    case eventscript::InputKind::kRightDown:
      platform.SetCursorPos(screen);
      window->FormMouseDown(MouseButton::Right, client);
      break;
    case eventscript::InputKind::kRightUp:
      platform.SetCursorPos(screen);
      window->FormMouseUp(MouseButton::Right, client);
      // The release asks for the context menu, which is dismissed here.
      window->ContextMenu(screen);
      break;
    case eventscript::InputKind::kKey:
      window->FormKeyDown(static_cast<uint16_t>(e.vk), e.ctrl);
      break;
    case eventscript::InputKind::kMenu:
      window->MenuCommand(e.name);
      break;
    case eventscript::InputKind::kDialog:
      // Played inside the dialog's modal loop by the line that opens it.
      break;
    case eventscript::InputKind::kLeave: {
      const Size s = platform.ScreenSize();
      const eventscript::PointerPlace p =
          eventscript::LeavePoint(bounds.left, bounds.top, bounds.right, bounds.bottom, s.width, s.height);
      platform.SetCursorPos(Point{p.x, p.y});
      break;
    }
  }
}

// Ctrl+C or a request to end: the run stops at its next frame and takes back
// what it wrote, as a run that fails does.
volatile std::sig_atomic_t gInterrupted = 0;

void NoteInterrupt(int /*signal*/) { gInterrupted = 1; }

// A music video's sound: the song's (or --sound's) samples for each picture,
// cut with the picture or, with --loop, started over with the spectra every
// frameCount pictures. It is the file's own sound, copied where the
// container takes it, when the run plays the file once from start to end.
bool MusicVideoSound(const RenderOptions& o, int64_t frameCount, int64_t total, MusicVideoExtras& extras,
                     std::string& error) {
  const std::filesystem::path& file = o.audio.empty() ? o.sound : o.audio;
  if (file.empty()) return true;
  std::shared_ptr<media::SoundReader> reader = media::SoundReader::Open(file, error);
  if (!reader) return false;
  const media::AudioInfo& info = reader->Info();
  media::SoundSource sound;
  sound.sampleRate = info.sampleRate;
  sound.channels = info.channels;
  sound.bitsPerSample = reader->BitsPerSample();
  const bool loop = o.loop && frameCount > 0;
  sound.read = [reader, frameCount, loop](int64_t picture, std::span<float> samples, std::string& problem) {
    if (loop && picture > 0 && picture % frameCount == 0 && !reader->Rewind(problem)) return false;
    return reader->Read(samples, problem);
  };
  const bool once = total >= frameCount && !(o.loop && total > frameCount);
  if (once) sound.copyFrom = file;
  extras.sound = std::move(sound);
  if (extras.title.empty()) extras.title = info.tags.title.empty() ? file.stem().string() : info.tags.title;
  extras.artist = info.tags.artist;
  return true;
}

std::string At(const eventscript::InputEvent& e) {
  return "the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) + ")";
}

// Applies script[next] and the dlg lines that follow it in its frame, which
// play inside the dialog it opens; advances next past them. False with the
// one message when the lines cannot be played as written.
bool ApplyEventWithDialog(const std::vector<eventscript::InputEvent>& script, size_t& next,
                          headless::HeadlessPlatform& platform, std::string& error) {
  const size_t count = eventscript::DialogLinesAfter(script, next);
  const eventscript::InputEvent& opener = script[next++];
  const std::vector<eventscript::InputEvent> lines(
      script.begin() + static_cast<std::ptrdiff_t>(next),
      script.begin() + static_cast<std::ptrdiff_t>(next + count));
  next += count;
  bool opened = false;
  std::string problem;
  if (!lines.empty()) {
    platform.SetDialogDriver([&](ConfigDialog& dialog) {
      opened = true;
      problem = PlayDialogLines(dialog, lines);
    });
  }
  const int leftOpenBefore = platform.DialogsLeftOpen();
  ApplyEvent(opener, platform);
  platform.SetDialogDriver(nullptr);
  if (!lines.empty() && !opened) {
    problem = At(lines.front()) + ": the line before it (line " + std::to_string(opener.line) +
              ") opened no dialog";
  } else if (lines.empty() && platform.DialogsLeftOpen() != leftOpenBefore) {
    problem = At(opener) + " opened the dialog, and no dlg line of its frame closes it";
  }
  if (problem.empty()) return true;
  error = problem;
  return false;
}

}  // namespace

int RunRenderer(const RenderOptions& o, std::string& error) {
  if (!PrepareSettingsFolders(o.pluginDir, o.profileDir, error)) return 1;
  gInterrupted = 0;
  std::signal(SIGINT, &NoteInterrupt);
  std::signal(SIGTERM, &NoteInterrupt);
  std::signal(SIGHUP, &NoteInterrupt);

  std::vector<eventscript::InputEvent> script;
  if (!o.events.empty() && !eventscript::LoadEventScript(o.events.string(), script, error)) return 1;

  // A raw file is checked before the run, so a file of broken frames stops
  // nothing half-way; its frames are read as the run goes.
  std::unique_ptr<media::SpectrumInput> input;
  if (!o.spectrum.empty()) {
    input = media::SpectrumInput::OpenSpectrumFile(o.spectrum, o.loop, error);
    if (!input) return 1;
  }

  // The plug-in is one instance a process, so the renderer has one platform.
  static headless::HeadlessPlatform platform;
  // A message box of the plug-in is shown on stderr; the run goes on as
  // after the box is closed.
  platform.SetMessageSink([](const headless::HeadlessPlatform::Message& m) {
    std::fprintf(stderr, "selvarinth-render: %s: %s\n", m.caption.c_str(), m.text.c_str());
  });
  platform.SetPluginDir(o.pluginDir);
  platform.SetProfileDir(o.profileDir);
  platform.SetTick(1'000'000);
  headless::HostWindowModel& host = platform.HostWindow(kHostWindow);
  host.rect = Rect{100, 100, 375, 216};
  host.caption = o.title.value_or("Winamp");

  winampVisHeader* header = VisHeaderOn(platform);
  winampVisModule* module = header->getModule(0);
  module->hwndParent = kHostWindow;
  module->hDllInstance = kLibrary;
  module->sRate = 44100;
  module->nCh = 2;
  module->Init(module);

  // The audio's spectra come one per frame period of the loaded settings,
  // decoded and analysed on as many threads as the frames are encoded on.
  const int32_t delayMs = module->delayMs;
  if (!o.audio.empty()) {
    media::ReadPlan plan;
    plan.threads =
        o.jobs > 0 ? o.jobs : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    input = media::SpectrumInput::OpenAudioFile(o.audio, delayMs, o.loop, o.spectrumOut, error, plan);
    if (!input) {
      module->Quit(module);
      return 1;
    }
    if (!o.title) host.caption = media::HostCaptionFor(o.audio, input->Info()->tags);
  }

  const int64_t total = o.frames.value_or(input->FrameCount());
  if (total == 0) {
    module->Quit(module);
    error = "there are no frames to render: the input holds none";
    return 1;
  }
  FrameOutputs outputs;
  // Every failure from here on ends the plug-in's run and takes back the
  // files the run wrote.
  auto fail = [&](std::string message) {
    module->Quit(module);
    outputs.Discard();
    error = std::move(message);
    return 1;
  };
  MusicVideoExtras extras;
  if (o.title) extras.title = *o.title;
  if (!o.videoFile.empty() && !MusicVideoSound(o, input->FrameCount(), total, extras, error))
    return fail(error);
  if ((!o.out.empty() || !o.gif.empty() || o.video || !o.videoFile.empty()) &&
      !outputs.Open(o, delayMs, error, std::move(extras))) {
    return fail(error);
  }

  media::ProgressBar progress = media::ProgressBar::OnStderr(total, "rendering");
  const int terminatesBefore = platform.TerminateCount();
  size_t nextEvent = 0;
  int64_t k = 0;
  for (; k < total; ++k) {
    if (gInterrupted != 0) break;
    while (nextEvent < script.size() && script[nextEvent].frame == k) {
      if (!ApplyEventWithDialog(script, nextEvent, platform, error)) return fail(error);
    }
    if (platform.TerminateCount() != terminatesBefore) break;
    // Past the end of the input (with --frames), the host feeds silence, or
    // the input again with --loop.
    media::SpectrumFrame spectrum;
    if (!input->Next(spectrum, error)) return fail(error);
    std::memcpy(module->spectrumData, spectrum.bins, sizeof(module->spectrumData));
    module->Render(module);
    if (!outputs.Write(k, platform.Window(), error)) return fail(error);
    progress.Update(k + 1);
    // The plug-in ended the run itself (its Exit command): that frame was
    // its last, as a host's loop ends on the quit message.
    if (platform.TerminateCount() != terminatesBefore) {
      ++k;
      break;
    }
    platform.RunClock(static_cast<uint32_t>(module->delayMs));
  }
  progress.Finish();
  if (gInterrupted != 0) {
    fail("interrupted: nothing was written");
    return kInterrupted;
  }
  if (nextEvent < script.size()) {
    const eventscript::InputEvent& e = script[nextEvent];
    return fail("the event on line " + std::to_string(e.line) + " (frame " + std::to_string(e.frame) +
                ") was never reached: the run ended after " + std::to_string(k) + " frame(s)");
  }
  module->Quit(module);
  if (!outputs.Finish(error) || !input->Finish(error)) {
    outputs.Discard();
    return 1;
  }
  if (!platform.FailedProfileWrites().empty()) {
    error = "the settings were not saved: cannot write " + platform.FailedProfileWrites().front().string() +
            " (it is as it was)";
    return 1;
  }
  return 0;
}

}  // namespace selv::render
