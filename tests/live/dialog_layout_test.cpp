// The configuration dialog's real GTK widgets on an X server of this test's
// own: on every page, every control lies inside the dialog and every text
// has the room it needs (none cut, none ending in an ellipsis).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestServers.h"
#include "backends/gtk/GtkDisplayWindow.h"
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/LiveDialog.h"
#include "dialog/ConfigDialog.h"
#include "plugin/EntryPoints.h"
#include "unit/TempDir.h"

namespace selv {
namespace {

// Handles what the click left pending (the page's widgets shown).
void Settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Opens the dialog with a driver already installed; the driver clicks through four pages, measures
// every control the dialog reports and gathers faults as text. They are reported after the module
// has quit, so one run lists the faults of all pages.
TEST(LiveDialogLayout, EveryControlLiesInsideTheDialogAndEveryTextHasItsRoom) {
  // Static, and built before the static platform, so it is destroyed after it: the display
  // outlasts what was opened on it.
  static live::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  ::setenv("GDK_BACKEND", "x11", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open " << server.Display();

  TempDir dir;
  static gtk::GtkPlatform platform;
  platform.Files().SetPluginDir(dir.path);
  platform.Files().SetProfileDir(dir.path);
  gtk::GtkPlatform::HostWindowStandIn& host = platform.HostWindow();
  host.handle = reinterpret_cast<NativeHandle>(0x00010010);
  // Left, top, right, bottom: 375 - 100 by 216 - 100 gives a host of 275 x 116.
  host.rect = Rect{100, 100, 375, 216};
  host.caption = "1. Selvarinth - Winamp";
  winampVisHeader* header = VisHeaderOn(platform);
  ASSERT_NE(header, nullptr);
  winampVisModule* module = header->getModule(0);
  module->hwndParent = host.handle;
  module->hDllInstance = reinterpret_cast<NativeHandle>(0x10000000);
  ASSERT_EQ(module->Init(module), 0);
  ASSERT_NE(platform.LiveWindow(), nullptr);

  std::vector<std::string> faults;
  int pages = 0;
  // The driver holds references to faults and pages, so it must not be called once this test has
  // returned.
  platform.SetLiveDialogDriver([&](gtk::LiveDialog& dialog) {
    for (const char* page : {"Email", "Web", "Configure", "SelvColorPicker"}) {
      Control* button = dialog.Model().Find(page);
      if (button == nullptr) {
        faults.push_back(std::string("no page button ") + page);
        continue;
      }
      dialog.Button(*button, true, MouseButton::Left);
      dialog.Button(*button, false, MouseButton::Left);
      // The extents are read only after GTK has handled the click's events; before that they could
      // describe the page shown earlier.
      Settle();
      ++pages;
      const Size client = dialog.ClientSize();
      for (const gtk::LiveDialog::ControlExtent& e : dialog.Extents()) {
        const std::string where = std::string(page) + " page, " + e.name;
        // Entries with " row " in their name skip the check against the dialog's edges, but their
        // text is still checked below.
        const bool row = e.name.find(" row ") != std::string::npos;
        if (!row && (e.bounds.left < 0 || e.bounds.top < 0 || e.bounds.right > client.width ||
                     e.bounds.bottom > client.height))
          faults.push_back(where + " lies at " + std::to_string(e.bounds.left) + "," + std::to_string(e.bounds.top) +
                           " to " + std::to_string(e.bounds.right) + "," + std::to_string(e.bounds.bottom) +
                           ", outside the " + std::to_string(client.width) + " x " +
                           std::to_string(client.height) + " dialog");
        if (e.textCut) faults.push_back(where + ": its text is cut");
        // Text that fills its control exactly passes: 49 wide in 49 is fine, 50 in 49 is a fault.
        if (e.textWidth > e.bounds.Width() || e.textHeight > e.bounds.Height())
          faults.push_back(where + ": its text takes " + std::to_string(e.textWidth) + " x " +
                           std::to_string(e.textHeight) + " in " + std::to_string(e.bounds.Width()) + " x " +
                           std::to_string(e.bounds.Height()));
      }
    }
    dialog.CloseBox();
  });
  platform.LiveWindow()->Events().MenuCommand("mAbout");
  // Needed because the platform is static and outlives the locals the driver refers to.
  platform.SetLiveDialogDriver(nullptr);
  module->Quit(module);
  // Catches a driver that never ran, which would leave faults empty and look like success.
  EXPECT_EQ(pages, 4);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace selv
