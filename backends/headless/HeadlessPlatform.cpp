#include "backends/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstring>

#include "dialog/ConfigDialog.h"
#include "platform/BlockCopy.h"
#include "platform/Utf8.h"
#include "window/Menu.h"

namespace selv::headless {
namespace {

// The system rounds a shorter interval up to its shortest one.
uint32_t TimerPeriod(uint32_t intervalMs) { return std::max<uint32_t>(intervalMs, 10); }

bool Under(const Rect& b, Point p) {
  return b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom;
}

}  // namespace

// The display window as a record of what it was asked to do. Placement
// changes go through the window-position-changing notice first, as on the
// system, and a change of size raises the resize notice afterwards.
class HeadlessWindow final : public DisplayWindow {
 public:
  HeadlessWindow(HeadlessPlatform& platform, WindowEvents& events) : platform_(platform), events_(events) {
    Model() = WindowModel{};
    Model().exists = true;
    // A fresh window sits at the system's default place with the form's size.
    Model().bounds = Rect{0, 0, 275, 116};
    platform_.events_ = &events_;
  }
  ~HeadlessWindow() override {
    Model().exists = false;
    Model().visible = false;
    Model().timerEnabled = false;
    platform_.events_ = nullptr;
  }

  void SetToolWindowStyle() override { Model().toolWindow = true; }
  void Place(int32_t x, int32_t y, int32_t w, int32_t h, bool topMost) override {
    ++Model().placeCalls;
    Model().topMost = topMost;
    Apply(WindowPos{x, y, w, h}, true, true);
  }
  void MoveTo(int32_t x, int32_t y, int32_t w, int32_t h) override {
    ++Model().moveCalls;
    Apply(WindowPos{x, y, w, h}, true, true);
  }
  void Resize(int32_t w, int32_t h) override {
    const Rect b = Model().bounds;
    Apply(WindowPos{b.left, b.top, w, h}, false, true);
  }
  void SetTopMost(bool topMost) override {
    Model().topMost = topMost;
    const Rect b = Model().bounds;
    Apply(WindowPos{b.left, b.top, b.Width(), b.Height()}, false, false);
  }
  void Show() override {
    if (Model().visible) return;
    const Rect b = Model().bounds;
    Model().visible = true;
    Apply(WindowPos{b.left, b.top, b.Width(), b.Height()}, false, false);
    NoticePointer();
  }
  bool IsVisible() const override { return platform_.window_.visible; }
  Rect Bounds() const override { return platform_.window_.bounds; }
  Size ClientSize() const override {
    return Size{platform_.window_.bounds.Width(), platform_.window_.bounds.Height()};
  }
  void SetTimer(bool enabled, uint32_t intervalMs) override {
    Model().timerEnabled = enabled;
    Model().timerInterval = intervalMs;
    // Setting a timer again starts its interval over.
    Model().timerDue = platform_.tick_ + TimerPeriod(intervalMs);
  }
  void Present(const Picture8& picture, bool stretch) override {
    WindowModel& m = Model();
    ++m.presents;
    m.lastStretch = stretch;
    m.presentedWidth = picture.Width();
    m.presentedHeight = picture.Height();
    const size_t width = static_cast<size_t>(m.presentedWidth);
    m.presentedPixels.resize(width * static_cast<size_t>(m.presentedHeight));
    const int32_t last = m.presentedHeight - 1;
    if (last > 0 && picture.Row(last) == picture.Row(0) + width * static_cast<size_t>(last)) {
      // Rows one after the other: one copy.
      CopyBlock(m.presentedPixels.data(), picture.Row(0), m.presentedPixels.size());
    } else {
      for (int32_t y = 0; y < m.presentedHeight; ++y) {
        std::memcpy(m.presentedPixels.data() + static_cast<size_t>(y) * width, picture.Row(y), width);
      }
    }
    std::memcpy(m.presentedColours, picture.ColourTable(), sizeof(m.presentedColours));
  }
  MenuItem* TrackPopupMenu(MenuItem& root, Point screen) override {
    ++Model().popups;
    Model().lastPopupAt = screen;
    const std::string choice = std::move(Model().popupChoice);
    Model().popupChoice.clear();
    return choice.empty() ? nullptr : root.Find(choice);
  }
  void BeginCaptionDrag() override { ++Model().captionDrags; }
  void ReleaseMouseCapture() override {}

 private:
  WindowModel& Model() { return platform_.window_; }

  void Apply(WindowPos pos, bool move, bool size) {
    events_.WMWindowPosChanging(pos);
    Rect& b = Model().bounds;
    const Rect was = b;
    const Size before{b.Width(), b.Height()};
    if (move) {
      const int32_t w = b.Width(), h = b.Height();
      b = Rect{pos.x, pos.y, pos.x + w, pos.y + h};
    }
    if (size) {
      b.right = b.left + pos.cx;
      b.bottom = b.top + pos.cy;
    }
    if (before != Size{b.Width(), b.Height()}) events_.FormResize();
    if (!(b == was)) NoticePointer();
  }

  // A window that appears, moves or grows under the resting pointer hears
  // of it as of a move of the pointer, as the system tells its windows,
  // once the change is done (the next time the clock runs).
  void NoticePointer() {
    if (Model().visible && Under(Model().bounds, platform_.cursor_)) platform_.pointerMoveDue_ = true;
  }

  HeadlessPlatform& platform_;
  WindowEvents& events_;
};

// The dialog without a display: the driver is its modal loop.
class HeadlessDialog final : public DialogWindow {
 public:
  HeadlessDialog(HeadlessPlatform& platform, ConfigDialog& dialog) : platform_(platform), dialog_(dialog) {}

  void ShowModal() override {
    ++platform_.dialogsShown_;
    dialog_.FormActivate();
    if (platform_.dialogDriver_) platform_.dialogDriver_(dialog_);
    if (dialog_.Result() == ModalResult::None) {
      ++platform_.dialogsLeftOpen_;
      dialog_.CloseBox();
    }
    dialog_.FormDeactivate();
  }

 private:
  HeadlessPlatform& platform_;
  ConfigDialog& dialog_;
};

bool HeadlessPlatform::WindowRect(NativeHandle window, Rect& rect) {
  const auto it = hosts_.find(window);
  if (it == hosts_.end() || !it->second.exists) return false;
  rect = it->second.rect;
  return true;
}

size_t HeadlessPlatform::WindowText(NativeHandle window, char* buffer, size_t capacity) {
  const auto it = hosts_.find(window);
  const bool known = it != hosts_.end() && it->second.exists;
  return CopyUtf8Cut(known ? std::string_view(it->second.caption) : std::string_view(), buffer, capacity);
}

std::unique_ptr<DisplayWindow> HeadlessPlatform::CreateDisplayWindow(WindowEvents& events) {
  return std::make_unique<HeadlessWindow>(*this, events);
}

std::unique_ptr<DialogWindow> HeadlessPlatform::CreateDialogWindow(ConfigDialog& dialog) {
  return std::make_unique<HeadlessDialog>(*this, dialog);
}

void HeadlessPlatform::RunClock(uint32_t ms) {
  if (pointerMoveDue_) {
    pointerMoveDue_ = false;
    const Rect& b = window_.bounds;
    if (events_ != nullptr && window_.visible && Under(b, cursor_))
      events_->FormMouseMove(Point{cursor_.x - b.left, cursor_.y - b.top});
  }
  const uint32_t end = tick_ + ms;
  while (events_ != nullptr && window_.timerEnabled && static_cast<int32_t>(end - window_.timerDue) >= 0) {
    const uint32_t due = window_.timerDue;
    tick_ = due;
    events_->TimerTimer();
    // A tick that did not set the timer again: the next is one interval on.
    if (window_.timerDue == due) window_.timerDue = due + TimerPeriod(window_.timerInterval);
  }
  tick_ = end;
}

void HeadlessPlatform::PostKeyDown(NativeHandle window, uint16_t virtualKey) {
  postedKeys_.emplace_back(window, virtualKey);
}

void HeadlessPlatform::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  messages_.push_back(Message{std::string(text), std::string(caption), icon});
  if (messageSink_) messageSink_(messages_.back());
}

void HeadlessPlatform::ForwardHostFrame(const HostFrame& frame) {
  if (events_ != nullptr) events_->HostFrameArrived(frame);
}

bool HeadlessPlatform::InvokeOnWindowThread(void (*fn)(void*), void* context) {
  fn(context);
  return true;
}

}  // namespace selv::headless
