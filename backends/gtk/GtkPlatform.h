// The live platform: the plug-in's window on the Linux desktop, with GTK 3.
//
// Implemented: the display window (a borderless GTK window, GLib timers, a
// GTK menu), the configuration dialog (GTK widgets from the dialog's model),
// message boxes (GTK message dialogs, and the message sink), shell requests
// (the desktop's default handler), the screen, the monitors, the pointer
// and the clock (GDK's and GLib's), the end of the application (the quit
// handler). The files, INI settings, folders, pictures, fonts and text are
// this machine's services (posix::LocalServices), the same as the
// renderer's, so both tools read and write them alike.
// Left out: there is no host program, so the host's window is a stand-in
// whose caption is the playing player's title, keys passed on to the host
// go nowhere, and the library is never unloaded under the window.
//
// Everything runs on the thread that runs the GLib main loop.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/posix/LocalServices.h"
#include "platform/Platform.h"

namespace selv::gtk {

class GtkDisplayWindow;
class LiveDialog;

class GtkPlatform final : public Platform {
 public:
  // GTK must be initialised (gtk_init_check) before.
  GtkPlatform();

  // The files, folders and fonts of this machine.
  posix::LocalServices& Files() { return services_; }

  // The host's main window as the plug-in sees it: the live program has
  // none, so this handle stands for one, at this rectangle, with this
  // caption (the player's title as a player's caption).
  struct HostWindowStandIn {
    NativeHandle handle = nullptr;
    Rect rect;
    std::string caption;
  };
  HostWindowStandIn& HostWindow() { return host_; }

  // Called with each message box as it is shown (caption, text).
  using MessageSink = std::function<void(std::string_view caption, std::string_view text)>;
  void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }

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
  std::string ModuleFileName(NativeHandle) override { return services_.ModuleFileName(); }
  int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                         std::string_view file) override {
    return services_.ReadProfileInt(section, key, defaultValue, file);
  }
  std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string_view file, size_t bufferSize) override {
    return services_.ReadProfileString(section, key, defaultValue, file, bufferSize);
  }
  void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file) override {
    services_.WriteProfileString(section, key, value, file);
  }
  void WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                           std::string_view file) override {
    services_.WriteProfileStrings(section, entries, file);
  }
  bool WindowRect(NativeHandle window, Rect& rect) override;
  size_t WindowText(NativeHandle window, char* buffer, size_t capacity) override;
  int32_t RandomInt(int32_t range) override { return services_.RandomInt(range); }
  std::vector<FolderEntry> ListFolder(std::string_view pattern) override {
    return services_.ListFolder(pattern);
  }
  bool FolderWritable(std::string_view folder) override { return services_.FolderWritable(folder); }
  std::string HostSettingsFolder(NativeHandle) override { return services_.HostSettingsFolder(); }
  std::string UserDataFolder() override { return services_.UserDataFolder(); }
  bool FileExists(std::string_view path) override { return services_.FileExists(path); }
  bool MakeFoldersFor(std::string_view file) override { return services_.MakeFoldersFor(file); }
  bool ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) override {
    return services_.ReadFileBytes(path, maxBytes, bytes);
  }
  std::unique_ptr<Picture8> CreatePicture(int32_t width, int32_t height) override {
    return services_.CreatePicture(width, height);
  }
  std::unique_ptr<TextPicture> CreateTextPicture() override { return services_.CreateTextPicture(); }
  std::vector<std::string> ScreenFontNames() override { return services_.ScreenFontNames(); }
  // No host to pass a key on to.
  void PostKeyDown(NativeHandle, uint16_t) override {}
  // The program is the library: it is never unloaded under its window.
  void KeepLibraryLoaded() override {}
  bool OnWindowThread() override { return true; }
  // There is one thread: the frame goes to the window at once.
  void ForwardHostFrame(const HostFrame& frame) override;
  bool InvokeOnWindowThread(void (*fn)(void*), void* context) override {
    fn(context);
    return true;
  }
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

  posix::LocalServices services_;
  HostWindowStandIn host_;
  MessageSink messageSink_;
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
