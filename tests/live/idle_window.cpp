// idle_window: a borderless GTK window of the live window's size that only
// paints black when asked, as the idle figure beside the live window's cost.
//
//   idle_window WIDTH HEIGHT
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Without OpenGL, as selvarinth-live runs, so the two figures differ only
  // by what the live window does.
  g_setenv("GDK_GL", "disable", FALSE);
  if (argc != 3 || !gtk_init_check(nullptr, nullptr)) {
    g_printerr("usage: idle_window WIDTH HEIGHT (on a display)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_set_size_request(window, std::atoi(argv[1]), std::atoi(argv[2]));
  g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                     cairo_set_source_rgb(cr, 0, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
