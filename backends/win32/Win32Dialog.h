// The configuration dialog as a real dialog window ("#32770") with real
// controls made from the dialog's model. The model holds every control's
// state: the user's input on the real controls goes to the model's input
// operations, and after every such event the real controls are brought in
// line with the model again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/win32/GdiFonts.h"
#include "dialog/DialogDump.h"
#include "platform/Platform.h"

namespace selv {
class Control;
}

namespace selv::win32 {

class Win32Platform;

// The tag of the dialog's automation message: WM_COPYDATA with this dwData
// ("SDLG") and a text command ("hello", "find NAME", "dump PATH").
constexpr ULONG_PTR kDialogCommandTag = 0x474C4453;

class Win32Dialog final : public DialogWindow {
 public:
  Win32Dialog(Win32Platform& platform, ConfigDialog& dialog);
  ~Win32Dialog() override;
  Win32Dialog(const Win32Dialog&) = delete;
  Win32Dialog& operator=(const Win32Dialog&) = delete;

  // Creates the dialog and its controls, runs the modal loop on this thread
  // and destroys them again when the model's result is set.
  void ShowModal() override;

 private:
  struct Real;
  class Event;

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  bool RegisterPanelClass();
  bool Create();
  void CreateControls();
  void CreateControl(Control& control, int id);
  void PlaceCentred();
  void RunModalLoop(bool& quit, WPARAM& quitCode);
  // The form sees key presses first; true when the key is used up.
  bool PreviewKey(const MSG& msg);
  void Destroy();

  INT_PTR HandleDialog(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleControl(Real& real, UINT message, WPARAM wParam, LPARAM lParam);
  // Notifications and drawing requests of the controls, whether they come
  // to the dialog or to a panel. False when the message is not one of them.
  bool ControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Command(WORD id, WORD code, HWND from);
  // thumb: the position that a thumb notification carries.
  void Scroll(WORD code, WORD thumb, HWND from);
  bool ColourFor(HWND control, HDC dc, LRESULT& brush);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void FocusArrived(Real& real);
  void FocusLeft(HWND next);
  void GlowMouse(Real& real, UINT message);
  LRESULT Automation(const COPYDATASTRUCT& data);

  // Brings every real control in line with the model.
  void Sync();
  void SyncControl(Real& real);
  void SyncLabel(Real& real, bool changed);
  void SyncFocus();
  // The glow button under the system's pointer into the model.
  void UpdatePointer();
  Control* GlowButtonUnder(POINT screen) const;
  // Whether user input is taken now (not while the controls are synced, and
  // not once the dialog is closing).
  bool Accepting() const;

  // The model's units are pixels at the default resolution; the real
  // dialog's are the screen's pixels, as many more as its fonts have.
  int32_t Scaled(int32_t v) const;
  // A control's rectangle in its parent, both edges scaled, so that controls
  // that meet in the model meet on the screen.
  RECT ScaledBounds(int32_t left, int32_t top, int32_t width, int32_t height) const;

  Real* RealOf(const Control* control) const;
  Real* RealOfWindow(HWND hwnd) const;

  // The model's record with every field read back from the real controls.
  DialogSnapshot ReadBack() const;
  bool Dump(const std::string& path) const;

  Win32Platform& platform_;
  ConfigDialog& dialog_;
  FontCache fonts_;
  std::vector<std::unique_ptr<Real>> reals_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  bool panelClass_ = false;
  int events_ = 0;
  bool syncing_ = false;
  bool active_ = false;
  bool closing_ = false;
  uint32_t previewVersion_ = 0;
  int pixelsPerInch_ = kModelPixelsPerInch;

 public:
  // The resolution at which the model's units are the screen's pixels.
  static constexpr int kModelPixelsPerInch = 96;
};

}  // namespace selv::win32
