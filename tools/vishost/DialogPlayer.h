// Plays the `dlg` lines of one opening into the plug-in's real dialog with real window messages,
// from a thread of its own: the line that opens the dialog holds the pumping thread inside the
// plug-in's modal loop until the dialog closes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "EventLog.h"
#include "Script.h"

namespace vishost {

// The automation message of a plug-in's dialog: WM_COPYDATA with this dwData (the bytes "SDLG")
// and a text command, "hello" (1 from a dialog that knows the message), "find NAME" (the
// control's window, 0 for none) or "dump PATH" (1 when written).
constexpr ULONG_PTR kDialogCopyDataId = 0x474C4453;

struct DialogPlayerOptions {
  int pauseMs = 0;  // before each line
  // The dialog closer closes dialogs that no script plays: events without `dlg` lines are not
  // watched for a dialog they leave open.
  bool autoClose = false;
  // A dump also captures the whole dialog window into PATH + ".bmp", and the client area of the
  // window that owns it into PATH + ".owner.bmp".
  bool capture = false;
};

// True while a dialog player runs: the dialog closer leaves dialogs alone meanwhile.
bool DialogPlayerRunning();

class DialogPlayer {
 public:
  // opener: the line whose event opens the dialog; lines: the `dlg` lines after it. Without
  // lines the player only watches: a dialog the event opens must not stay open.
  DialogPlayer(const InputEvent& opener, std::vector<InputEvent> lines, const DialogPlayerOptions& options,
               EventLog& log);
  ~DialogPlayer();
  DialogPlayer(const DialogPlayer&) = delete;
  DialogPlayer& operator=(const DialogPlayer&) = delete;

  // Starts the thread, which waits for the dialog to appear.
  bool Start();
  // The opening event has been applied: a dialog that has not appeared by now never will.
  void OpenerDone();
  // Waits for the thread to end, handling the messages sent to this thread meanwhile. Returns an
  // empty string, or the one message that names the script line that went wrong.
  std::string Finish();

 private:
  static DWORD WINAPI ThreadMain(void* self);
  void Run();
  HWND WaitForDialog();
  // Plays one line; returns what went wrong, or "".
  std::string Play(const InputEvent& line, std::string& logged);
  // The name the dialog knows one of its windows by, from a dump of its controls (written to a
  // temporary file and removed): each name it lists is looked up until one gives the window.
  // Empty when none does.
  std::string NameOf(HWND window);
  std::string At(const InputEvent& line) const;

  InputEvent opener_;
  std::vector<InputEvent> lines_;
  DialogPlayerOptions options_;
  EventLog& log_;
  HANDLE thread_ = nullptr;
  HANDLE openerDone_ = nullptr;
  HWND dialog_ = nullptr;
  DWORD dialogThread_ = 0;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  std::string error_;
};

}  // namespace vishost
