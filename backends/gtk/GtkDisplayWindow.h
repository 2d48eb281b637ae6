// The display window as a borderless GTK window: the picture painted with
// cairo from its 32-bit expansion, the pointer and the keys turned into the
// core's events, the popup menu built from the core's menu model.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

#include "platform/PixelExpand.h"
#include "platform/Platform.h"

namespace selv::gtk {

class GtkPlatform;

class GtkDisplayWindow final : public DisplayWindow {
 public:
  GtkDisplayWindow(GtkPlatform& platform, WindowEvents& events);
  ~GtkDisplayWindow() override;
  GtkDisplayWindow(const GtkDisplayWindow&) = delete;
  GtkDisplayWindow& operator=(const GtkDisplayWindow&) = delete;

  void SetToolWindowStyle() override;
  void Place(int32_t x, int32_t y, int32_t width, int32_t height, bool topMost) override;
  void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void Resize(int32_t width, int32_t height) override;
  void SetTopMost(bool topMost) override;
  void Show() override;
  bool IsVisible() const override;
  Rect Bounds() const override { return bounds_; }
  Size ClientSize() const override { return Size{bounds_.Width(), bounds_.Height()}; }
  void SetTimer(bool enabled, uint32_t intervalMs) override;
  void Present(const Picture8& picture, bool stretch) override;
  MenuItem* TrackPopupMenu(MenuItem& root, Point screen) override;
  void BeginCaptionDrag() override;
  void ReleaseMouseCapture() override;

  GtkWidget* Widget() const { return window_; }
  // The core's handlers, for scripted input.
  WindowEvents& Events() const { return events_; }
  // Puts the real pointer at a screen point.
  void WarpPointer(Point screen);
  // The next popup menu closes as soon as it is shown, with nothing chosen
  // (a scripted right click, as the test host dismisses its menu).
  void DismissNextMenu() { dismissNextMenu_ = true; }
  // Closes the open popup menu as Esc does; nothing when none is open.
  void CloseMenu();
  // Paints the last presented picture now and waits until the display has
  // it, so that it can be read back from the screen.
  void PaintNow();
  // The window's pixels as the display shows them (null when they cannot be read).
  GdkPixbuf* ReadBack() const;

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnTimer(gpointer self);

  // A move or resize as the core asks for it: the core sees the proposed
  // place first (its docking rules may change it).
  void Apply(int32_t x, int32_t y, int32_t width, int32_t height, bool move, bool size);
  bool PrepareSurface(int32_t width, int32_t height);
  // The window's icon from the picture it shows.
  void SetIconFromPicture();

  GtkPlatform& platform_;
  WindowEvents& events_;
  GtkWidget* window_ = nullptr;
  Rect bounds_;
  guint timer_ = 0;
  cairo_surface_t* surface_ = nullptr;  // the picture at the window's size
  Size surfaceSize_;
  ExpansionMemory expansion_;  // what surface_ holds
  bool stretch_ = false;
  bool dismissNextMenu_ = false;
  GtkWidget* openMenu_ = nullptr;
  uint64_t paints_ = 0;
  uint64_t presents_ = 0;
  bool iconFromPicture_ = false;  // no icon installed in the icon theme
  // The last button press, for the desktop's move loop.
  guint32 lastPressTime_ = 0;
  Point lastPressRoot_;
};

}  // namespace selv::gtk
