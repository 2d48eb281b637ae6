// The platform without a display: INI files on disk, a recorded window model,
// a clock the caller advances. Tests and the offline renderer use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/IniFile.h"
#include "platform/Platform.h"
#include "platform/RandomSource.h"

namespace selv::headless {

// An 8-bit picture in memory.
class MemoryPicture final : public Picture8 {
 public:
  MemoryPicture(int32_t width, int32_t height);
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  uint8_t* Row(int32_t y) override {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  const uint8_t* Row(int32_t y) const override {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  void SetColourTable(const PaletteEntry (&colours)[256]) override;
  const PaletteEntry* ColourTable() const override { return colours_; }
  void DrawTextOpaque(int32_t x, int32_t y, std::string_view text) override;
  Rect TextBox(int32_t x, int32_t y, std::string_view text) override;

 private:
  // The text's cells inside the picture: columns x0..x1 - 1, rows y0..y1 - 1.
  struct Cells {
    int32_t x0, x1, y0, y1;
  };
  Cells BoxOf(int32_t x, int32_t y, size_t length) const;

  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
  PaletteEntry colours_[256] = {};

  // Text is drawn in the colour-table entries nearest to black and white,
  // looked up on the first text after a change of the table.
  bool textColoursKnown_ = false;
  uint8_t ink_ = 0;
  uint8_t paper_ = 0;
  // The last short text drawn (the frame-rate stamp): its place, its
  // characters and its pixels, which the text's cells cover whole. The same
  // text again copies them.
  static constexpr size_t kKeptTextChars = 16;
  static constexpr size_t kKeptTextPixels = kKeptTextChars * 6 * 9;
  bool keptValid_ = false;
  int32_t keptX_ = 0;
  int32_t keptY_ = 0;
  size_t keptLength_ = 0;
  char keptText_[kKeptTextChars] = {};
  uint8_t keptPixels_[kKeptTextPixels] = {};
};

// What the display window has been asked to do, for tests to read.
struct WindowModel {
  bool exists = false;
  bool visible = false;
  bool toolWindow = false;
  bool topMost = false;
  Rect bounds;
  bool timerEnabled = false;
  uint32_t timerInterval = 0;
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
  // The library's file as the core sees it; its folder maps to pluginDir.
  static constexpr const char* kLibraryFolder = "C:\\Plugins\\";
  static constexpr const char* kLibraryFile = "C:\\Plugins\\vis_kavex3.dll";

  HeadlessPlatform();

  // Folders that stand for the library's folder and for the system's default
  // folder of bare INI names.
  void SetPluginDir(std::filesystem::path dir) { pluginDir_ = std::move(dir); }
  void SetProfileDir(std::filesystem::path dir) { profileDir_ = std::move(dir); }
  const std::filesystem::path& PluginDir() const { return pluginDir_; }
  const std::filesystem::path& ProfileDir() const { return profileDir_; }
  // The file name reported for every module handle.
  void SetModuleFileName(std::string name) { moduleFileName_ = std::move(name); }

  // The host's settings folder and the user's data folder as the core sees
  // them, when they are set.
  static constexpr const char* kHostFolder = "C:\\Host\\";
  static constexpr const char* kUserDataFolder = "C:\\Users\\Player\\AppData\\";
  // Folders that stand for them (empty: the host names no settings folder,
  // the user has no data folder).
  void SetHostSettingsDir(std::filesystem::path dir) { hostDir_ = std::move(dir); }
  void SetUserDataDir(std::filesystem::path dir) { userDataDir_ = std::move(dir); }
  // Reports the library's folder as one that cannot be written (as a
  // read-only share), whatever the disk says.
  void SetPluginDirReadOnly(bool readOnly) { pluginDirReadOnly_ = readOnly; }
  // Attribute bits (read-only 0x01, archive 0x20, ...) that a folder listing
  // reports for this entry besides its directory bit, as the system keeps
  // bits that this machine's files do not have.
  void AddAttributes(const std::filesystem::path& entry, uint32_t bits) { extraAttributes_[entry] |= bits; }

  // A Windows path of the core as a path on this machine: the library's
  // folder maps to pluginDir, the host's and the user's folders to theirs, a
  // bare name to profileDir.
  std::filesystem::path MapPath(std::string_view windowsPath) const;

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
  void SetTick(uint32_t ms) { tick_ = ms; }
  // Text pictures from this factory instead of the font service (for tests).
  void SetTextPictureFactory(std::function<std::unique_ptr<TextPicture>()> factory) {
    textPictureFactory_ = std::move(factory);
  }

  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };
  const std::vector<Message>& Messages() const { return messages_; }
  // Called with each message box as it is shown (the user sees it there).
  void SetMessageSink(std::function<void(const Message&)> sink) { messageSink_ = std::move(sink); }
  // INI files that a write could not change (each once, in order): the
  // settings meant for them were not saved.
  const std::vector<std::filesystem::path>& FailedProfileWrites() const { return failedWrites_; }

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
  // The installed fonts as the dialog lists them (for tests; by default
  // fontconfig's family names, taken on the first request).
  void SetScreenFontNames(std::vector<std::string> names) {
    screenFonts_ = std::move(names);
    screenFontsTaken_ = true;
  }
  int TerminateCount() const { return terminateCount_; }
  // Key-downs posted to other windows, in order.
  const std::vector<std::pair<NativeHandle, uint16_t>>& PostedKeys() const { return postedKeys_; }

  // Platform
  std::string ModuleFileName(NativeHandle module) override;
  int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                         std::string_view file) override;
  std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string_view file, size_t bufferSize) override;
  void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file) override;
  void WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                           std::string_view file) override;
  bool WindowRect(NativeHandle window, Rect& rect) override;
  size_t WindowText(NativeHandle window, char* buffer, size_t capacity) override;
  Size ScreenSize() override { return screen_; }
  std::vector<Rect> Monitors() override { return monitors_.empty() ? Platform::Monitors() : monitors_; }
  Point CursorPos() override { return cursor_; }
  bool LeftButtonHeld() override { return leftHeld_; }
  uint32_t TickCount() override { return tick_; }
  int32_t RandomInt(int32_t range) override;
  std::vector<FolderEntry> ListFolder(std::string_view pattern) override;
  bool FolderWritable(std::string_view folder) override;
  std::string HostSettingsFolder(NativeHandle) override {
    return hostDir_.empty() ? std::string() : kHostFolder;
  }
  std::string UserDataFolder() override { return userDataDir_.empty() ? std::string() : kUserDataFolder; }
  bool FileExists(std::string_view path) override;
  bool MakeFoldersFor(std::string_view file) override;
  bool ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) override;
  std::unique_ptr<Picture8> CreatePicture(int32_t width, int32_t height) override;
  std::unique_ptr<TextPicture> CreateTextPicture() override;
  void PostKeyDown(NativeHandle window, uint16_t virtualKey) override;
  std::unique_ptr<DisplayWindow> CreateDisplayWindow(WindowEvents& events) override;
  std::unique_ptr<DialogWindow> CreateDialogWindow(ConfigDialog& dialog) override;
  std::vector<std::string> ScreenFontNames() override;
  void ShellOpen(std::string_view target) override { shellRequests_.emplace_back(target); }
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  void TerminateApplication() override { ++terminateCount_; }
  void KeepLibraryLoaded() override { libraryKept_ = true; }
  bool LibraryKept() const { return libraryKept_; }
  bool OnWindowThread() override { return true; }
  void ForwardHostFrame(const HostFrame& frame) override;
  bool InvokeOnWindowThread(void (*fn)(void*), void* context) override;

 private:
  // The settings file's keys, parsed again only when its bytes changed
  // since (a font list reads a thousand keys of one file).
  const IniText& SettingsText(const std::filesystem::path& path);

  struct ReadFile {
    std::string bytes;
    IniText text;
  };
  std::map<std::filesystem::path, ReadFile> readFiles_;
  friend class HeadlessWindow;
  friend class HeadlessDialog;
  std::filesystem::path pluginDir_;
  std::filesystem::path profileDir_;
  std::filesystem::path hostDir_;
  std::filesystem::path userDataDir_;
  bool pluginDirReadOnly_ = false;
  std::map<std::filesystem::path, uint32_t> extraAttributes_;
  std::string moduleFileName_ = kLibraryFile;
  std::map<NativeHandle, HostWindowModel> hosts_;
  WindowModel window_;
  WindowEvents* events_ = nullptr;
  Size screen_{1024, 768};
  std::vector<Rect> monitors_;
  Point cursor_{-1000, -1000};
  bool leftHeld_ = false;
  uint32_t tick_ = 0;
  RandomSource random_;
  std::vector<Message> messages_;
  std::function<void(const Message&)> messageSink_;
  std::vector<std::filesystem::path> failedWrites_;
  int terminateCount_ = 0;
  bool libraryKept_ = false;
  std::vector<std::pair<NativeHandle, uint16_t>> postedKeys_;
  std::function<std::unique_ptr<TextPicture>()> textPictureFactory_;
  DialogDriver dialogDriver_;
  int dialogsShown_ = 0;
  int dialogsLeftOpen_ = 0;
  std::vector<std::string> shellRequests_;
  std::vector<std::string> screenFonts_;
  bool screenFontsTaken_ = false;
};

}  // namespace selv::headless
