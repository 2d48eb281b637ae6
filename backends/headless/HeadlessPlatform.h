// The platform without a display, for tests and the offline renderer.
//
// Implemented: files, INI settings, folders, pictures, fonts and text
// through this machine's services (posix::LocalServices); the display
// window, the popup menu, the timer, message boxes, shell requests, posted
// keys and the end of the application as a record that tests read; the
// host's windows, the screen, the monitors, the pointer and the clock as a
// model the caller sets (the timer ticks as the caller runs the clock);
// the configuration dialog run by a driver function as its modal loop. Host
// frames from "other threads" are drawn at once: everything runs on the
// caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/posix/LocalServices.h"
#include "platform/Platform.h"

namespace selv::headless {

// What the display window has been asked to do, for tests to read.
struct WindowModel {
  bool exists = false;
  bool visible = false;
  bool toolWindow = false;
  bool topMost = false;
  Rect bounds;
  bool timerEnabled = false;
  uint32_t timerInterval = 0;
  // The clock's reading when the timer's next tick is due: one interval
  // after it was set, as the system's timers are.
  uint32_t timerDue = 0;
  int placeCalls = 0;
  int moveCalls = 0;
  int captionDrags = 0;
  // Popup menus opened, where, and the component name to choose in the next
  // one (empty: the menu is dismissed).
  int popups = 0;
  Point lastPopupAt;
  std::string popupChoice;
  int presents = 0;
  bool lastStretch = false;
  // The last presented frame: pixels and colour table of the picture.
  std::vector<uint8_t> presentedPixels;
  int32_t presentedWidth = 0;
  int32_t presentedHeight = 0;
  PaletteEntry presentedColours[256] = {};
};

struct HostWindowModel {
  Rect rect;
  std::string caption;
  bool exists = true;
};

class HeadlessPlatform : public Platform {
 public:
  using Services = posix::LocalServices;
  static constexpr const char* kLibraryFolder = Services::kLibraryFolder;
  static constexpr const char* kLibraryFile = Services::kLibraryFile;
  static constexpr const char* kHostFolder = Services::kHostFolder;
  static constexpr const char* kUserDataFolder = Services::kUserDataFolder;

  // The files, folders and fonts of this machine (see LocalServices); the
  // setters below are its own, for the tests that set them.
  Services& Files() { return services_; }
  void SetPluginDir(std::filesystem::path dir) { services_.SetPluginDir(std::move(dir)); }
  void SetProfileDir(std::filesystem::path dir) { services_.SetProfileDir(std::move(dir)); }
  const std::filesystem::path& PluginDir() const { return services_.PluginDir(); }
  const std::filesystem::path& ProfileDir() const { return services_.ProfileDir(); }
  void SetModuleFileName(std::string name) { services_.SetModuleFileName(std::move(name)); }
  void SetHostSettingsDir(std::filesystem::path dir) { services_.SetHostSettingsDir(std::move(dir)); }
  void SetUserDataDir(std::filesystem::path dir) { services_.SetUserDataDir(std::move(dir)); }
  void SetPluginDirReadOnly(bool readOnly) { services_.SetPluginDirReadOnly(readOnly); }
  void AddAttributes(const std::filesystem::path& entry, uint32_t bits) {
    services_.AddAttributes(entry, bits);
  }
  std::filesystem::path MapPath(std::string_view windowsPath) const { return services_.MapPath(windowsPath); }
  const std::vector<std::filesystem::path>& FailedProfileWrites() const {
    return services_.FailedProfileWrites();
  }
  void SetTextPictureFactory(std::function<std::unique_ptr<TextPicture>()> factory) {
    services_.SetTextPictureFactory(std::move(factory));
  }
  void SetScreenFontNames(std::vector<std::string> names) { services_.SetScreenFontNames(std::move(names)); }

  // Host windows by handle.
  HostWindowModel& HostWindow(NativeHandle handle) { return hosts_[handle]; }

  WindowModel& Window() { return window_; }
  WindowEvents* Events() { return events_; }

  void SetScreenSize(Size size) { screen_ = size; }
  // Monitors other than the one primary screen of ScreenSize (empty: that one).
  void SetMonitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }
  void SetCursorPos(Point p) { cursor_ = p; }
  void SetLeftButtonHeld(bool held) { leftHeld_ = held; }
  void AdvanceClock(uint32_t ms) { tick_ += ms; }
  // Advances the clock by ms as a running program's would pass: first the
  // pointer's move that a window appearing, moving or growing under it
  // brings, then each tick of the display window's timer due meanwhile at
  // its time (the clock reads the time it was due while the tick runs).
  void RunClock(uint32_t ms);
  void SetTick(uint32_t ms) { tick_ = ms; }

  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };
  const std::vector<Message>& Messages() const { return messages_; }
  // Called with each message box as it is shown (the user sees it there).
  void SetMessageSink(std::function<void(const Message&)> sink) { messageSink_ = std::move(sink); }

  // The configuration dialog. Without a display its modal loop is the
  // driver: it acts on the dialog as a user would and returns; a dialog
  // that the driver leaves open (or that opens without a driver) closes
  // when the driver returns and is counted as left open.
  using DialogDriver = std::function<void(ConfigDialog& dialog)>;
  void SetDialogDriver(DialogDriver driver) { dialogDriver_ = std::move(driver); }
  int DialogsShown() const { return dialogsShown_; }
  int DialogsLeftOpen() const { return dialogsLeftOpen_; }
  // Targets handed to the shell, in order.
  const std::vector<std::string>& ShellRequests() const { return shellRequests_; }
  int TerminateCount() const { return terminateCount_; }
  // Key-downs posted to other windows, in order.
  const std::vector<std::pair<NativeHandle, uint16_t>>& PostedKeys() const { return postedKeys_; }
  bool LibraryKept() const { return libraryKept_; }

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
  Size ScreenSize() override { return screen_; }
  std::vector<Rect> Monitors() override { return monitors_.empty() ? Platform::Monitors() : monitors_; }
  Point CursorPos() override { return cursor_; }
  bool LeftButtonHeld() override { return leftHeld_; }
  uint32_t TickCount() override { return tick_; }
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
  void PostKeyDown(NativeHandle window, uint16_t virtualKey) override;
  std::unique_ptr<DisplayWindow> CreateDisplayWindow(WindowEvents& events) override;
  std::unique_ptr<DialogWindow> CreateDialogWindow(ConfigDialog& dialog) override;
  std::vector<std::string> ScreenFontNames() override { return services_.ScreenFontNames(); }
  void ShellOpen(std::string_view target) override { shellRequests_.emplace_back(target); }
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  void TerminateApplication() override { ++terminateCount_; }
  void KeepLibraryLoaded() override { libraryKept_ = true; }
  bool OnWindowThread() override { return true; }
  void ForwardHostFrame(const HostFrame& frame) override;
  bool InvokeOnWindowThread(void (*fn)(void*), void* context) override;

 private:
  friend class HeadlessWindow;
  friend class HeadlessDialog;
  Services services_;
  std::map<NativeHandle, HostWindowModel> hosts_;
  WindowModel window_;
  WindowEvents* events_ = nullptr;
  Size screen_{1024, 768};
  std::vector<Rect> monitors_;
  Point cursor_{-1000, -1000};
  // The window appeared, moved or grew under the pointer since the clock
  // last ran.
  bool pointerMoveDue_ = false;
  bool leftHeld_ = false;
  uint32_t tick_ = 0;
  std::vector<Message> messages_;
  std::function<void(const Message&)> messageSink_;
  int terminateCount_ = 0;
  bool libraryKept_ = false;
  std::vector<std::pair<NativeHandle, uint16_t>> postedKeys_;
  DialogDriver dialogDriver_;
  int dialogsShown_ = 0;
  int dialogsLeftOpen_ = 0;
  std::vector<std::string> shellRequests_;
};

}  // namespace selv::headless
