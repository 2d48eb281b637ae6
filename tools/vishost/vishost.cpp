// vishost: a small Win32 host for visualisation plug-ins, for tests and demos.
//
// One cycle: host window, LoadLibrary, header and module, (Config), Init, frames, (host window
// destroyed), Quit, FreeLibrary, check for leftovers. --reload repeats the cycle.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BlockedQuit.h"
#include "CrashReport.h"
#include "DialogCloser.h"
#include "EventLog.h"
#include "FrameLoop.h"
#include "HostIpc.h"
#include "HostWindow.h"
#include "InputPlayer.h"
#include "LeftoverAudit.h"
#include "MemoryReport.h"
#include "MessagePump.h"
#include "Options.h"
#include "PluginLibrary.h"
#include "Script.h"
#include "SpectrumSource.h"
#include "WindowCapture.h"

namespace vishost {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitHostFailure = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitPluginFailure = 3;
constexpr int kExitLeftovers = 4;
// A capture failed, or a scripted event was not applied.
constexpr int kExitNotDone = 5;

constexpr int kSampleRate = 44100;

void Report(EventLog& log, const std::string& message) {
  log.Write("error message=" + Quoted(message));
  std::fprintf(stderr, "vishost: %s\n", message.c_str());
}

std::string Describe(const char* text) { return Quoted(text != nullptr ? text : ""); }

class Cycle {
 public:
  Cycle(const Options& options, const SpectrumSource& spectrum, const std::vector<InputEvent>& events,
        EventLog& log)
      : options_(options), spectrum_(spectrum), events_(events), log_(log) {}

  int Run(int number) {
    number_ = number;
    log_.Write("cycle n=" + std::to_string(number));
    std::string error;
    if (!host_.Create(options_.caption, options_.hostRect, options_.unicodeCaption, error)) {
      Report(log_, error);
      return kExitHostFailure;
    }
    audit_.Begin();
    // A scripted or captured run starts with the pointer off the plug-in's
    // window: the strip opens under a pointer left there.
    if (!events_.empty() || !options_.captures.empty()) {
      POINT p = ParkCursor();
      log_.Write("cursor-parked screen=" + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    if (!plugin_.Load(options_.pluginPath, options_.module, options_.config, error)) {
      Report(log_, error);
      return kExitPluginFailure;
    }
    VisHeader& header = *plugin_.header();
    VisModule& module = *plugin_.module();
    log_.Write("loaded path=" + Quoted(plugin_.fullPath()) + " version=" +
               Hex(static_cast<unsigned>(header.version)) + " description=" + Describe(header.description));
    log_.Write("module index=" + std::to_string(options_.module) +
               " description=" + Describe(module.description) + " delayMs=" + std::to_string(module.delayMs));

    module.hwndParent = host_.hwnd();
    module.hDllInstance = plugin_.handle();
    module.sRate = kSampleRate;
    module.nCh = kChannels;

    if (options_.config) {
      log_.Write("config");
      CallbackScope scope("Config", 0);
      module.Config(&module);
      log_.Write("config-returned");
    }

    int initResult;
    {
      CallbackScope scope("Init", 0);
      initResult = module.Init(&module);
    }
    log_.Write("init result=" + std::to_string(initResult));
    LogMemory("init");
    if (initResult != 0) {
      Report(log_, "the plug-in's Init returned " + std::to_string(initResult));
      Unload();
      return kExitPluginFailure;
    }

    FrameLoop loop(module, spectrum_, events_, options_, host_.hwnd(), log_);
    LoopResult result = loop.Run();
    log_.Write("frames count=" + std::to_string(result.frames) + " end=" + LoopEndName(result.end));
    LogMemory("frames");
    for (const CaptureRequest& capture : result.missedCaptures) {
      ++result.captureFailures;
      Report(log_, "no capture after frame " + std::to_string(capture.frame) + ": the run ended after " +
                       std::to_string(result.frames) + " frame(s)");
    }
    for (const InputEvent& event : result.missedEvents)
      log_.Write("event-not-reached frame=" + std::to_string(event.frame) +
                 " kind=" + InputKindName(event.kind) + " line=" + std::to_string(event.line));
    if (!result.missedEvents.empty()) {
      result.eventFailures += static_cast<int>(result.missedEvents.size());
      const InputEvent& first = result.missedEvents.front();
      Report(log_, std::to_string(result.missedEvents.size()) + " event(s) not applied, from line " +
                       std::to_string(first.line) + " (frame " + std::to_string(first.frame) +
                       "): the run ended after " + std::to_string(result.frames) + " frame(s)");
    }

    if (options_.destroyHostFirst) {
      host_.Destroy();
      log_.Write("host-destroyed");
    }
    if (options_.quitFromThreadWhileBlocked) {
      // The window is looked for while the code that may answer is still there.
      blockedWindow_ = FindPluginWindow(host_.hwnd());
      QuitFromThreadWhileBlocked(module, options_.freeLibraryOnQuitThread ? plugin_.handle() : nullptr, log_);
      if (options_.freeLibraryOnQuitThread) plugin_.Forget();
    } else {
      CallbackScope scope("Quit", 0);
      module.Quit(&module);
    }
    log_.Write("quit");
    // Some hosts go on calling Render until the quit message reaches them.
    for (int64_t k = 0; k < options_.renderAfterQuit.value_or(0); ++k) {
      CallbackScope scope("Render", result.frames + k + 1);
      module.Render(&module);
    }
    if (options_.renderAfterQuit)
      log_.Write("render-after-quit count=" + std::to_string(*options_.renderAfterQuit));
    // What Quit set in motion (its quit message, destroyed windows) runs while the code is still
    // there; the quit message must not end the next cycle. A blocked host does not get to it:
    // its thread pumps again only after FreeLibrary.
    if (!options_.quitFromThreadWhileBlocked)
      while (!PumpPending()) {
      }

    std::vector<std::string> leftovers = Unload();
    if (!leftovers.empty() && options_.strict)
      Report(log_, std::to_string(leftovers.size()) + " thing(s) outlived the plug-in (see the log)");
    if (options_.strict && !leftovers.empty()) return kExitLeftovers;
    if (result.captureFailures > 0 || result.eventFailures > 0) return kExitNotDone;
    return kExitOk;
  }

 private:
  std::vector<std::string> Unload() {
    HMODULE former = options_.freeLibraryOnQuitThread ? reinterpret_cast<HMODULE>(plugin_.image().begin)
                                                      : plugin_.handle();
    plugin_.Unload();
    // A plug-in that pinned itself stays mapped: what it left behind still has its code.
    const bool pinned = ImageStillLoaded(plugin_.image());
    log_.Write(std::string("unloaded") + (options_.freeLibraryOnQuitThread ? " thread=quit" : "") +
               (pinned ? " pinned=1" : ""));
    if (options_.quitFromThreadWhileBlocked) PumpAfterUnload(blockedWindow_, log_);
    std::vector<std::string> leftovers = audit_.CheckAfterUnload(former, plugin_.image(), host_.hwnd());
    if (pinned)
      for (std::string& line : leftovers) line += " pinned=1";
    for (const std::string& line : leftovers) {
      log_.Write(line);
      if (!options_.strict) std::fprintf(stderr, "vishost: warning: %s\n", line.c_str());
    }
    if (options_.strict)
      for (const std::string& line : leftovers) std::fprintf(stderr, "vishost: %s\n", line.c_str());
    host_.Destroy();
    LogMemory("unloaded");
    return leftovers;
  }

  void LogMemory(const char* at) {
    if (options_.logMemory)
      log_.Write("memory cycle=" + std::to_string(number_) + " at=" + at + " " + MemoryFields());
  }

  const Options& options_;
  const SpectrumSource& spectrum_;
  const std::vector<InputEvent>& events_;
  EventLog& log_;
  int number_ = 0;
  HWND blockedWindow_ = nullptr;
  // Destroyed in reverse: the plug-in goes before the audit and the host window.
  HostWindow host_;
  LeftoverAudit audit_;
  PluginLibrary plugin_;
};

int Main(const std::vector<std::string>& args) {
  Options options;
  if (std::string error = ParseOptions(args, options); !error.empty()) {
    std::fprintf(stderr, "vishost: %s\nRun vishost --help for the options.\n", error.c_str());
    return kExitBadArguments;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitOk;
  }

  EventLog log;
  SpectrumSource spectrum;
  std::vector<InputEvent> events;
  std::string error;
  if (!log.Open(options.logPath, error) || !spectrum.Load(options.spectrumPath, error) ||
      !LoadEventScript(options.eventsPath, events, error)) {
    std::fprintf(stderr, "vishost: %s\n", error.c_str());
    return kExitBadArguments;
  }
  // A test host asks the plug-in, for its own process only, to answer the
  // scripted input it sends (menu clicks, the dialog's find and dump).
  SetEnvironmentVariableA("SELVARINTH_TEST_AUTOMATION", options.noAutomation ? nullptr : "1");
  // No system dialog for a DLL that fails to load; the host reports it itself.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  InstallCrashReport(log);
  ConfigureHostIpc(options, log);
  // Pacing at 20 ms needs a finer timer than the default tick.
  timeBeginPeriod(1);

  DialogCloser closer(log);
  if (options.autoCloseDialogs && !closer.Start()) {
    std::fprintf(stderr, "vishost: cannot start the dialog closer\n");
    return kExitHostFailure;
  }
  int code = kExitOk;
  for (int cycle = 1; cycle <= options.cycles && code == kExitOk; ++cycle) {
    Cycle run(options, spectrum, events, log);
    code = run.Run(cycle);
  }
  closer.Stop();
  timeEndPeriod(1);
  log.Write("exit code=" + std::to_string(code));
  return code;
}

}  // namespace
}  // namespace vishost

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vishost::Main(args);
}
