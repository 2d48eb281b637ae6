// The platform on real Windows (or Wine), the DLL's.
//
// Implemented, each with the system's own service: private-profile reads,
// and writes made in a checked copy that replaces the file (ProfileWrite);
// files and folders; the host's window, read as UTF-16 where it has a
// Unicode caption; the screen, monitors, pointer and clock; DIB-section
// pictures (DibPicture) and GDI text (GdiText); a real tool window with its
// timer and popup menu (Win32Window); the dialog as real controls at the
// screen's resolution (Win32Dialog, glow buttons through GdiGlowCanvas); the
// shell; message boxes; keys posted to the host; host frames from other
// threads posted to the window's thread; keeping the library loaded.
// Scripted input is answered only in a test host's process (below).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/RandomSource.h"

namespace selv::win32 {

// The library's own module handle, recorded when the system loads it.
void SetLibraryInstance(HINSTANCE instance);
HINSTANCE LibraryInstance();

// The environment variable a test host sets in its own process, before it
// loads the plug-in, to have the plug-in's windows answer scripted input
// ("click menu item", the dialog's "find" and "dump"). Without it they
// answer no other program: a dump writes files, and any process on the
// desktop can send a window a message.
constexpr const char* kAutomationVariable = "SELVARINTH_TEST_AUTOMATION";

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  // True when the host set kAutomationVariable to "1" for its process.
  bool AutomationAllowed() const { return automationAllowed_; }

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
  Size ScreenSize() override;
  Point CursorPos() override;
  bool LeftButtonHeld() override;
  uint32_t TickCount() override;
  int32_t RandomInt(int32_t range) override;
  std::vector<FolderEntry> ListFolder(std::string_view pattern) override;
  std::vector<Rect> Monitors() override;
  bool FolderWritable(std::string_view folder) override;
  std::string HostSettingsFolder(NativeHandle host) override;
  std::string UserDataFolder() override;
  bool FileExists(std::string_view path) override;
  bool MakeFoldersFor(std::string_view file) override;
  bool ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) override;
  std::unique_ptr<Picture8> CreatePicture(int32_t width, int32_t height) override;
  std::unique_ptr<TextPicture> CreateTextPicture() override;
  void PostKeyDown(NativeHandle window, uint16_t virtualKey) override;
  std::unique_ptr<DisplayWindow> CreateDisplayWindow(WindowEvents& events) override;
  std::unique_ptr<DialogWindow> CreateDialogWindow(ConfigDialog& dialog) override;
  std::vector<std::string> ScreenFontNames() override;
  void ShellOpen(std::string_view target) override;
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  void TerminateApplication() override;
  // Off the window's thread, also asks that thread to hide and destroy the window.
  void KeepLibraryLoaded() override;
  bool OnWindowThread() override;
  void ForwardHostFrame(const HostFrame& frame) override;
  bool InvokeOnWindowThread(void (*fn)(void*), void* context) override;

  // Called by the display window as it comes and goes.
  void AttachWindow(HWND window, DWORD thread);
  void DetachWindow(HWND window);
  // The frame waiting for the window's thread, if any.
  bool TakeForwardedFrame(HostFrame& frame);
  // On the window's thread, for the invocation message with this serial number: runs the call
  // unless its caller has stopped waiting for it.
  void RunInvocation(WPARAM serial);
  // The display window, which owns the dialog; null when there is none.
  HWND DisplayHandle() const { return window_.load(); }
  // The dialog while it is shown (it owns the shell's windows), else null.
  void SetDialogHandle(HWND dialog) { dialog_ = dialog; }
  HWND DialogHandle() const { return dialog_; }

 private:
  bool automationAllowed_ = false;
  std::atomic<HWND> window_{nullptr};
  std::atomic<DWORD> windowThread_{0};
  CRITICAL_SECTION mailboxLock_;
  HostFrame mailbox_;
  bool mailboxFull_ = false;
  // The call handed to the window's thread. A message the caller gave up on may still arrive
  // later (or be under way as the wait ends), so the call lives here, not on the caller's stack,
  // and whichever side comes first claims it: the window's thread to run it, or the caller to
  // cancel it. One caller at a time.
  enum class InvocationState { kNone, kWaiting, kRunning, kDone, kCancelled };
  CRITICAL_SECTION invokeCallerLock_;
  CRITICAL_SECTION invokeLock_;
  HANDLE invokeDone_ = nullptr;
  void (*invokeFn_)(void*) = nullptr;
  void* invokeContext_ = nullptr;
  WPARAM invokeSerial_ = 0;
  InvocationState invokeState_ = InvocationState::kNone;
  RandomSource random_;
  HWND dialog_ = nullptr;
  std::vector<std::string> screenFonts_;
  // A file of the same name in the user's folder, for the settings of a file that cannot be
  // rewritten; empty when there is none.
  std::string FallbackFor(const std::string& file);
  // The file the reads of a settings file go to: its fallback while the file cannot be
  // rewritten and the fallback is there.
  std::string FileToRead(std::string_view file);
  // Settings files whose writes failed or went elsewhere, each told once.
  std::vector<std::string> toldFiles_;
  bool screenFontsTaken_ = false;
};

// Private window messages of the display window.
constexpr UINT kMessageHostFrame = WM_APP + 1;
constexpr UINT kMessageInvoke = WM_APP + 2;
// The run ended while the window's thread did not answer: the window goes, on its own thread.
constexpr UINT kMessageRelease = WM_APP + 3;

}  // namespace selv::win32
