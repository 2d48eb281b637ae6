// Command line of vishost. Portable: no OS header, so it is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vishost {

struct HostRect {
  int x = 100;
  int y = 100;
  int width = 275;
  int height = 116;
};

struct CaptureRequest {
  int64_t frame = 0;  // counted from 1: the capture follows the frame-th Render
  std::string path;
};

struct Options {
  std::string pluginPath;
  int module = 0;
  std::string caption = "Winamp";
  // --unicode-caption: the caption in UTF-8, and the host window a Unicode
  // window that holds it as UTF-16.
  bool unicodeCaption = false;
  HostRect hostRect;
  std::string spectrumPath;  // empty: silence
  bool loop = false;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::optional<int64_t> idleAfter;
  bool renderThread = false;
  bool config = false;
  bool autoCloseDialogs = false;
  std::string eventsPath;  // empty: no scripted input
  // Milliseconds the dialog player waits before each `dlg` line.
  int dialogPauseMs = 0;
  // `dlg dump PATH` also captures the dialog's window into PATH + ".bmp" and its owner's client
  // area into PATH + ".owner.bmp".
  bool dialogCapture = false;
  std::vector<CaptureRequest> captures;
  // Before the Render with this number (from 1) the plug-in's window is painted black from
  // outside and the system is asked to repaint it, as when a window that covered it goes away.
  std::optional<int64_t> repaintFrame;
  bool destroyHostFirst = false;
  // Render calls made after Quit, before the quit message is handled.
  std::optional<int64_t> renderAfterQuit;
  int cycles = 1;
  // Quit is called from a second thread while the thread that called Init is blocked (it does
  // not pump); that thread then calls FreeLibrary and pumps what reaches the plug-in's window.
  bool quitFromThreadWhileBlocked = false;
  // With it: that second thread also calls FreeLibrary, before the blocked thread wakes.
  bool freeLibraryOnQuitThread = false;
  // A `memory` log line after Init, after the frames and after FreeLibrary of each cycle, and
  // every memoryEvery frames.
  bool logMemory = false;
  std::optional<int64_t> memoryEvery;
  // How the host window answers the plug-in's question for the host's settings folder
  // (WM_USER with lParam 335): kZero as a host that does not know it, kText with iniDirectory,
  // or a pointer a plug-in must not trust.
  enum class IniAnswer { kZero, kText, kBadPointer, kUnterminated };
  IniAnswer iniAnswer = IniAnswer::kZero;
  std::string iniDirectory;
  std::string logPath;
  bool strict = false;
  // Leave the plug-in's scripted-input answers off, as a player does.
  bool noAutomation = false;
  bool help = false;
};

// Parses the arguments after the program name. Returns an empty string on success, or the one
// message that says what is wrong.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

std::string UsageText();

}  // namespace vishost
