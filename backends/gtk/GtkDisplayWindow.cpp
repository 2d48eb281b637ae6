#include "backends/gtk/GtkDisplayWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/gtk/GdkKeys.h"
#include "backends/gtk/GtkPlatform.h"
#include "platform/KeyCodes.h"
#include "platform/PixelExpand.h"
#include "window/Menu.h"

namespace selv::gtk {

namespace {

// The icon the installed program brings to the desktop's icon theme.
constexpr const char* kIconName = "selvarinth-live";
// The frame whose picture becomes the window's icon when none is installed:
// about a second in, when the bars stand.
constexpr uint64_t kIconFrame = 30;
constexpr int kIconSize = 64;

Point EventPoint(double x, double y) {
  return Point{static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
}

// A menu caption for the desktop: '_' would mark a mnemonic, so none is used.
GtkWidget* MenuEntry(const MenuItem& item, GSList*& radioGroup) {
  std::string text = item.Caption;
  if (!item.ShortCutText.empty()) text += "\t" + item.ShortCutText;
  GtkWidget* entry = nullptr;
  switch (item.Kind) {
    case MenuKind::Separator:
      return gtk_separator_menu_item_new();
    case MenuKind::Radio:
      entry = gtk_radio_menu_item_new_with_label(radioGroup, text.c_str());
      radioGroup = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(entry));
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), item.Checked());
      break;
    case MenuKind::Check:
      entry = gtk_check_menu_item_new_with_label(text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), item.Checked());
      break;
    default:
      entry = gtk_menu_item_new_with_label(text.c_str());
      break;
  }
  gtk_widget_set_sensitive(entry, item.Enabled);
  return entry;
}

// What the menu's signals report back: the item chosen, and the loop that
// waits while the menu is open.
struct MenuRun {
  MenuItem* chosen = nullptr;
  GMainLoop* loop = nullptr;
  bool building = true;  // setting the check marks emits "toggled"/"activate" too
  GtkWidget* menu = nullptr;
  guint dismiss = 0;  // the pending call that closes a scripted menu
};

struct EntryChoice {
  MenuRun* run;
  MenuItem* item;
};

void OnEntryActivate(GtkMenuItem*, gpointer data) {
  auto* choice = static_cast<EntryChoice*>(data);
  if (!choice->run->building) choice->run->chosen = choice->item;
}

// The desktop's menu for a model subtree; the choices live as long as the menu.
GtkWidget* BuildMenu(const MenuItem& parent, MenuRun& run,
                     std::vector<std::unique_ptr<EntryChoice>>& choices) {
  GtkWidget* menu = gtk_menu_new();
  GSList* radioGroup = nullptr;
  for (size_t i = 0; i < parent.Count(); ++i) {
    MenuItem& item = parent.Item(i);
    // Radio items of one parent form one group, as the model keeps them.
    GtkWidget* entry = MenuEntry(item, radioGroup);
    if (item.Kind == MenuKind::Submenu) {
      GtkWidget* submenu = BuildMenu(item, run, choices);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), submenu);
      // An empty submenu cannot open; it shows greyed.
      if (item.Count() == 0) gtk_widget_set_sensitive(entry, FALSE);
    } else if (item.Kind != MenuKind::Separator) {
      choices.push_back(std::make_unique<EntryChoice>(EntryChoice{&run, &item}));
      g_signal_connect(entry, "activate", G_CALLBACK(OnEntryActivate), choices.back().get());
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  return menu;
}

// "menu: " and the labels of the menu's entries as the desktop shows them
// ("-" for a separator), one line.
void PrintMenu(GtkWidget* menu) {
  std::string line = "menu:";
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c != nullptr; c = c->next) {
    const char* label =
        GTK_IS_SEPARATOR_MENU_ITEM(c->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(c->data));
    line += std::string(c == children ? " " : " | ") + (label != nullptr ? label : "");
  }
  g_list_free(children);
  std::fprintf(stderr, "%s\n", line.c_str());
}

void OnMenuDone(GtkMenuShell*, gpointer data) {
  // A chosen item's "activate" follows in the same dispatch, before the
  // waiting loop sees that it is to end.
  g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
}

}  // namespace

GtkDisplayWindow::GtkDisplayWindow(GtkPlatform& platform, WindowEvents& events)
    : platform_(platform), events_(events) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), "Selvarinth");
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_widget_set_app_paintable(window_, TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window_), 275, 116);
  // The picture has two sizes, and the core picks one: the size hints say
  // so to the window manager, which then offers no resize.
  gtk_widget_set_size_request(window_, 275, 116);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  // The installed icon, else (run from the build) a frame of the picture.
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  iconFromPicture_ = theme == nullptr || !gtk_icon_theme_has_icon(theme, kIconName);
  if (!iconFromPicture_) gtk_window_set_icon_name(GTK_WINDOW(window_), kIconName);
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  bounds_ = Rect{0, 0, 275, 116};
}

GtkDisplayWindow::~GtkDisplayWindow() {
  if (timer_ != 0) g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  platform_.WindowGone(this);
}

void GtkDisplayWindow::SetToolWindowStyle() {
  // In a player the window is one of the player's tools; on the desktop it
  // is the program itself, so it stays in the task bar and the window
  // switcher, where a user finds it again.
}

void GtkDisplayWindow::Apply(int32_t x, int32_t y, int32_t width, int32_t height, bool move, bool size) {
  WindowPos pos{move ? x : bounds_.left, move ? y : bounds_.top, size ? width : bounds_.Width(),
                size ? height : bounds_.Height()};
  events_.WMWindowPosChanging(pos);
  const Size before{bounds_.Width(), bounds_.Height()};
  bounds_ = Rect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  if (move) gtk_window_move(GTK_WINDOW(window_), pos.x, pos.y);
  if (size && pos.cx > 0 && pos.cy > 0) {
    gtk_widget_set_size_request(window_, pos.cx, pos.cy);
    gtk_window_resize(GTK_WINDOW(window_), pos.cx, pos.cy);
  }
  if (Size{pos.cx, pos.cy} != before) events_.FormResize();
}

void GtkDisplayWindow::Place(int32_t x, int32_t y, int32_t width, int32_t height, bool topMost) {
  Apply(x, y, width, height, true, true);
  SetTopMost(topMost);
}

void GtkDisplayWindow::MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) {
  Apply(x, y, width, height, true, true);
}

void GtkDisplayWindow::Resize(int32_t width, int32_t height) { Apply(0, 0, width, height, false, true); }

void GtkDisplayWindow::SetTopMost(bool topMost) { gtk_window_set_keep_above(GTK_WINDOW(window_), topMost); }

void GtkDisplayWindow::Show() {
  if (gtk_widget_get_visible(window_)) return;
  gtk_widget_show(window_);
  // The window manager may place a new window where it likes.
  gtk_window_move(GTK_WINDOW(window_), bounds_.left, bounds_.top);
}

bool GtkDisplayWindow::IsVisible() const { return gtk_widget_get_visible(window_); }

gboolean GtkDisplayWindow::OnTimer(gpointer self) {
  static_cast<GtkDisplayWindow*>(self)->events_.TimerTimer();
  return G_SOURCE_CONTINUE;
}

void GtkDisplayWindow::SetTimer(bool enabled, uint32_t intervalMs) {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = enabled ? g_timeout_add(intervalMs, &GtkDisplayWindow::OnTimer, this) : 0;
}

bool GtkDisplayWindow::PrepareSurface(int32_t width, int32_t height) {
  if (surface_ != nullptr && surfaceSize_ == Size{width, height}) return true;
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    surfaceSize_ = Size{};
    return false;
  }
  surfaceSize_ = Size{width, height};
  expansion_.Forget();
  return true;
}

void GtkDisplayWindow::Present(const Picture8& picture, bool stretch) {
  const Size source{picture.Width(), picture.Height()};
  if (source.width <= 0 || source.height <= 0) return;
  // At double size the pixels are doubled while they are expanded; any
  // other size the window passes through is scaled when it is painted.
  const Size client = ClientSize();
  const int32_t scale = stretch && client == Size{2 * source.width, 2 * source.height} ? 2 : 1;
  if (!PrepareSurface(source.width * scale, source.height * scale)) return;
  uint32_t colours[256];
  ScreenColours(picture.ColourTable(), colours);
  cairo_surface_flush(surface_);
  const Rect changed = expansion_.Expand(
      picture, colours, scale, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_)),
      static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / sizeof(uint32_t));
  cairo_surface_mark_dirty(surface_);
  ++presents_;
  if (iconFromPicture_ && (presents_ == 1 || presents_ == kIconFrame)) SetIconFromPicture();
  const bool scaled = stretch_ != stretch || client != surfaceSize_;
  stretch_ = stretch;
  // The window shows the pixels that stand; the desktop asks for the rest
  // when it uncovers the window.
  if (scaled) {
    gtk_widget_queue_draw(window_);
  } else if (changed.Width() > 0 && changed.Height() > 0) {
    gtk_widget_queue_draw_area(window_, changed.left, changed.top, changed.Width(), changed.Height());
  }
}

void GtkDisplayWindow::SetIconFromPicture() {
  GdkPixbuf* frame = gdk_pixbuf_get_from_surface(surface_, 0, 0, surfaceSize_.width, surfaceSize_.height);
  if (frame == nullptr) return;
  // The picture is wider than high: its middle square, fitted to the icon.
  const int side = std::min(surfaceSize_.width, surfaceSize_.height);
  GdkPixbuf* square = gdk_pixbuf_new_subpixbuf(frame, (surfaceSize_.width - side) / 2, 0, side, side);
  GdkPixbuf* icon = gdk_pixbuf_scale_simple(square, kIconSize, kIconSize, GDK_INTERP_BILINEAR);
  if (icon != nullptr) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  g_object_unref(square);
  g_object_unref(frame);
}

gboolean GtkDisplayWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GtkDisplayWindow*>(data);
  ++self->paints_;
  if (self->surface_ == nullptr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    return TRUE;
  }
  const Size client = self->ClientSize();
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (self->stretch_ && client != self->surfaceSize_ && self->surfaceSize_.width > 0 &&
      self->surfaceSize_.height > 0) {
    cairo_scale(cr, static_cast<double>(client.width) / self->surfaceSize_.width,
                static_cast<double>(client.height) / self->surfaceSize_.height);
  }
  cairo_set_source_surface(cr, self->surface_, 0, 0);
  // Whole pixels, never blended.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  return TRUE;
}

void GtkDisplayWindow::PaintNow() {
  if (!gtk_widget_get_realized(window_) || !gtk_widget_get_visible(window_)) return;
  const uint64_t before = paints_;
  gtk_widget_queue_draw(window_);
  // The paint comes with the window's next frame; the display then has it.
  const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (paints_ == before && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  gdk_display_sync(gtk_widget_get_display(window_));
}

GdkPixbuf* GtkDisplayWindow::ReadBack() const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window_);
  if (gdkWindow == nullptr) return nullptr;
  return gdk_pixbuf_get_from_window(gdkWindow, 0, 0, bounds_.Width(), bounds_.Height());
}

gboolean GtkDisplayWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkDisplayWindow*>(data);
  // A double click comes as a second press first; the extra events are not the system's.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  self->lastPressTime_ = event->time;
  self->lastPressRoot_ = EventPoint(event->x_root, event->y_root);
  const Point at = EventPoint(event->x, event->y);
  if (event->button == 1) self->events_.FormMouseDown(MouseButton::Left, at);
  if (event->button == 2) self->events_.FormMouseDown(MouseButton::Middle, at);
  if (event->button == 3) self->events_.FormMouseDown(MouseButton::Right, at);
  return TRUE;
}

gboolean GtkDisplayWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkDisplayWindow*>(data);
  const Point at = EventPoint(event->x, event->y);
  if (event->button == 1) self->events_.FormMouseUp(MouseButton::Left, at);
  if (event->button == 2) self->events_.FormMouseUp(MouseButton::Middle, at);
  if (event->button == 3) {
    self->events_.FormMouseUp(MouseButton::Right, at);
    // The right button's release asks for the context menu, at the pointer.
    self->events_.ContextMenu(EventPoint(event->x_root, event->y_root));
  }
  return TRUE;
}

gboolean GtkDisplayWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  static_cast<GtkDisplayWindow*>(data)->events_.FormMouseMove(EventPoint(event->x, event->y));
  return TRUE;
}

gboolean GtkDisplayWindow::OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  // The pointer came onto the window, also when the window appeared, moved
  // or grew under a pointer at rest: as a move of the pointer, as the system
  // the plug-in comes from tells its windows. Crossings that a grab's start
  // or end makes are not the pointer's.
  if (event->mode == GDK_CROSSING_NORMAL)
    static_cast<GtkDisplayWindow*>(data)->events_.FormMouseMove(EventPoint(event->x, event->y));
  return FALSE;
}

gboolean GtkDisplayWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkDisplayWindow*>(data);
  const uint16_t key = VirtualKeyOf(event->keyval);
  if (event->keyval == GDK_KEY_Menu) {
    // The context-menu key: the menu at the window's top-left corner.
    self->events_.ContextMenu(Point{self->bounds_.left, self->bounds_.top});
    return TRUE;
  }
  const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  if (ctrl && (event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q)) {
    // The desktop's quit key ends the run as Esc does.
    self->events_.FormKeyDown(key::kEscape, false);
    return TRUE;
  }
  if (key != 0) self->events_.FormKeyDown(key, ctrl);
  return TRUE;
}

gboolean GtkDisplayWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkDisplayWindow*>(data);
  // Where the desktop put the window (after a move loop, say).
  const Size size{self->bounds_.Width(), self->bounds_.Height()};
  // A resize from outside (a tool, a manager that ignores the size hints)
  // is undone: the picture has the size the core chose.
  if (gtk_widget_get_visible(self->window_) && size.width > 0 && size.height > 0 &&
      (event->width != size.width || event->height != size.height)) {
    gtk_window_resize(GTK_WINDOW(self->window_), size.width, size.height);
    gdk_window_resize(gtk_widget_get_window(self->window_), size.width, size.height);
  }
  if (event->send_event || gtk_widget_get_visible(self->window_)) {
    gint x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(self->window_), &x, &y);
    self->bounds_ = Rect{x, y, x + size.width, y + size.height};
  }
  return FALSE;
}

gboolean GtkDisplayWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkDisplayWindow*>(data)->platform_.CloseRequested();
  return TRUE;  // the run ends and frees the window
}

MenuItem* GtkDisplayWindow::TrackPopupMenu(MenuItem& root, Point) {
  MenuRun run;
  std::vector<std::unique_ptr<EntryChoice>> choices;
  GtkWidget* menu = BuildMenu(root, run, choices);
  g_object_ref_sink(menu);
  run.building = false;
  run.loop = g_main_loop_new(nullptr, FALSE);
  gtk_menu_attach_to_widget(GTK_MENU(menu), window_, nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(OnMenuDone), &run);
  gtk_widget_show_all(menu);
  if (platform_.PrintMenus()) PrintMenu(menu);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  run.menu = menu;
  if (dismissNextMenu_) {
    dismissNextMenu_ = false;
    run.dismiss = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* r = static_cast<MenuRun*>(data);
          r->dismiss = 0;
          gtk_menu_shell_cancel(GTK_MENU_SHELL(r->menu));
          return G_SOURCE_REMOVE;
        },
        &run);
  }
  openMenu_ = menu;
  platform_.EnterModalLoop();
  if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
  platform_.LeaveModalLoop();
  openMenu_ = nullptr;
  // A menu that never showed is not waited for, nor closed later.
  if (run.dismiss != 0) g_source_remove(run.dismiss);
  g_main_loop_unref(run.loop);
  gtk_menu_detach(GTK_MENU(menu));
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return run.chosen;
}

void GtkDisplayWindow::CloseMenu() {
  if (openMenu_ != nullptr) gtk_menu_shell_cancel(GTK_MENU_SHELL(openMenu_));
}

void GtkDisplayWindow::WarpPointer(Point screen) {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
  if (pointer != nullptr)
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), screen.x, screen.y);
  gdk_display_sync(display);
}

void GtkDisplayWindow::BeginCaptionDrag() {
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, lastPressRoot_.x, lastPressRoot_.y, lastPressTime_);
}

void GtkDisplayWindow::ReleaseMouseCapture() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (seat != nullptr) gdk_seat_ungrab(seat);
}

}  // namespace selv::gtk
