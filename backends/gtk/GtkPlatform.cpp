/*
 * Answers the core's questions about screens, pointer and time from GDK, and creates the display
 * and dialog windows. The caller owns those windows; the platform keeps a plain pointer to the
 * display window, through which host frames, message boxes and the closing of menus reach it, and
 * which WindowGone clears. Opening a target runs asynchronously, and its failure comes back later
 * as a message. Message boxes run a nested main loop, so other calls can arrive while one is open.
 */
#include "backends/gtk/GtkPlatform.h"

#include <gtk/gtk.h>

#include <string>

#include "backends/gtk/GtkDisplayWindow.h"
#include "backends/gtk/LiveDialog.h"
#include "dialog/ConfigDialog.h"
#include "platform/Utf8.h"

namespace selv::gtk {

namespace {

GdkDisplay* Display() { return gdk_display_get_default(); }

Rect RectOf(const GdkRectangle& r) { return Rect{r.x, r.y, r.x + r.width, r.y + r.height}; }

GdkDevice* Pointer() {
  GdkDisplay* display = Display();
  GdkSeat* seat = display == nullptr ? nullptr : gdk_display_get_default_seat(display);
  return seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
}

}  // namespace

GtkPlatform::GtkPlatform() = default;

bool GtkPlatform::WindowRect(NativeHandle window, Rect& rect) {
  // The one window known here is the host's, as last recorded in host_. For another handle rect is
  // left untouched.
  if (window == nullptr || window != host_.handle) return false;
  rect = host_.rect;
  return true;
}

size_t GtkPlatform::WindowText(NativeHandle window, char* buffer, size_t capacity) {
  const bool known = window != nullptr && window == host_.handle;
  // An unknown window is treated as one with an empty caption, so the buffer still goes through
  // the same copy.
  return CopyUtf8Cut(known ? std::string_view(host_.caption) : std::string_view(), buffer, capacity);
}

void GtkPlatform::ForwardHostFrame(const HostFrame& frame) {
  // A frame that arrives while there is no display window is dropped.
  if (window_ != nullptr) window_->Events().HostFrameArrived(frame);
}

Size GtkPlatform::ScreenSize() {
  const std::vector<Rect> monitors = Monitors();
  // front() needs a non-empty list, which Monitors() ensures; the first entry is the primary
  // monitor when there is one.
  return Size{monitors.front().Width(), monitors.front().Height()};
}

std::vector<Rect> GtkPlatform::Monitors() {
  std::vector<Rect> monitors;
  GdkDisplay* display = Display();
  if (display != nullptr) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    // GDK may name no primary monitor; the first one then takes its place at the head of the list.
    if (primary == nullptr && count > 0) primary = gdk_display_get_monitor(display, 0);
    GdkRectangle r{};
    if (primary != nullptr) {
      gdk_monitor_get_geometry(primary, &r);
      monitors.push_back(RectOf(r));
    }
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      // The primary is already in the list. With monitors A and B, and B primary, the result is B,
      // A.
      if (monitor == primary) continue;
      gdk_monitor_get_geometry(monitor, &r);
      monitors.push_back(RectOf(r));
    }
  }
  // Without a display the core still has a screen to place its window on.
  if (monitors.empty()) monitors.push_back(Rect{0, 0, 1024, 768});
  return monitors;
}

Point GtkPlatform::CursorPos() {
  GdkDevice* pointer = Pointer();
  gint x = 0, y = 0;
  // Without a pointer device the position stays (0, 0).
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
  return Point{x, y};
}

bool GtkPlatform::LeftButtonHeld() {
  GdkDevice* pointer = Pointer();
  GdkDisplay* display = Display();
  if (pointer == nullptr || display == nullptr) return false;
  GdkModifierType mask{};
  gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr,
                       &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

// Microseconds become milliseconds, cut to 32 bits: the count wraps to 0 about every 49.7 days, so
// compare ticks by unsigned difference.
uint32_t GtkPlatform::TickCount() { return static_cast<uint32_t>(g_get_monotonic_time() / 1000); }

std::unique_ptr<DisplayWindow> GtkPlatform::CreateDisplayWindow(WindowEvents& events) {
  auto window = std::make_unique<GtkDisplayWindow>(*this, events);
  // Not owned: the window's destructor calls WindowGone, which must happen while this platform
  // still exists.
  window_ = window.get();
  return window;
}

std::unique_ptr<DialogWindow> GtkPlatform::CreateDialogWindow(ConfigDialog& dialog) {
  return std::make_unique<LiveDialog>(*this, dialog);
}

void GtkPlatform::CloseModalLoops() {
  // The response ends gtk_dialog_run in ShowMessage, which then destroys the box itself.
  if (messageBox_ != nullptr) gtk_dialog_response(GTK_DIALOG(messageBox_), GTK_RESPONSE_DELETE_EVENT);
  if (window_ != nullptr) window_->CloseMenu();
  if (dialog_ != nullptr) dialog_->CloseNow();
}

void GtkPlatform::WindowGone(GtkDisplayWindow* window) {
  // The comparison keeps a late-dying older window from clearing the pointer to a newer one.
  if (window_ == window) window_ = nullptr;
}

namespace {

// A request on its way to the desktop's handler; the platform may be gone by
// the time the answer comes.
struct ShellRequest {
  std::weak_ptr<int> alive;
  GtkPlatform* platform;
  std::string target;
};

void ShellAnswered(GObject*, GAsyncResult* result, gpointer data) {
  // Takes the request over from ShellOpen, so each return below frees it.
  std::unique_ptr<ShellRequest> request(static_cast<ShellRequest*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) return;
  const std::string reason = error != nullptr ? error->message : "no reason given";
  if (error != nullptr) g_error_free(error);
  // Must come before request->platform is used, as that pointer does not keep the platform alive.
  if (request->alive.expired()) return;
  request->platform->ShowMessage(
      "No program on this desktop opens \"" + request->target + "\" (" + reason + ").", "About Selvarinth",
      MessageIcon::Information);
}

}  // namespace

void GtkPlatform::ShellOpen(std::string_view target) {
  // The target is one address handed to the desktop, never a command line;
  // a path without a scheme is a folder or file of this machine.
  const std::string text(target);
  std::string uri = text;
  // "mailto:someone" has a scheme and passes unchanged; "/tmp/a b" has none and becomes a file URI
  // with the space escaped. A relative path cannot be converted and is handed on as it stands.
  if (char* scheme = g_uri_parse_scheme(text.c_str()); scheme != nullptr) {
    g_free(scheme);
  } else if (char* file = g_filename_to_uri(text.c_str(), nullptr, nullptr); file != nullptr) {
    uri = file;
    g_free(file);
  }
  // Asked without waiting: a handler that is slow to start never holds the
  // dialog up, and one that is missing is said in a message.
  auto* request = new ShellRequest{alive_, this, text};
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, &ShellAnswered, request);
}

void GtkPlatform::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  // The sink hears of the message even when dialogs are switched off.
  if (messageSink_) messageSink_(caption, text);
  if (!showDialogs_) return;
  // A string_view need not end in a null, which GTK's C strings need. The "%s" below keeps percent
  // signs in the text from being read as a format.
  const std::string body(text);
  GtkWidget* dialog = gtk_message_dialog_new(
      window_ == nullptr ? nullptr : GTK_WINDOW(window_->Widget()), GTK_DIALOG_MODAL,
      icon == MessageIcon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", body.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
  // Another message can open during gtk_dialog_run; restoring the outer box afterwards lets
  // CloseModalLoops reach it again.
  GtkWidget* outer = messageBox_;
  messageBox_ = dialog;
  EnterModalLoop();
  gtk_dialog_run(GTK_DIALOG(dialog));
  LeaveModalLoop();
  messageBox_ = outer;
  gtk_widget_destroy(dialog);
}

void GtkPlatform::TerminateApplication() {
  if (quit_) quit_();
}

void GtkPlatform::CloseRequested() {
  if (quit_) quit_();
}

}  // namespace selv::gtk
