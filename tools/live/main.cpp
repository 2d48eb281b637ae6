// selvarinth-live: the plug-in's window on the Linux desktop.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/live/Live.h"
#include "tools/live/LiveOptions.h"
#include "tools/render/RenderOptions.h"

namespace {

// Why there is no display, as far as the environment tells: the display that
// was named, a Wayland session without an X server for X programs, or none.
std::string NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x != nullptr && *x != '\0')
    return std::string("cannot open the display ") + x + " (is its X server running, and open to this user?)";
  if (wayland != nullptr && *wayland != '\0')
    return std::string("cannot open the display: the Wayland session (") + wayland +
           ") has no X server for X programs (XWayland), and DISPLAY is not set";
  return "cannot open the display (is DISPLAY set?)";
}

// The error that ends the run, under its heading, in a message dialog
// until it is closed.
void ShowFatal(const std::string& heading, const std::string& error) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "%s", heading.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", error.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Selvarinth");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = selv::live::ParseLiveOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "selvarinth-live: %s\n%s", error.c_str(), selv::live::LiveUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(selv::live::LiveUsage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(selv::render::VersionNotice("selvarinth-live").c_str(), stdout);
    return 0;
  }
  // The desktop's names for the program: its window's class (the desktop
  // entry's) and the name it shows.
  g_set_prgname("selvarinth-live");
  g_set_application_name("Selvarinth");
  // The window paints with cairo on X11 and never needs OpenGL, but GDK loads
  // the system's GL driver at start-up to choose its visuals; on a software
  // driver that is 50 MB of memory. A user's own GDK_GL setting is kept.
  g_setenv("GDK_GL", "disable", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "selvarinth-live: %s\n", NoDisplay().c_str());
    return 1;
  }
  std::string heading;
  if (selv::live::RunLive(*options, error, heading) != 0) {
    std::fprintf(stderr, "selvarinth-live: %s\n", error.c_str());
    // Started from the desktop's menu nobody reads stderr: a run for a user
    // (not one of a set length or a script's) also says it on the screen.
    if (selv::live::UserRun(*options)) ShowFatal(heading, error);
    return 1;
  }
  return 0;
}
