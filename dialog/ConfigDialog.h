// The configuration dialog: the about page, the palette editor and the
// True-Text font manager, with its glow buttons. Created with the display
// window and freed with it; its controls keep their state between showings.
//
// The controls and the handlers follow the form as designed; the user's
// input (pointer, buttons, typing, focus, keys) arrives through the input
// operations below, which the platform's real controls call and which
// scripted runs call directly, so both take the same path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/Controls.h"
#include "dialog/GlowButton.h"
#include "palette/Palette.h"
#include "platform/Platform.h"
#include "state/HostRecords.h"
#include "state/RunFlags.h"
#include "state/SettingsFile.h"

namespace selv {

// What the dialog may reach of the display window.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Switches the display window's timer off (while the dialog is active) and
  // on again.
  virtual void SetDisplayTimer(bool enabled) = 0;
  // Rebuilds the font submenu from the saved list just written.
  virtual void RebuildFontMenu() = 0;
  // Writes the settings and the font list, as the end of the run does.
  virtual void SaveSettingsAndFonts() = 0;
  // The picture the window is painted from; null before the run starts.
  virtual Picture8* DisplayBitmap() = 0;
};

// The narrow part of the plug-in's state that the dialog works on.
struct DialogContext {
  Platform& platform;
  const winampVisModule& module;
  Settings& settings;
  RunFlags& flags;
  PaletteState& palette;
  DialogHost& host;
};

// The addresses the link buttons show and open; settings of the build.
struct DialogAddresses {
  std::string email;
  std::string homePage;
  std::string mirror;
};
DialogAddresses BuildAddresses();

enum class ModalResult : uint8_t { None = 0, Ok = 1, Cancel = 2 };

inline constexpr int32_t kDialogClientWidth = 392;
inline constexpr int32_t kDialogClientHeight = 263;
inline constexpr int32_t kPreviewWidth = 260;
inline constexpr int32_t kPreviewHeight = 22;

class ConfigDialog {
 public:
  explicit ConfigDialog(DialogContext context);
  ~ConfigDialog();
  ConfigDialog(const ConfigDialog&) = delete;
  ConfigDialog& operator=(const ConfigDialog&) = delete;

  const std::string Caption = "About Selvarinth";

  // Every control in creation order, which is also the tab order.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* Find(std::string_view name) const;

  // Shows the dialog modally and returns when it is closed.
  ModalResult ShowModal();
  bool IsShowing() const { return showing_; }
  ModalResult Result() const { return modalResult_; }

  // The palette preview, 260 x 22 at 8 bits a pixel.
  Picture8& Preview() { return *preview_; }
  const Picture8& Preview() const { return *preview_; }
  // Counts the preview's redraws, so the platform knows to repaint it.
  uint32_t PreviewVersion() const { return previewVersion_; }

  // --- Input, as the user gives it -------------------------------------
  // The pointer moved onto a control (null: onto none): the glow button it
  // was over notices the leave, the one it is now over the enter.
  void PointerOver(Control* control);
  Control* PointerControl() const { return pointer_; }
  // A mouse button went down or up over a glow button (the release goes to
  // the button that took the press, wherever the pointer is).
  void MouseDown(GlowButton& button, MouseButton which);
  void MouseUp(GlowButton& button, MouseButton which);
  // A click on a push button or a swatch.
  void Click(Control& control);
  // The control that has the keyboard focus (null: none); moving it away
  // from a spin edit limits that edit's text.
  Control* FocusedControl() const { return focus_; }
  void FocusControl(Control* control);
  // Text typed into a spin edit (replacing its text, cut to its length);
  // the edit takes the focus first.
  void TypeText(SpinEdit& edit, std::string_view text);
  // A click on a spin edit's up or down arrow; the edit takes the focus.
  void Spin(SpinEdit& edit, bool up);
  // Exactly these items selected, the first being the current one; the
  // list box takes the focus and its click handler runs.
  void SelectItems(ListBox& list, const std::vector<size_t>& items);
  // A double click on an item: the click that comes first, then the
  // double-click handler.
  void DoubleClickItem(ListBox& list, size_t item);
  // The slider moved to a position.
  void ScrollTo(ScrollBar& bar, int32_t position);
  // A key press, seen first by the form (key preview), then by the control
  // with the focus: Esc and Enter close, Enter or Space on "OK" press it,
  // Tab moves the focus (back with Shift), the arrows step a list's
  // current item, a spin edit's value or the slider (with Page Up, Page
  // Down, Home and End). True when the key was taken, so that nothing else
  // acts on it.
  bool KeyDown(uint16_t key, bool shift = false);
  // The close box: the dialog is cancelled (see Cancel).
  void CloseBox();

  // --- Form handlers ----------------------------------------------------
  void FormCreate();
  void FormDestroy();
  void FormShow();
  void FormActivate();
  void FormDeactivate();
  void FormKeyDown(uint16_t key);
  void ShowPageOfButton(Control& sender);
  void MailTheAddress(Control& sender);
  void OpenTheWebPage(Control& sender);
  // The panel that shows over the control's centre, where the pointer goes
  // onto it, or null. A panel covers what lies on the form under it (the
  // about page's links under the palette page): the pointer cannot reach
  // such a control.
  const Control* PanelCovering(const Control& control) const;
  // The targets the dialog has handed to the system shell, in order (the
  // dump lists them).
  const std::vector<std::string>& ShellRequests() const { return shellRequests_; }
  void AcceptAndClose(Control& sender);

  // --- Palette editor page ---------------------------------------------
  void DrawPalettePreview();
  void ShowKeyColours();
  void PaintPalettePreview(Control& sender);
  void MixColourFromSpinEdits(Control& sender);
  void SetKeyColourToMix(Control& sender);
  void SetTextColourFromSlider(Control& sender);
  void RunPaletteTool(Control& sender);

  // --- Font manager page -----------------------------------------------
  void RunFontListTool(Control& sender);
  void PreviewSystemFont(Control& sender);
  void PreviewChosenFont(Control& sender);
  void AddSystemFontToList(Control& sender);
  void LoadFontListBox();
  void SaveFontListBox();

  // --- Controls ----------------------------------------------------------
  // The title, KAVEX'S PLUGS III (SELVARINTH), in large and small letters.
  std::vector<std::unique_ptr<Label>> Title;
  Label Version;
  Label Comments;
  GlowButton Email;
  GlowButton Web;
  GlowButton Configure;
  GlowButton SelvColorPicker;
  Label InfoLabel1;
  Label InfoLabel2;
  GlowButton EmailBtn;
  GlowButton HomePageBtn;
  GlowButton MirrorBtn;
  Label PreviewLabel;
  Button OkButton;

  Panel plColours;
  GlowButton StepsBtn;
  GlowButton GradientBtn;
  GlowButton DarkerBtn;
  GlowButton LighterBtn;
  GlowButton MirroredBtn;
  GlowButton DefaultBtn;
  GlowButton SaveBtn;
  GlowButton LoadBtn;
  GlowButton LeftPalBtn;
  std::vector<std::unique_ptr<ColourBox>> KeyColourBoxes;  // stColor0 .. stColor8
  GlowButton RightPalBtn;
  GlowButton BackDarkerBtn;
  PaintBox PalettePreview;
  GlowButton BackLighterBtn;
  SpinEdit RedSpinEdit;
  SpinEdit GreenSpinEdit;
  SpinEdit BlueSpinEdit;
  ColourBox MixedColourBox;
  ScrollBar TextColourSlider;

  Panel plFonts;
  ListBox SystemFonts;
  GlowButton AddFontBtn;
  GlowButton DeleteFontBtn;
  GlowButton RefreshFontsBtn;
  GlowButton SaveFontsBtn;
  GlowButton LoadFontsBtn;
  ListBox SelvFonts;

 private:
  void Wire();
  // Hands the target to the system shell and keeps it in ShellRequests.
  void OpenInShell(std::string target);
  std::string IniFileToRead() const;
  std::string IniFileToWrite() const;
  void ApplyAndDraw();
  // Closes the dialog as cancelled: the settings and the key colours it
  // changed go back to what they were when it opened, and so does the
  // palette request, so that the picture, the settings and the file written
  // at the end of the run agree. What was saved explicitly meanwhile (a
  // preset, the font list) stays saved.
  void Cancel();
  // The next (or previous) control of the tab order that shows takes the
  // focus.
  void MoveFocus(bool forward);

  DialogContext ctx_;
  std::vector<Control*> controls_;
  std::vector<std::string> shellRequests_;
  std::unique_ptr<Picture8> preview_;
  uint32_t previewVersion_ = 0;
  std::unique_ptr<DialogWindow> window_;
  bool showing_ = false;
  ModalResult modalResult_ = ModalResult::None;
  // What the dialog may change, as it stood when the dialog opened; kept
  // from the opening until the dialog is closed with OK or cancelled.
  struct Opening {
    uint8_t PalettePreset = 0;
    uint8_t Divisor = 0;
    uint8_t TextColorIndex = 0;
    bool PaletteRequested = false;
    PaletteState palette;
  };
  std::optional<Opening> opening_;
  // Set while the dialog sets its own controls up as it opens.
  bool settingUp_ = false;
  Control* pointer_ = nullptr;
  Control* focus_ = nullptr;
};

}  // namespace selv
