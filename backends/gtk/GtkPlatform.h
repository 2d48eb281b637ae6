// The live platform: the plug-in's window on the Linux desktop, with GTK 3.
//
// The window, the screen, the pointer, the clock, the timers, the menu and
// the message boxes are the desktop's; the settings files, the skin files,
// the fonts and the text pictures are the headless platform's own services
// (this class is one), so both tools read and write them alike.
//
// Everything runs on the thread that runs the GLib main loop.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"

namespace selv::gtk {

class GtkDisplayWindow;
class LiveDialog;

class GtkPlatform final : public headless::HeadlessPlatform {
 public:
  // GTK must be initialised (gtk_init_check) before.
  GtkPlatform();

  // Called when the plug-in ends the application (its Exit command) or the
  // user closes the window through the desktop.
  void SetQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }
  // Message boxes are shown as desktop dialogs unless told not to (runs
  // without a user; they are printed to the message sink either way).
  void SetShowDialogs(bool show) { showDialogs_ = show; }
  // Each popup menu's items, read back from the real menu as it opens, on
  // stderr (for tests that drive the menu with real input).
  void SetPrintMenus(bool print) { printMenus_ = print; }
  bool PrintMenus() const { return printMenus_; }

  // Scripted runs: called inside the configuration dialog's modal loop once
  // it shows, to act on its real widgets; a dialog it leaves open is closed
  // by its close box and counted.
  using LiveDialogDriver = std::function<void(LiveDialog& dialog)>;
  void SetLiveDialogDriver(LiveDialogDriver driver) { gtkDriver_ = std::move(driver); }
  int LiveDialogsLeftOpen() const { return dialogsLeftOpenLive_; }
  // The run is ending: closes what runs a modal loop, innermost first (a
  // message box as its close box does, a popup menu as Esc does, the
  // configuration dialog as its close box does); nothing when none is open.
  void CloseModalLoops();

  // The display window, while it exists.
  GtkDisplayWindow* LiveWindow() const { return window_; }

  // True while a menu or a message box runs its own loop. The host's frames
  // wait meanwhile, as a host's frame loop waits for the window's modal
  // loops on the system the plug-in comes from.
  bool InModalLoop() const { return modalLoops_ > 0; }
  // Told when the first of the modal loops begins (true) and when the last
  // ends (false), so the host can go on ticking while its frames wait.
  void SetModalLoopHandler(std::function<void(bool)> handler) { modalHandler_ = std::move(handler); }
  // The configuration dialog is open and no script plays it.
  bool DialogLeftToTheUser() const { return dialog_ != nullptr && !gtkDriver_; }

  // Platform
  Size ScreenSize() override;
  std::vector<Rect> Monitors() override;
  Point CursorPos() override;
  bool LeftButtonHeld() override;
  uint32_t TickCount() override;
  std::unique_ptr<DisplayWindow> CreateDisplayWindow(WindowEvents& events) override;
  // The configuration dialog as a GTK window over the display window.
  std::unique_ptr<DialogWindow> CreateDialogWindow(ConfigDialog& dialog) override;
  // Hands the target to the desktop's handler for it; when there is none,
  // a message says so.
  void ShellOpen(std::string_view target) override;
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  void TerminateApplication() override;

 private:
  friend class GtkDisplayWindow;
  friend class LiveDialog;
  void WindowGone(GtkDisplayWindow* window);
  void CloseRequested();
  // Around a modal loop.
  void EnterModalLoop() {
    if (modalLoops_++ == 0 && modalHandler_) modalHandler_(true);
  }
  void LeaveModalLoop() {
    if (--modalLoops_ == 0 && modalHandler_) modalHandler_(false);
  }

  std::function<void()> quit_;
  std::function<void(bool)> modalHandler_;
  bool showDialogs_ = true;
  bool printMenus_ = false;
  GtkDisplayWindow* window_ = nullptr;
  int modalLoops_ = 0;
  LiveDialog* dialog_ = nullptr;
  GtkWidget* messageBox_ = nullptr;
  LiveDialogDriver gtkDriver_;
  int dialogsLeftOpenLive_ = 0;
  // Expires with the platform, for answers that come after it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace selv::gtk
