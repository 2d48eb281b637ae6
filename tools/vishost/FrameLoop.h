// The frames of one run: fills the spectrum, calls Render paced by the module's delayMs, pumps
// messages in between, plays scripted input before chosen frames, captures the plug-in window
// after chosen frames, and ends on the frame count, the time limit, a quit message or a non-zero
// Render result.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EventLog.h"
#include "InputPlayer.h"
#include "MessagePump.h"
#include "Options.h"
#include "Script.h"
#include "SpectrumSource.h"
#include "VisRecords.h"

namespace vishost {

enum class LoopEnd { kFrames, kTime, kQuitMessage, kRenderResult };

const char* LoopEndName(LoopEnd end);

struct LoopResult {
  int64_t frames = 0;
  LoopEnd end = LoopEnd::kQuitMessage;
  int captureFailures = 0;
  std::vector<CaptureRequest> missedCaptures;  // the run ended before they were due
  int eventFailures = 0;
  std::vector<InputEvent> missedEvents;  // the run ended before their frame
};

class FrameLoop {
 public:
  FrameLoop(VisModule& module, const SpectrumSource& spectrum, const std::vector<InputEvent>& events,
            const Options& options, HWND host, EventLog& log);
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // Runs on the thread that called Init.
  LoopResult Run();

 private:
  // What the render side reports when it stops by itself.
  enum class RenderStop { kNone, kFrames, kIdle, kQuitMessage, kRenderResult };

  LoopEnd RunOnThisThread();
  LoopEnd RunWithRenderThread();
  static DWORD WINAPI RenderThreadMain(void* self);
  RenderStop RenderThreadLoop();

  bool RenderNext();
  // Why no further Render is due, or kNone while more are.
  RenderStop RenderingDone() const;
  Clock::duration Delay() const;
  bool CaptureDue(int64_t frame) const;
  void Capture(int64_t frame);
  // --repaint-frame: whether it falls before the Render with this number, and the window drawn
  // over from outside, then repainted by the system.
  bool RepaintDue(int64_t frame) const { return options_.repaintFrame && *options_.repaintFrame == frame; }
  void RepaintFromOutside(int64_t frame);

  VisModule& module_;
  const SpectrumSource& spectrum_;
  const Options& options_;
  HWND host_;
  EventLog& log_;
  std::optional<Clock::time_point> end_;
  std::atomic<int64_t> frames_{0};
  int captureFailures_ = 0;
  std::vector<bool> captured_;  // per entry of options_.captures

  InputPlayer input_;

  // Render thread hand-over: the thread asks the pumping thread for the events before a frame or
  // a capture after one, and waits until it is done.
  enum class Handover { kEvents, kCapture };
  // False when the run is to end (the stop event was set while waiting).
  bool HandOver(Handover what, int64_t frame);
  HANDLE stop_ = nullptr;
  HANDLE handoverRequest_ = nullptr;
  HANDLE handoverDone_ = nullptr;
  std::atomic<Handover> handover_{Handover::kCapture};
  std::atomic<int64_t> handoverFrame_{0};
  std::atomic<RenderStop> renderStop_{RenderStop::kNone};
};

}  // namespace vishost
