// The configuration dialog on the desktop: a GTK window with real widgets
// made from the dialog's model, at the model's positions. The model holds
// every control's state: the user's input on the widgets goes to the
// model's input operations, and after every such event the widgets are
// brought in line with the model again. The glow buttons and the preview
// are drawn by the model through cairo.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/DialogDump.h"
#include "platform/Platform.h"

namespace selv {
class ConfigDialog;
class Control;
}  // namespace selv

namespace selv::gtk {

class GtkPlatform;

class LiveDialog final : public DialogWindow {
 public:
  LiveDialog(GtkPlatform& platform, ConfigDialog& dialog);
  ~LiveDialog() override;
  LiveDialog(const LiveDialog&) = delete;
  LiveDialog& operator=(const LiveDialog&) = delete;

  // Makes the window and its widgets, runs a nested main loop until the
  // model's result is set (or the run ends), and destroys them again.
  void ShowModal() override;

  // Ends the modal loop as the close box does (the run is ending).
  void CloseNow();

  // --- Input through the real widgets, as a user gives it ---------------
  // Each is delivered to the widget as GTK delivers the user's (a button
  // press and release on the widget's window, text into the spin button's
  // entry, the list's own selection), and pending events are handled.
  void PointerOnto(Control* control);
  void Button(Control& control, bool press, MouseButton which);
  void Type(Control& edit, std::string_view text);
  void SpinArrow(Control& edit, bool up);
  void Focus(Control* control);
  void Select(Control& list, const std::vector<size_t>& items);
  void Activate(Control& list, size_t item);
  void Slide(Control& bar, int32_t position);
  void Key(uint16_t key);
  void CloseBox();
  // The model's record with every field read back from the widgets.
  DialogSnapshot ReadBack() const;
  // Where each showing control lies in the dialog's client area and how
  // much room its text takes, with the widgets laid out as they stand.
  struct ControlExtent {
    std::string name;
    Rect bounds;            // the widget's allocation
    int32_t textWidth = 0;  // the text's extent (0 for none)
    int32_t textHeight = 0;
    bool textCut = false;  // ended with an ellipsis
  };
  std::vector<ControlExtent> Extents() const;
  // The client area's size as laid out.
  Size ClientSize() const;

  ConfigDialog& Model() { return dialog_; }
  bool Open() const { return window_ != nullptr; }

 private:
  struct Real;

  void Create();
  void CreateControl(Control& control);
  // Widens the panels and the form where the widgets need more room than
  // the model gives them.
  void GrowToFit();
  void Destroy();
  // Brings every widget in line with the model; ends the loop once the
  // model has a result.
  void Sync();
  // One widget in line with its control; true when the room it needs may have changed.
  bool SyncControl(Real& real);
  void SyncFocus();
  void AfterInput();
  bool Accepting() const { return !syncing_ && window_ != nullptr && loop_ != nullptr; }
  Real* RealOf(const Control* control) const;
  Real* RealOfWidget(GtkWidget* widget) const;
  void Flush();
  void ListChanged(Real& real);

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
  static gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer data);
  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data);
  static void OnPushButton(GtkButton* button, gpointer data);
  static void OnEntryChanged(GtkEditable* editable, gpointer data);
  static void OnSpinValue(GtkSpinButton* spin, gpointer data);
  static gint OnSpinInput(GtkSpinButton* spin, gdouble* value, gpointer data);
  static gboolean OnSpinOutput(GtkSpinButton* spin, gpointer data);
  static void OnSlider(GtkRange* range, gpointer data);
  static void OnRowsChanged(GtkListBox* list, gpointer data);
  static void OnRowActivated(GtkListBox* list, GtkListBoxRow* row, gpointer data);
  static void OnSetFocus(GtkWindow* window, GtkWidget* widget, gpointer data);
  static void OnActive(GObject* window, GParamSpec* property, gpointer data);
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer data);

  GtkPlatform& platform_;
  ConfigDialog& dialog_;
  std::vector<std::unique_ptr<Real>> reals_;
  GtkWidget* window_ = nullptr;
  GtkWidget* form_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool syncing_ = false;
  bool scripted_ = false;
  // Whether the model last heard that the dialog is the active window.
  bool active_ = false;
  uint32_t previewVersion_ = 0;
};

}  // namespace selv::gtk
