/*
 * Runs the display window: its place beside the host's window, the mouse on its top strip, its
 * timer, and the modal settings dialog. Host frames, idle timer ticks and resizes lead to
 * DrawFrame, which calls back into FollowHost and Compose before it draws. WMWindowPosChanging
 * snaps a moving window and records the dock side and offset that FollowHost later uses to keep it
 * attached. Mouse handlers, timer and frames talk through the run flags in the shared state. While
 * the dialog is open, host frames are held back and the latest is drawn after it closes.
 */
#include "window/PluginWindow.h"

#include <utility>

#include "pluginstate/PluginState.h"
#include "render/Compositor.h"
#include "state/SettingsFile.h"
#include "window/FrameDriver.h"

namespace selv {

namespace {

// The single size in pixels. WindowSize doubles it, and StripHitTest measures its buttons from
// this width.
constexpr int32_t kNormalWidth = 275;
constexpr int32_t kNormalHeight = 116;
// How close an edge must come to another to snap to it.
constexpr int32_t kSnap = 8;

// Both ends are excluded: Between(-8, x, 8) accepts -7 to 7.
bool Between(int32_t low, int32_t v, int32_t high) { return low < v && v < high; }

}  // namespace

// The menu comes first because window events and handlers use its items. Events sent while the
// window is being created find window_ still empty, which is why some handlers test it.
PluginWindow::PluginWindow(PluginState& state) : state_(state) {
  BuildMenu();
  window_ = state_.platform.CreateDisplayWindow(*this);
  ConfigurationDialog = std::make_unique<ConfigDialog>(
      DialogContext{state_.platform, state_.module, state_.settings, state_.flags, state_.palette, *this});
}

// The dialog holds a reference to this window, so it goes first, and the window goes while the
// menu and other members still exist.
PluginWindow::~PluginWindow() {
  ConfigurationDialog.reset();
  window_.reset();
}

void PluginWindow::SetDisplayTimer(bool enabled) {
  if (window_) window_->SetTimer(enabled, 100);
}

// The bitmap stays owned by the state, and the result is null when there is none.
Picture8* PluginWindow::DisplayBitmap() { return state_.displayBitmap.get(); }

void PluginWindow::SaveSettingsAndFonts() {
  SaveSettings(state_.settings, state_.module, state_.platform);
  // Writes the font submenu's current captions, so the menu must still hold the list to be kept.
  SaveFontMenu();
}

// Returns true when the frame was taken over and must not be drawn now. Each newer frame replaces
// the held one, so at most one waits for OpenConfigDialog.
bool PluginWindow::HoldFrameWhileDialogOpen(const HostFrame& frame) {
  if (!DialogShowing()) return false;
  heldFrame_ = frame;
  return true;
}

void PluginWindow::Compose() {
  // A true result from ComposeFrame ends the run.
  if (ComposeFrame(CompositorContextOf(state_))) ExitVisualisation(*ExitItem);
}

Size PluginWindow::WindowSize() const {
  return state_.settings.DoubleSize ? Size{2 * kNormalWidth, 2 * kNormalHeight}
                                    : Size{kNormalWidth, kNormalHeight};
}

// Shows the window if needed, then places it by the dock or applies a size change. DrawFrame calls
// it before Compose, so a refresh requested here is already set when the frame is composed.
void PluginWindow::FollowHost() {
  RunFlags& flags = state_.flags;
  Settings& settings = state_.settings;
  if (flags.ExitRequested && flags.SkipTimerFrame) return;

  if (!window_->IsVisible()) {
    window_->Show();
    flags.SkipTimerFrame = true;
    flags.RefreshRequested = true;
  }

  Rect host;
  const bool hostKnown = state_.platform.WindowRect(state_.module.hwndParent, host);
  const Size size = WindowSize();
  if (hostKnown && settings.DockSide >= kDockLeft && settings.DockSide <= kDockBelow) {
    const Rect bounds = window_->Bounds();
    const Size hostSize{host.Width(), host.Height()};
    bool mustMove = false;
    // The window moves when the host changed size, when host position plus offset no longer gives
    // the window's own position, or when its own size changed.
    if (hostSize != LastHostSize || host.left + DockOffset.x != bounds.left ||
        host.top + DockOffset.y != bounds.top || flags.SizeChanged) {
      LastHostSize = hostSize;
      mustMove = true;
      // Side docks renew their offset only for a host 275 or 550 wide and otherwise keep the old
      // one. Docked right, a host growing from 275 to 550 moves the offset from 275 to 550. Only
      // the docked axis is renewed, so the alignment along the other axis stays as it was dropped.
      const bool standardWidth = hostSize.width == 275 || hostSize.width == 550;
      switch (settings.DockSide) {
        case kDockRight:
          if (standardWidth) DockOffset.x = hostSize.width;
          break;
        case kDockLeft:
          if (standardWidth) DockOffset.x = -size.width;
          break;
        case kDockBelow:
          DockOffset.y = hostSize.height;
          break;
        case kDockAbove:
          DockOffset.y = -size.height;
          break;
        case kDockFree:
          break;
      }
    }
    if (mustMove || flags.SizeChanged) {
      flags.RefreshRequested = true;
      window_->MoveTo(host.left + DockOffset.x, host.top + DockOffset.y, size.width, size.height);
    }
  } else if (flags.SizeChanged) {
    flags.RefreshRequested = true;
    flags.SizeChanged = false;
    window_->Resize(size.width, size.height);
  }

  // Kept up to date while undocked too, so a later dock compares against the host's present size.
  if (hostKnown) LastHostSize = Size{host.Width(), host.Height()};
  const Rect bounds = window_->Bounds();
  settings.PositionX = bounds.left;
  settings.PositionY = bounds.top;
}

// Adjusts the proposed position before it takes effect. Screen edges are tried first, then the
// host's edges, which can override them.
void PluginWindow::WMWindowPosChanging(WindowPos& pos) {
  Settings& settings = state_.settings;
  const Size screen = state_.platform.ScreenSize();
  const int32_t SW = screen.width, SH = screen.height;
  int32_t x = pos.x, y = pos.y;
  const int32_t cx = pos.cx, cy = pos.cy;

  // Screen edges; the bottom edge snaps to a line 28 pixels above the
  // screen's bottom, clear of a task bar.
  if (Between(-kSnap, x, kSnap)) x = 0;
  if (Between(-kSnap, y, kSnap)) y = 0;
  if (Between(SW - kSnap, x + cx, SW + kSnap)) x = SW - cx;
  if (Between(SH - 36, y + cy, SH - 20)) y = SH - 28 - cy;

  Rect host;
  if (state_.platform.WindowRect(state_.module.hwndParent, host)) {
    const int32_t L = host.left, T = host.top, R = host.right, B = host.bottom;
    // The window snaps during a drag, but a dock is recorded only for a position that arrives with
    // the button up.
    const bool buttonUp = !state_.platform.LeftButtonHeld();
    // Reads x and y by reference, so it must be called after the snap and the alignment have
    // settled them.
    auto record = [&](DockEdge side) {
      if (!buttonUp) return;
      settings.DockSide = side;
      DockOffset = Point{x - L, y - T};
      LastHostSize = Size{R - L, B - T};
    };
    // Along a shared edge the window also lines up with the host's corners, the left one being
    // tried before the right.
    auto alignX = [&] {
      if (Between(L - kSnap, x, L + kSnap)) {
        x = L;
      } else if (Between(R - kSnap, x + cx, R + kSnap)) {
        x = R - cx;
      }
    };
    auto alignY = [&] {
      if (Between(T - kSnap, y, T + kSnap)) {
        y = T;
      } else if (Between(B - kSnap, y + cy, B + kSnap)) {
        y = B - cy;
      }
    };

    // More than the snap distance must overlap, so a window that only touches the host at a corner
    // does not dock.
    const bool overlapsHorizontally = x + cx > L + kSnap && x < R - kSnap;
    if (Between(B - kSnap, y, B + kSnap) && overlapsHorizontally) {
      y = B;
      alignX();
      record(kDockBelow);
    } else if (Between(T - kSnap, y + cy, T + kSnap) && overlapsHorizontally) {
      y = T - cy;
      alignX();
      record(kDockAbove);
    }

    // Uses the y the step above may have changed. Docked below, y equals B and fails y < B -
    // kSnap; docked above, y + cy equals T and fails the other test. A window therefore docks to
    // one side only.
    const bool overlapsVertically = y + cy > T + kSnap && y < B - kSnap;
    if (overlapsVertically && Between(L - kSnap, x + cx, L + kSnap)) {
      x = L - cx;
      alignY();
      record(kDockLeft);
    } else if (overlapsVertically && Between(R - kSnap, x, R + kSnap)) {
      x = R;
      alignY();
      record(kDockRight);
    }
  }

  // Zero means no size was given. At another size than 275 by 116, such as the doubled one, the
  // picture is composed at once.
  if (window_ && window_->IsVisible() &&
      ((cx > 0 && cx != kNormalWidth) || (cy > 0 && cy != kNormalHeight))) {
    state_.flags.SkipTimerFrame = true;
    state_.flags.RefreshRequested = true;
    Compose();
  }

  pos.x = x;
  pos.y = y;
}

// Buttons are measured from the right edge, apart from the About button. At single size the close
// button's d of 2 to 12 means x 259 to 269. The About test must come before the drag test, because
// their ranges overlap at x 12 to 14.
uint8_t PluginWindow::StripHitTest(int32_t x, int32_t y) const {
  const int32_t W = kNormalWidth;
  if (!state_.settings.DoubleSize) {
    if (y >= 1 && y <= 3) return kStripDrag;
    if (y >= 4 && y <= 12) {
      if (x >= 4 && x <= 14) return AboutButton;
      if (11 < x && x < W - 76) return kStripDrag;
      const int32_t d = W - x - 4;
      if (d >= 2 && d <= 12) return CloseButton;
      if (d >= 14 && d <= 26) return OnTopButton;
      if (d >= 38 && d <= 48) return NextPresetButton;
      if (d >= 50 && d <= 60) return DivisorButton;
      if (d >= 62 && d <= 72) return PrevPresetButton;
    }
    return (0 < x && x < W && 0 < y && y < kNormalHeight) ? kStripElsewhere : kStripNowhere;
  }
  if (y >= 2 && y <= 6) return kStripDrag;
  if (y >= 8 && y <= 24) {
    if (x >= 8 && x <= 28) return AboutButton;
    if (22 < x && x < 2 * W - 152) return kStripDrag;
    const int32_t e = 2 * W - x - 8;
    if (e >= 4 && e <= 24) return CloseButton;
    if (e >= 28 && e <= 52) return OnTopButton;
    if (e >= 76 && e <= 96) return NextPresetButton;
    if (e >= 100 && e <= 120) return DivisorButton;
    if (e >= 124 && e <= 144) return PrevPresetButton;
  }
  return kStripElsewhere;
}

// A press on a button only arms it, and FormMouseUp does the work.
void PluginWindow::FormMouseDown(MouseButton button, Point p) {
  if (button != MouseButton::Left) return;
  RunFlags& flags = state_.flags;
  flags.StripHit = StripHitTest(p.x, p.y);
  switch (flags.StripHit) {
    case kStripDrag:
      // The dock is given up before the drag begins, so that one recorded by the drag is not
      // overwritten.
      state_.settings.DockSide = kDockFree;
      window_->BeginCaptionDrag();
      break;
    case AboutButton:
    case CloseButton:
    case PrevPresetButton:
    case DivisorButton:
    case NextPresetButton:
    case OnTopButton:
      flags.StripPressed = true;
      window_->ReleaseMouseCapture();
      break;
    default:
      break;
  }
}

// Keeps the strip requested while the pointer is in the top band. StripHit is rewritten on each
// move, also while a button is held.
void PluginWindow::FormMouseMove(Point p) {
  RunFlags& flags = state_.flags;
  flags.StripRequested = state_.settings.DoubleSize ? (2 < p.y && p.y < 28 && 4 < p.x && p.x < 546)
                                                    : (2 < p.y && p.y < 14 && 2 < p.x && p.x < 273);
  flags.StripHit = StripHitTest(p.x, p.y);
}

void PluginWindow::FormMouseUp(MouseButton button, Point p) {
  RunFlags& flags = state_.flags;
  Settings& settings = state_.settings;
  if (button == MouseButton::Left && flags.StripPressed) {
    const uint8_t atRelease = StripHitTest(p.x, p.y);
    switch (flags.StripHit) {
      case CloseButton:
        if (atRelease == CloseButton) {
          // Starts the exit animation rather than ending the run at once, as the Escape key does.
          flags.ExitRequested = true;
          flags.StripRequested = false;
        }
        break;
      case AboutButton:
        if (atRelease == AboutButton) {
          flags.StripRequested = false;
          OpenConfigDialog(*AboutItem);
        }
        break;
      case PrevPresetButton:
        if (atRelease == PrevPresetButton) {
          // Presets run from 0 to 9. Zero needs its own case, because -1 % 10 is -1 in C++ and
          // would become 255 in the byte.
          settings.PalettePreset =
              settings.PalettePreset == 0 ? 9 : static_cast<uint8_t>((settings.PalettePreset - 1) % 10);
          flags.PaletteRequested = true;
        }
        break;
      case DivisorButton:
        if (atRelease == DivisorButton) {
          // Steps 1, 2, 3, 4 and back to 1.
          settings.Divisor = settings.Divisor > 3 ? 1 : static_cast<uint8_t>(settings.Divisor + 1);
          flags.PaletteRequested = true;
        }
        break;
      case NextPresetButton:
        if (atRelease == NextPresetButton) {
          settings.PalettePreset = static_cast<uint8_t>((settings.PalettePreset + 1) % 10);
          flags.PaletteRequested = true;
        }
        break;
      case OnTopButton:
        ToggleAlwaysOnTop(*AlwaysOnTopItem);
        break;
      default:
        break;
    }
  }
  flags.StripPressed = false;
}

// Draws in the host's place when no frames arrive. DrawFrame clears HostIdle and each tick sets
// it, so a tick that finds it still set knows that no frame was drawn since the last one.
void PluginWindow::TimerTimer() {
  if (!window_->IsVisible()) return;
  RunFlags& flags = state_.flags;
  if (flags.StripRequested) {
    const Rect b = window_->Bounds();
    // The cursor is polled because a pointer that has left the window sends it no more moves.
    const Point c = state_.platform.CursorPos();
    const bool inside = b.left <= c.x && c.x <= b.right && b.top <= c.y && c.y <= b.bottom;
    if (!inside) flags.StripRequested = false;
  }
  if (flags.HostIdle) {
    window_->SetTimer(true, 100);
    if (flags.SkipTimerFrame) {
      flags.SkipTimerFrame = false;
    } else {
      DrawFrame(state_, *this);
    }
    // DrawFrame has just cleared the flag. Without this line the timer would draw only on every
    // second tick.
    flags.HostIdle = true;
  } else {
    flags.HostIdle = true;
    window_->SetTimer(true, 100);
  }
}

void PluginWindow::FormPaint() { RepaintDisplay(state_, *this); }

void PluginWindow::FormResize() {
  state_.flags.RefreshRequested = true;
  Compose();
  if (window_ && window_->IsVisible()) DrawFrame(state_, *this);
}

void PluginWindow::HostFrameArrived(const HostFrame& frame) {
  // Tested before the input is replaced, so the state keeps its last drawn input while the dialog
  // is open.
  if (HoldFrameWhileDialogOpen(frame)) return;
  state_.input = frame;
  DrawFrame(state_, *this);
}

void PluginWindow::OpenConfigDialog(MenuItem&) {
  if (!ConfigurationDialog || ConfigurationDialog->IsShowing()) return;
  // A top-most window steps down into the normal band while the dialog is
  // shown, so that the dialog is not hidden behind it.
  const bool onTop = state_.settings.OnTop;
  if (onTop) window_->SetTopMost(false);
  // Returns only when the dialog has closed. Frames that arrive meanwhile go to heldFrame_.
  ConfigurationDialog->ShowModal();
  if (onTop) window_->SetTopMost(true);
  // Emptied as it is taken, so an old frame cannot be drawn again after a later dialog.
  std::optional<HostFrame> held = std::exchange(heldFrame_, std::nullopt);
  if (held && !state_.flags.Closing) {
    state_.input = *held;
    DrawFrame(state_, *this);
  }
}

}  // namespace selv
