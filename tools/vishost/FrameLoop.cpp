/*
 * Repeats input, Render, message pumping and capture until a limit, a quit message or a non-zero
 * Render result ends the run. The cycle runs either wholly on the calling thread, or with Render
 * on a second thread that hands input, repaints and captures back to the calling thread and waits
 * for each. Both ways share frames_, the count of finished Renders: before a Render it is that
 * Render's 0-based number, which input uses, and afterwards its 1-based number, which captures and
 * the log use.
 */
#include "FrameLoop.h"

#include <algorithm>
#include <cstdio>

#include "CrashReport.h"
#include "LeftoverAudit.h"
#include "MemoryReport.h"
#include "WindowCapture.h"

namespace vishost {

const char* LoopEndName(LoopEnd end) {
  switch (end) {
    case LoopEnd::kFrames:
      return "frames";
    case LoopEnd::kTime:
      return "time";
    case LoopEnd::kQuitMessage:
      return "quit-message";
    case LoopEnd::kRenderResult:
      return "render-result";
  }
  return "?";
}

// The module, spectrum, options, host log and capture list are used by reference for the whole
// run, so they must outlive this object. captured_ gets one false entry per capture request, in
// the same order.
FrameLoop::FrameLoop(VisModule& module, const SpectrumSource& spectrum, const std::vector<InputEvent>& events,
                     const Options& options, HWND host, EventLog& log)
    : module_(module),
      spectrum_(spectrum),
      options_(options),
      host_(host),
      log_(log),
      captured_(options.captures.size(), false),
      input_(events, host,
             DialogPlayerOptions{options.dialogPauseMs, options.autoCloseDialogs, options.dialogCapture},
             log) {}

// The handles stay null when rendering was on the calling thread. Otherwise Run has already waited
// for the render thread, so no wait still uses them.
FrameLoop::~FrameLoop() {
  for (HANDLE h : {stop_, handoverRequest_, handoverDone_})
    if (h != nullptr) CloseHandle(h);
}

LoopResult FrameLoop::Run() {
  // The deadline is fixed before any thread starts and not changed afterwards. Without a seconds
  // option end_ stays empty and time never ends the run.
  if (options_.seconds)
    end_ = Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*options_.seconds));
  LoopResult result;
  result.end = options_.renderThread ? RunWithRenderThread() : RunOnThisThread();
  result.frames = frames_;
  result.captureFailures = captureFailures_;
  for (size_t i = 0; i < options_.captures.size(); ++i)
    if (!captured_[i]) result.missedCaptures.push_back(options_.captures[i]);
  result.eventFailures = input_.failures();
  result.missedEvents = input_.NotReached();
  return result;
}

Clock::duration FrameLoop::Delay() const {
  // Re-read every frame: the plug-in changes it when its speed setting changes.
  int ms = const_cast<volatile int&>(module_.delayMs);
  // A negative delay counts as 0 and a huge one as a minute: -5 gives 0 ms, 100000 gives 60000 ms.
  return std::chrono::milliseconds(std::clamp(ms, 0, 60'000));
}

FrameLoop::RenderStop FrameLoop::RenderingDone() const {
  // The frame limit is tested first, so it wins when both limits are equal. With idleAfter 50 and
  // frames 100, rendering stops at 50 as idle and the frame limit is never reached; time or a quit
  // message must end the run.
  if (options_.frames && frames_ >= *options_.frames) return RenderStop::kFrames;
  if (options_.idleAfter && frames_ >= *options_.idleAfter) return RenderStop::kIdle;
  return RenderStop::kNone;
}

bool FrameLoop::RenderNext() {
  int64_t frame = frames_ + 1;
  // The spectrum is numbered from 0 and the log from 1: the first Render has frame 1 and gets
  // spectrum 0.
  spectrum_.Fill(frame - 1, options_.loop, &module_.spectrumData[0][0]);
  module_.nCh = kChannels;
  int result;
  {
    CallbackScope scope("Render", frame);
    result = module_.Render(&module_);
  }
  // Counted before the result is looked at, so a Render that returns non-zero is still part of the
  // reported frames.
  frames_ = frame;
  if (options_.memoryEvery && frame % *options_.memoryEvery == 0)
    log_.Write("memory frame=" + std::to_string(frame) + " " + MemoryFields());
  if (result != 0) {
    log_.Write("render frame=" + std::to_string(frame) + " result=" + std::to_string(result));
    return false;
  }
  return true;
}

bool FrameLoop::CaptureDue(int64_t frame) const {
  return std::any_of(options_.captures.begin(), options_.captures.end(),
                     [frame](const CaptureRequest& c) { return c.frame == frame; });
}

void FrameLoop::Capture(int64_t frame) {
  for (size_t i = 0; i < options_.captures.size(); ++i) {
    const CaptureRequest& request = options_.captures[i];
    if (request.frame != frame) continue;
    // Marked before the attempt: a capture that fails counts in captureFailures_ and is not also
    // listed as missed. Several requests may name the same frame; each is tried.
    captured_[i] = true;
    CaptureInfo info;
    std::string error;
    if (CaptureWindow(FindPluginWindow(host_), request.path, info, error)) {
      // Where the window stands and how it is styled, for placement checks.
      RECT r{};
      GetWindowRect(info.window, &r);
      const LONG_PTR exStyle = GetWindowLongPtrA(info.window, GWL_EXSTYLE);
      const LONG_PTR style = GetWindowLongPtrA(info.window, GWL_STYLE);
      log_.Write("capture frame=" + std::to_string(frame) + " file=" + Quoted(request.path) + " window=" +
                 Hex(reinterpret_cast<uintptr_t>(info.window)) + " size=" + std::to_string(info.width) + "x" +
                 std::to_string(info.height) + " rect=" + std::to_string(r.left) + "," +
                 std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
                 std::to_string(r.bottom - r.top) + " exstyle=" + Hex(static_cast<uintptr_t>(exStyle)) +
                 " style=" + Hex(static_cast<uintptr_t>(style)) +
                 " topmost=" + ((exStyle & WS_EX_TOPMOST) ? "1" : "0"));
    } else {
      ++captureFailures_;
      log_.Write("capture frame=" + std::to_string(frame) + " error=" + Quoted(error));
      std::fprintf(stderr, "vishost: capture after frame %lld failed: %s\n", static_cast<long long>(frame),
                   error.c_str());
    }
  }
}

void FrameLoop::RepaintFromOutside(int64_t frame) {
  HWND window = FindPluginWindow(host_);
  RECT area{};
  if (window == nullptr || !GetClientRect(window, &area)) {
    log_.Write("repaint frame=" + std::to_string(frame) + " error=\"no plug-in window\"");
    return;
  }
  // The black fill wipes the old picture without the plug-in knowing, so what shows afterwards
  // comes from its answer to the repaint below. RDW_UPDATENOW has that paint handled before
  // RedrawWindow returns.
  if (HDC dc = GetDC(window)) {
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  log_.Write("repaint frame=" + std::to_string(frame) +
             " window=" + Hex(reinterpret_cast<uintptr_t>(window)));
}

// One thread: Render, messages and captures all happen here, as the plug-in expects by default.
LoopEnd FrameLoop::RunOnThisThread() {
  Clock::time_point nextRender = Clock::now();
  while (true) {
    if (!PumpPending()) return LoopEnd::kQuitMessage;
    Clock::time_point now = Clock::now();
    // Time is tested before the frame count, so a run that meets both limits in the same pass
    // reports kTime.
    if (end_ && now >= *end_) return LoopEnd::kTime;
    RenderStop done = RenderingDone();
    if (done == RenderStop::kFrames) return LoopEnd::kFrames;
    if (done == RenderStop::kNone && now >= nextRender) {
      // With frames_ at 4, this plays the input of frame 4, a repaint request must say 5, and the
      // Render that follows is logged as frame 5.
      if (input_.Due(frames_) && !input_.ApplyDue(frames_)) return LoopEnd::kQuitMessage;
      if (RepaintDue(frames_ + 1)) RepaintFromOutside(frames_ + 1);
      if (!RenderNext()) return LoopEnd::kRenderResult;
      // Counted from before the input and the Render, so their time is part of the delay: with 20
      // ms and 15 ms of work, the next Render is due 5 ms later. A late frame shifts the schedule
      // and is not made up for by a burst.
      nextRender = now + Delay();
      // Let the frame's messages (paints, timers) run before the window is looked at.
      if (!PumpPending()) return LoopEnd::kQuitMessage;
      if (CaptureDue(frames_)) Capture(frames_);
      continue;
    }
    // Sleeps until the next Render or the deadline, whichever is first. When idle without a
    // deadline wake stays empty, and only a message ends the wait.
    std::optional<Clock::time_point> wake;
    if (done == RenderStop::kNone) wake = nextRender;
    if (end_) wake = wake ? std::min(*wake, *end_) : *end_;
    MsgWaitForMultipleObjectsEx(0, nullptr, wake ? MillisecondsUntil(*wake) : INFINITE, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

// Render on a second thread while this one pumps; scripted input and captures still happen here,
// with the render thread held until they are done.
LoopEnd FrameLoop::RunWithRenderThread() {
  // The stop event is manual-reset, so once set it ends every later wait too. The other two are
  // auto-reset: one signal serves exactly one hand-over.
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  handoverRequest_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  handoverDone_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, RenderThreadMain, this, 0, nullptr);
  if (thread == nullptr) {
    log_.Write("error message=\"cannot start the render thread; rendering on the main thread\"");
    return RunOnThisThread();
  }

  LoopEnd end = LoopEnd::kQuitMessage;
  bool renderThreadDone = false;
  while (true) {
    if (!PumpPending()) {
      end = LoopEnd::kQuitMessage;
      break;
    }
    if (end_ && Clock::now() >= *end_) {
      end = LoopEnd::kTime;
      break;
    }
    if (renderThreadDone) {
      // The thread stores its reason before it exits, and this is read only after its handle was
      // signalled, so the value is final.
      RenderStop why = renderStop_.load();
      // Idle: the plug-in's own timer draws now; go on pumping until the time is up.
      if (why != RenderStop::kIdle) {
        end = why == RenderStop::kFrames         ? LoopEnd::kFrames
              : why == RenderStop::kRenderResult ? LoopEnd::kRenderResult
                                                 : LoopEnd::kQuitMessage;
        break;
      }
    }
    HANDLE handles[2] = {handoverRequest_, thread};
    // The handle of a finished thread stays signalled. Left in the wait while idle, it would end
    // each wait at once and turn the loop into a busy one.
    DWORD count = renderThreadDone ? 1 : 2;
    DWORD wait = MsgWaitForMultipleObjectsEx(count, handles, end_ ? MillisecondsUntil(*end_) : INFINITE,
                                             QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (wait == WAIT_OBJECT_0) {
      if (handover_ == Handover::kEvents) {
        // A quit message ends the run before that frame: the render thread is not released.
        if (!input_.ApplyDue(handoverFrame_)) break;
        if (RepaintDue(handoverFrame_ + 1)) RepaintFromOutside(handoverFrame_ + 1);
        SetEvent(handoverDone_);
        continue;
      }
      // Messages run before the capture, as in the one-thread loop. A quit seen here is held back
      // until the due capture has been taken and the render thread released.
      bool quit = !PumpPending();
      Capture(handoverFrame_);
      SetEvent(handoverDone_);
      if (quit) break;
    } else if (wait == WAIT_OBJECT_0 + 1) {
      // With only one handle in the wait, this same value means that messages arrived; the flag is
      // then already true, so setting it again changes nothing.
      renderThreadDone = true;
    }
  }
  // Ends the render thread's wait for its next frame as well as a hand-over that was left
  // unanswered.
  SetEvent(stop_);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return end;
}

DWORD WINAPI FrameLoop::RenderThreadMain(void* self) {
  auto* loop = static_cast<FrameLoop*>(self);
  loop->renderStop_ = loop->RenderThreadLoop();
  return 0;
}

FrameLoop::RenderStop FrameLoop::RenderThreadLoop() {
  LeftoverAudit::TrackCurrentThread();
  log_.Write("render-thread tid=" + std::to_string(GetCurrentThreadId()));
  RenderStop stop = RenderStop::kNone;
  Clock::time_point nextRender = Clock::now();
  while (stop == RenderStop::kNone) {
    if ((stop = RenderingDone()) != RenderStop::kNone) break;
    // One wait serves as the pacing delay and the stop check: a time-out means the next frame is
    // due, anything else ends the loop with kNone.
    if (WaitForSingleObject(stop_, MillisecondsUntil(nextRender)) != WAIT_TIMEOUT) break;
    Clock::time_point started = Clock::now();
    if ((input_.Due(frames_) || RepaintDue(frames_ + 1)) && !HandOver(Handover::kEvents, frames_)) break;
    if (!RenderNext()) {
      stop = RenderStop::kRenderResult;
      break;
    }
    nextRender = started + Delay();
    // A quit message posted from Render lands in this thread's queue.
    if (!PumpPending()) {
      stop = RenderStop::kQuitMessage;
      break;
    }
    if (CaptureDue(frames_) && !HandOver(Handover::kCapture, frames_)) break;
  }
  LeftoverAudit::UntrackCurrentThread();
  return stop;
}

bool FrameLoop::HandOver(Handover what, int64_t frame) {
  // Both values are stored before the request is signalled, so the pumping thread reads the
  // matching pair. One slot is enough, since this thread asks for nothing more until it is
  // answered.
  handover_ = what;
  handoverFrame_ = frame;
  SetEvent(handoverRequest_);
  HANDLE handles[2] = {handoverDone_, stop_};
  // If both events are set, the lower index wins and the hand-over counts as done.
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

}  // namespace vishost
