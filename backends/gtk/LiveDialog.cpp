/*
 * Shows the configuration dialog's model as a modal GTK window and feeds the window's input back
 * to the model. ShowModal builds a widget for each control and runs a GLib loop until the model
 * has a result. Input goes from a widget's signal to a handler, on to the model, and through
 * AfterInput to Sync, which copies what changed back to the widgets. Sync's own changes raise the
 * same signals, hence the syncing_ flag and the Accepting() test in the input handlers. Scripted
 * runs drive the same widgets, and ReadBack and Extents report what these show.
 */
#include "backends/gtk/LiveDialog.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "backends/gtk/CairoPainting.h"
#include "backends/gtk/GdkKeys.h"
#include "backends/gtk/GtkDisplayWindow.h"
#include "backends/gtk/GtkPlatform.h"
#include "dialog/ConfigDialog.h"
#include "dialog/GlowButton.h"
#include "dialog/ShownControl.h"

namespace selv::gtk {

namespace {

// A list of faces as CSS names them: each in quotes.
std::string CssFamilies(const std::string& families) {
  // Commas separate the faces, so A,B becomes "A", "B". The loop runs while from is at most the
  // size, so an empty list still yields one pair of quotes and the font-family rule keeps a value.
  std::string css;
  size_t from = 0;
  while (from <= families.size()) {
    const size_t comma = std::min(families.find(',', from), families.size());
    if (!css.empty()) css.append(", ");
    css.push_back('"');
    css.append(families, from, comma - from);
    css.push_back('"');
    from = comma + 1;
  }
  return css;
}

// The # and six hex digits with the closing zero fill the eight bytes exactly; red 255, green 128,
// blue 0 gives #ff8000.
std::string PangoColour(Rgb c) {
  char text[8];
  g_snprintf(text, sizeof(text), "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// A label's look: face, size, underline and colour as Pango attributes.
PangoAttrList* LabelAttributes(const ControlFont& font) {
  // The list belongs to the caller, who must unref it. An inserted attribute passes to the list,
  // while the font attribute keeps its own copy of the description, so the description is freed
  // here.
  PangoAttrList* attrs = pango_attr_list_new();
  PangoFontDescription* d = DescriptionOf(font);
  // The system's face, else the faces of its measures on this desktop.
  pango_font_description_set_family(d, DrawingFamilies(font.Face).c_str());
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
  pango_font_description_free(d);
  if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  // Pango's channels have 16 bits. Multiplying by 257 repeats the byte in both halves, so 255
  // becomes 65535, where a shift by 8 would stop at 65280.
  pango_attr_list_insert(attrs, pango_attr_foreground_new(static_cast<guint16>(font.Colour.red * 257),
                                                          static_cast<guint16>(font.Colour.green * 257),
                                                          static_cast<guint16>(font.Colour.blue * 257)));
  return attrs;
}

// The face a label's attributes name.
std::string FaceOf(GtkLabel* label) {
  // Reads the attributes at the start of the text only, which is enough because LabelAttributes
  // lays them over the whole text. A label without attributes or without a family gives an empty
  // string.
  PangoAttrList* attrs = gtk_label_get_attributes(label);
  if (attrs == nullptr) return {};
  std::string face;
  PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
  if (auto* a = reinterpret_cast<PangoAttrFontDesc*>(pango_attr_iterator_get(it, PANGO_ATTR_FONT_DESC));
      a != nullptr) {
    const char* family = pango_font_description_get_family(a->desc);
    // The first of the faces, the one the model names.
    if (family != nullptr) face = std::string(family).substr(0, std::string(family).find(','));
  }
  pango_attr_iterator_destroy(it);
  return face;
}

// A key value that the desktop's table turns into the virtual-key code.
guint KeyvalFor(uint16_t key) {
  // Inverts VirtualKeyOf by trial: the first key value that maps to the code wins. Return stands
  // before the keypad's Enter, so 0x0D gives Return. Punctuation and the keypad's digits are not
  // tried and give 0, which Key handles by going straight to the model.
  static const guint kCandidates[] = {
      GDK_KEY_Escape, GDK_KEY_Return, GDK_KEY_Tab,       GDK_KEY_space, GDK_KEY_Up,       GDK_KEY_Down,
      GDK_KEY_Left,   GDK_KEY_Right,  GDK_KEY_Home,      GDK_KEY_End,   GDK_KEY_Page_Up,  GDK_KEY_Page_Down,
      GDK_KEY_Delete, GDK_KEY_Insert, GDK_KEY_BackSpace, GDK_KEY_F1,    GDK_KEY_KP_Enter,
  };
  for (guint k : kCandidates)
    if (VirtualKeyOf(k) == key) return k;
  for (guint k = GDK_KEY_0; k <= GDK_KEY_9; ++k)
    if (VirtualKeyOf(k) == key) return k;
  for (guint k = GDK_KEY_a; k <= GDK_KEY_z; ++k)
    if (VirtualKeyOf(k) == key) return k;
  for (guint k = GDK_KEY_F1; k <= GDK_KEY_F12; ++k)
    if (VirtualKeyOf(k) == key) return k;
  return 0;
}

GdkDevice* SeatPointer(GtkWidget* w) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w));
  return seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
}

GdkDevice* SeatKeyboard(GtkWidget* w) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w));
  return seat == nullptr ? nullptr : gdk_seat_get_keyboard(seat);
}

int RowIndex(GtkWidget* row) { return gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(row)); }

}  // namespace

// One control of the model and the widget that shows it, with what the
// widget shows now.
struct LiveDialog::Real {
  // The controls' signals carry the Real as their data, and handlers reach the dialog through this
  // field. The Real's address must stay the same while the widgets live, so reals_ has to hold the
  // entries by pointer.
  LiveDialog* owner = nullptr;
  Control* model = nullptr;
  // The widget placed in its parent's GtkFixed.
  GtkWidget* outer = nullptr;
  // The widget that does the work: the list box inside its scrolled window,
  // the fixed area inside a panel; else the outer one.
  GtkWidget* inner = nullptr;
  // What the widget shows of the model.
  ShownControl shown;
};

// Nothing is built yet: the widgets come with ShowModal. Both references must outlive this object.
LiveDialog::LiveDialog(GtkPlatform& platform, ConfigDialog& dialog) : platform_(platform), dialog_(dialog) {}

// Covers a dialog destroyed while its window still exists; after a finished ShowModal the window
// is gone and this does nothing.
LiveDialog::~LiveDialog() { Destroy(); }

// Null for a null control, since no entry has a null model. CreateControl relies on this to place
// a control without a parent on the form.
LiveDialog::Real* LiveDialog::RealOf(const Control* control) const {
  for (const auto& r : reals_)
    if (r->model == control) return r.get();
  return nullptr;
}

// Walks outwards, so the innermost control wins: a list's row leads to the list, not to the panel
// round it. The walk ends at the window, and a null widget gives null.
LiveDialog::Real* LiveDialog::RealOfWidget(GtkWidget* widget) const {
  for (GtkWidget* w = widget; w != nullptr && w != window_; w = gtk_widget_get_parent(w)) {
    for (const auto& r : reals_)
      if (r->outer == w || r->inner == w) return r.get();
  }
  return nullptr;
}

// Blocks until the model has a result, then destroys the widgets; the result stays in the model. A
// call while the window exists returns at once, so the dialog does not nest in itself.
void LiveDialog::ShowModal() {
  if (window_ != nullptr) return;
  Create();
  platform_.dialog_ = this;
  loop_ = g_main_loop_new(nullptr, FALSE);
  // It opens active, as the dialog the user just asked for.
  dialog_.FormActivate();
  // Set before the window shows, so the desktop's first activation finds no change in OnActive and
  // FormActivate is not called twice.
  active_ = true;
  // This shows every widget, also those the model hides, so Sync must follow to hide them again.
  gtk_widget_show_all(window_);
  Sync();
  platform_.EnterModalLoop();
  // A scripted run acts on the dialog once it shows.
  if (platform_.gtkDriver_) {
    // An idle call, because the script has to act inside the loop that is started further down; it
    // runs once and removes itself.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<LiveDialog*>(data);
          if (self->loop_ == nullptr) return G_SOURCE_REMOVE;
          self->Flush();
          // The script runs from a copy, so it may set another driver without destroying the
          // function it is in.
          auto driver = self->platform_.gtkDriver_;
          self->scripted_ = true;
          if (driver) driver(*self);
          self->scripted_ = false;
          // Still no result means that the script left the dialog open. If it were not closed
          // here, the loop would go on waiting for a user.
          if (self->loop_ != nullptr && self->dialog_.Result() == ModalResult::None) {
            ++self->platform_.dialogsLeftOpenLive_;
            self->CloseNow();
          }
          return G_SOURCE_REMOVE;
        },
        this);
  }
  // The model may have a result already. Entering the loop then would hang, because a quit made
  // before g_main_loop_run is lost.
  if (dialog_.Result() == ModalResult::None) g_main_loop_run(loop_);
  platform_.LeaveModalLoop();
  g_main_loop_unref(loop_);
  loop_ = nullptr;
  // Pairs with the last FormActivate. If the window has lost the activation already, OnActive has
  // told the model and active_ is false.
  if (active_) dialog_.FormDeactivate();
  active_ = false;
  platform_.dialog_ = nullptr;
  Destroy();
}

// Closes from the program, without an event. The model decides: if its close box leaves the result
// at None, AfterInput lets the loop go on.
void LiveDialog::CloseNow() {
  if (loop_ == nullptr) return;
  if (dialog_.Result() == ModalResult::None) dialog_.CloseBox();
  AfterInput();
}

void LiveDialog::Create() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), dialog_.Caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  if (GtkDisplayWindow* owner = platform_.LiveWindow(); owner != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(owner->Widget()));
  }
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string face = PangoColour(SystemRgb(SystemColour::ButtonFace));
  // The controls at the model's small sizes: the spin buttons' arrows and
  // the list rows without the theme's padding.
  const std::string rules =
      "window.selv-dialog, .selv-panel { background-color: " + face +
      "; }\n"
      "window.selv-dialog spinbutton entry { min-width: 0; min-height: 0; padding: 0 2px; }\n"
      "window.selv-dialog spinbutton button { min-width: 0; min-height: 0; padding: 0 2px; }\n"
      "window.selv-dialog spinbutton { min-height: 0; }\n"
      "window.selv-dialog list row { min-height: 0; padding: 0 2px; }\n"
      // The widgets' own text in the dialog's face at its size, as the
      // model lays them out for.
      "window.selv-dialog button, window.selv-dialog list row label, window.selv-dialog spinbutton entry { "
      "font-family: " +
      CssFamilies(DrawingFamilies(ControlFont{}.Face)) +
      "; font-size: " + std::to_string(ControlFont{}.Points) +
      "pt; }\n"
      "window.selv-dialog button { padding: 2px 6px; min-height: 0; }\n";
  gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
  // The provider serves the whole screen, so its rules are tied to the selv-dialog and selv-panel
  // classes and leave other windows as they are. The style context holds its own reference, so
  // ours goes at once.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "selv-dialog");
  // The client area is the model's size whatever the widgets' fonts ask for.
  form_ = gtk_layout_new(nullptr, nullptr);
  // A GtkLayout does not ask for the room its children need, so the size is set twice: as the
  // layout's area and as the least size the window must give it. GrowToFit later raises both.
  gtk_layout_set_size(GTK_LAYOUT(form_), kDialogClientWidth, kDialogClientHeight);
  gtk_widget_set_size_request(form_, kDialogClientWidth, kDialogClientHeight);
  gtk_container_add(GTK_CONTAINER(window_), form_);
  // The order matters: a panel must come before its controls, as CreateControl looks the parent up
  // among those already made.
  for (Control* c : dialog_.Controls()) CreateControl(*c);
  // These four handlers get the dialog as their data, unlike the controls' handlers, which get a
  // Real.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "set-focus", G_CALLBACK(OnSetFocus), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActive), this);
}

// Builds the widget for the control's kind, connects its signals and places it. Label texts, list
// rows and spin values are left to the first Sync.
void LiveDialog::CreateControl(Control& control) {
  auto real = std::make_unique<Real>();
  real->owner = this;
  real->model = &control;
  Real* r = real.get();
  GtkWidget* w = nullptr;
  switch (control.Kind) {
    case ControlKind::Label:
      w = gtk_label_new(nullptr);
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      gtk_label_set_yalign(GTK_LABEL(w), 0);
      break;
    case ControlKind::Panel: {
      // A GtkFixed has no window of its own to paint a background on, so an event box carries the
      // panel's colour and the fixed area inside it carries the controls.
      w = gtk_event_box_new();
      gtk_style_context_add_class(gtk_widget_get_style_context(w), "selv-panel");
      r->inner = gtk_fixed_new();
      gtk_container_add(GTK_CONTAINER(w), r->inner);
      break;
    }
    case ControlKind::PushButton:
      w = gtk_button_new_with_label(control.Caption.c_str());
      g_signal_connect(w, "clicked", G_CALLBACK(OnPushButton), r);
      break;
    case ControlKind::GlowButton:
    case ControlKind::ColourBox:
    case ControlKind::PaintBox:
      w = gtk_drawing_area_new();
      // A drawing area hears no mouse events unless it asks for them.
      gtk_widget_add_events(
          w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
      g_signal_connect(w, "draw", G_CALLBACK(OnDraw), r);
      g_signal_connect(w, "button-press-event", G_CALLBACK(OnButton), r);
      g_signal_connect(w, "button-release-event", G_CALLBACK(OnButton), r);
      g_signal_connect(w, "enter-notify-event", G_CALLBACK(OnCrossing), r);
      g_signal_connect(w, "leave-notify-event", G_CALLBACK(OnCrossing), r);
      // The link buttons show the hand over them.
      if (control.HandCursor) {
        // The cursor belongs to the GDK window, which exists only once the widget is realized.
        // That window takes its own reference to the cursor, so ours is dropped.
        g_signal_connect(w, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                           GdkCursor* hand =
                               gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
                           gdk_window_set_cursor(gtk_widget_get_window(widget), hand);
                           if (hand != nullptr) g_object_unref(hand);
                         }),
                         nullptr);
      }
      break;
    case ControlKind::ListBox: {
      w = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), GTK_SHADOW_IN);
      // A name wider than the list scrolls rather than being cut.
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
      r->inner = gtk_list_box_new();
      gtk_list_box_set_selection_mode(GTK_LIST_BOX(r->inner), GTK_SELECTION_MULTIPLE);
      // With this off a row is activated by a double click, which is what OnRowActivated tells the
      // model.
      gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(r->inner), FALSE);
      gtk_container_add(GTK_CONTAINER(w), r->inner);
      g_signal_connect(r->inner, "selected-rows-changed", G_CALLBACK(OnRowsChanged), r);
      g_signal_connect(r->inner, "row-activated", G_CALLBACK(OnRowActivated), r);
      break;
    }
    case ControlKind::SpinEdit: {
      // The step of 8 serves only to show a direction: an arrow takes 40 to 48, OnSpinValue tells
      // the model up, and Sync then sets the value the model chose. The wide range keeps the
      // widget from stopping a step before the model hears of it.
      GtkAdjustment* adj = gtk_adjustment_new(0, -1e6, 1e6, 8, 8, 0);
      w = gtk_spin_button_new(adj, 1, 0);
      gtk_entry_set_width_chars(GTK_ENTRY(w), 3);
      gtk_entry_set_max_length(GTK_ENTRY(w), static_cast<gint>(static_cast<SpinEdit&>(control).MaxLength));
      g_signal_connect(w, "changed", G_CALLBACK(OnEntryChanged), r);
      g_signal_connect(w, "value-changed", G_CALLBACK(OnSpinValue), r);
      g_signal_connect(w, "input", G_CALLBACK(OnSpinInput), r);
      g_signal_connect(w, "output", G_CALLBACK(OnSpinOutput), r);
      break;
    }
    case ControlKind::ScrollBar: {
      auto& bar = static_cast<ScrollBar&>(control);
      // The last argument, the page size, is 0 so that the slider can reach Max; GTK stops at the
      // upper bound less the page size.
      GtkAdjustment* adj =
          gtk_adjustment_new(bar.Position(), bar.Min, bar.Max, bar.SmallChange, bar.LargeChange, 0);
      w = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, adj);
      // Scroll bars refuse the focus by default, and SyncFocus could then not move it here.
      gtk_widget_set_can_focus(w, TRUE);
      g_signal_connect(w, "value-changed", G_CALLBACK(OnSlider), r);
      break;
    }
  }
  r->outer = w;
  if (r->inner == nullptr) r->inner = w;
  // A request is a least size: a widget whose theme needs more still asks for more. A width or
  // height of 0 leaves the widget its own size.
  if (control.Width > 0 && control.Height > 0) gtk_widget_set_size_request(w, control.Width, control.Height);
  // Left and Top count from the parent's corner, so a panel's control goes into the panel's fixed
  // area.
  Real* parent = RealOf(control.Parent);
  if (parent != nullptr) {
    gtk_fixed_put(GTK_FIXED(parent->inner), w, control.Left, control.Top);
  } else {
    gtk_layout_put(GTK_LAYOUT(form_), w, control.Left, control.Top);
  }
  // Moving the pointer leaves the Real where it is, so the r given to the signals stays valid.
  reals_.push_back(std::move(real));
}

void LiveDialog::GrowToFit() {
  // The widgets' least sizes with the desktop's theme and faces: each
  // panel, then the form, grows to hold what it holds (a panel's controls
  // come after it, so the panels are reached after their controls).
  const auto least = [](GtkWidget* w) {
    GtkRequisition minimum{}, natural{};
    gtk_widget_get_preferred_size(w, &minimum, &natural);
    return minimum;
  };
  int32_t formWidth = kDialogClientWidth, formHeight = kDialogClientHeight;
  for (auto it = reals_.rbegin(); it != reals_.rend(); ++it) {
    Real& r = **it;
    if (r.model->Kind == ControlKind::Panel) {
      int32_t width = r.model->Width, height = r.model->Height;
      for (const auto& child : reals_) {
        if (child->model->Parent != r.model) continue;
        const GtkRequisition size = least(child->outer);
        // A control at Left 300 that needs 120 pixels makes a panel 400 wide grow to 420. The
        // model's size is the floor, so nothing shrinks.
        width = std::max(width, child->model->Left + size.width);
        height = std::max(height, child->model->Top + size.height);
      }
      // Set before the panel itself is measured below, so that the form counts the grown size.
      gtk_widget_set_size_request(r.outer, width, height);
    }
    if (r.model->Parent != nullptr) continue;
    const GtkRequisition size = least(r.outer);
    formWidth = std::max(formWidth, r.model->Left + size.width);
    formHeight = std::max(formHeight, r.model->Top + size.height);
  }
  gtk_layout_set_size(GTK_LAYOUT(form_), static_cast<guint>(formWidth), static_cast<guint>(formHeight));
  gtk_widget_set_size_request(form_, formWidth, formHeight);
}

// Destroying widgets can still emit signals whose handlers hold a Real, so syncing_ is up and the
// entries are freed only after the window. Without a window this does nothing, so it may be called
// twice.
void LiveDialog::Destroy() {
  if (window_ == nullptr) return;
  syncing_ = true;
  gtk_widget_destroy(window_);
  window_ = nullptr;
  form_ = nullptr;
  reals_.clear();
  syncing_ = false;
}

// --- Bringing the widgets in line with the model -----------------------------

void LiveDialog::Sync() {
  // Copies the model's state to the widgets where the two differ. The order counts: controls
  // first, so that rows exist and pages are visible, then the focus, then the room.
  if (window_ == nullptr) return;
  // The changes below emit the same signals as a user's input; the flag marks them as the dialog's
  // own.
  syncing_ = true;
  bool resized = false;
  // SyncControl stands first in the or: the other way round, the first resized control would keep
  // the rest from being synced.
  for (auto& r : reals_) resized = SyncControl(*r) || resized;
  // The version number lets the paint boxes be redrawn only when the picture has changed, not
  // after each input.
  if (dialog_.PreviewVersion() != previewVersion_) {
    previewVersion_ = dialog_.PreviewVersion();
    for (auto& r : reals_)
      if (r->model->Kind == ControlKind::PaintBox) gtk_widget_queue_draw(r->outer);
  }
  SyncFocus();
  // A text the model changed may need more room.
  if (resized) GrowToFit();
  syncing_ = false;
}

// Brings one widget in line with its control and returns true when the room it needs may have
// changed, so that Sync measures the form again.
bool LiveDialog::SyncControl(Real& real) {
  Control& m = *real.model;
  const ShownControl::Changes changes = real.shown.ChangesFrom(m);
  // What can change the room the widget needs (all of it the first time).
  const bool resized = changes.caption || changes.face || changes.items || changes.text;
  if (gtk_widget_get_visible(real.outer) != m.Visible) gtk_widget_set_visible(real.outer, m.Visible);
  switch (m.Kind) {
    case ControlKind::Label:
      // The label was made without text, so the first pass sets it even if the caption does not
      // count as changed.
      if (changes.caption || changes.first) gtk_label_set_text(GTK_LABEL(real.outer), m.Caption.c_str());
      if (changes.face || changes.inkColour) {
        PangoAttrList* attrs = LabelAttributes(m.Font);
        gtk_label_set_attributes(GTK_LABEL(real.outer), attrs);
        pango_attr_list_unref(attrs);
      }
      break;
    case ControlKind::PushButton:
      if (changes.caption) gtk_button_set_label(GTK_BUTTON(real.outer), m.Caption.c_str());
      break;
    case ControlKind::GlowButton: {
      // Only asks for a redraw; OnDraw then paints from the model as it is at that time.
      if (changes.repaint || changes.caption || changes.face || changes.inkColour)
        gtk_widget_queue_draw(real.outer);
      break;
    }
    case ControlKind::ColourBox:
      if (changes.colour) gtk_widget_queue_draw(real.outer);
      break;
    case ControlKind::SpinEdit: {
      const auto& e = static_cast<const SpinEdit&>(m);
      GtkSpinButton* spin = GTK_SPIN_BUTTON(real.outer);
      // Value and text are set apart, since OnSpinOutput keeps GTK from writing the value into the
      // entry. Text that is equal already is left alone, so the caret stays put while the user
      // types.
      if (gtk_spin_button_get_value(spin) != e.Value()) gtk_spin_button_set_value(spin, e.Value());
      if (e.Text != gtk_entry_get_text(GTK_ENTRY(spin))) gtk_entry_set_text(GTK_ENTRY(spin), e.Text.c_str());
      break;
    }
    case ControlKind::ScrollBar: {
      const auto& bar = static_cast<const ScrollBar&>(m);
      // Compared as whole numbers: a slider dragged to 12.4 stands for position 12 and is left
      // there, rather than being pulled back to 12.0 under the pointer.
      if (std::lround(gtk_range_get_value(GTK_RANGE(real.outer))) != bar.Position())
        gtk_range_set_value(GTK_RANGE(real.outer), bar.Position());
      break;
    }
    case ControlKind::ListBox: {
      const auto& list = static_cast<const ListBox&>(m);
      GtkListBox* box = GTK_LIST_BOX(real.inner);
      // Rows are rebuilt as a whole. The list from gtk_container_get_children is a copy, so rows
      // can be destroyed while walking it, and only the list itself is freed.
      if (changes.items) {
        GList* rows = gtk_container_get_children(GTK_CONTAINER(box));
        for (GList* l = rows; l != nullptr; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
        g_list_free(rows);
        for (const std::string& item : list.Items()) {
          GtkWidget* label = gtk_label_new(item.c_str());
          gtk_label_set_xalign(GTK_LABEL(label), 0);
          gtk_widget_show(label);
          // The list box wraps the label in a row. -1 appends, so a row's index equals the item's
          // index, on which the selection code rests.
          gtk_list_box_insert(box, label, -1);
        }
      }
      // New rows start unselected, so this must come after a rebuild. Only rows that differ from
      // the model are touched.
      for (size_t i = 0; i < list.Count(); ++i) {
        GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, static_cast<gint>(i));
        if (row == nullptr) continue;
        if (list.Selected(i) != static_cast<bool>(gtk_list_box_row_is_selected(row))) {
          if (list.Selected(i)) {
            gtk_list_box_select_row(box, row);
          } else {
            gtk_list_box_unselect_row(box, row);
          }
        }
      }
      break;
    }
    default:
      break;
  }
  // Last, once the widget has been updated: the next call compares the model with what is recorded
  // here.
  real.shown.Shown(m);
  return resized;
}

// Moves the desktop's focus to the control the model names, or takes it away when there is none.
void LiveDialog::SyncFocus() {
  Control* want = dialog_.FocusedControl();
  Real* r = RealOf(want);
  GtkWidget* now = gtk_window_get_focus(GTK_WINDOW(window_));
  if (r == nullptr) {
    if (now != nullptr) gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
    return;
  }
  // The focus may sit on a part of the control, such as a list's row. Grabbing it again could move
  // it to another row or select the entry's text.
  if (RealOfWidget(now) == r) return;
  GtkWidget* target = r->inner;
  // A list takes the focus through a row: the current item's, or the first when there is no
  // current item. An empty list has no row, so the box itself is the target.
  if (want->Kind == ControlKind::ListBox) {
    const auto& list = static_cast<const ListBox&>(*want);
    GtkListBoxRow* row = list.ItemIndex >= 0
                             ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(r->inner), list.ItemIndex)
                             : gtk_list_box_get_row_at_index(GTK_LIST_BOX(r->inner), 0);
    if (row != nullptr) target = GTK_WIDGET(row);
  }
  gtk_widget_grab_focus(target);
}

// The common end of the input handlers: shows what the input changed in the model, then ends the
// loop if there is now a result. The window is only hidden here, because a handler of one of its
// widgets may still be running; ShowModal destroys it after the loop returns.
void LiveDialog::AfterInput() {
  Sync();
  if (loop_ != nullptr && dialog_.Result() != ModalResult::None) {
    gtk_widget_hide(window_);
    g_main_loop_quit(loop_);
  }
}

// Lets GTK handle what a scripted step set off before the next step looks at it. The limit of 1000
// rounds keeps a source that is always ready from holding the script for ever.
void LiveDialog::Flush() {
  for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

// --- Events of the widgets --------------------------------------------------------

gboolean LiveDialog::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* r = static_cast<Real*>(data);
  Control& m = *r->model;
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  switch (m.Kind) {
    case ControlKind::GlowButton: {
      // Uses the model's size and not the allocated one, with at least 1 by 1 for a control
      // without a size.
      CairoGlowCanvas canvas(cr, std::max(m.Width, 1), std::max(m.Height, 1));
      static_cast<const GlowButton&>(m).Paint(canvas);
      break;
    }
    case ControlKind::ColourBox:
      // A single black border round the colour.
      cairo_set_source_rgb(cr, 0, 0, 0);
      // The whole area is filled black and the colour laid over all but the outer pixel: a 20 by
      // 20 box keeps 18 by 18 of colour. Below 2 pixels the inner size is 0, not negative.
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_fill(cr);
      SetSource(cr, static_cast<const ColourBox&>(m).Colour);
      cairo_rectangle(cr, 1, 1, std::max(w - 2, 0), std::max(h - 2, 0));
      cairo_fill(cr);
      break;
    case ControlKind::PaintBox:
      PaintPicture(cr, r->owner->dialog_.Preview());
      break;
    default:
      break;
  }
  return TRUE;
}

gboolean LiveDialog::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting() || r->model->Kind != ControlKind::GlowButton) return FALSE;
  // Crossings into or out of the button's own children are not moves.
  if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  // While a script plays, the pointer is where the script puts it: the
  // crossings that the real pointer's resting place makes as the pages
  // switch are not the script's.
  if (self.scripted_ && !event->send_event) return TRUE;
  if (event->type == GDK_ENTER_NOTIFY) {
    self.dialog_.PointerOver(r->model);
  } else if (self.dialog_.PointerControl() == r->model) {
    // Only if the pointer is still recorded on this button: when the next button's enter came
    // first, this late leave must not clear it.
    self.dialog_.PointerOver(nullptr);
  }
  self.AfterInput();
  return TRUE;
}

gboolean LiveDialog::OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return FALSE;
  // GDK reports a double click as an extra event besides the ordinary presses. It is swallowed, so
  // two quick clicks count as two presses and two releases.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  const bool down = event->type == GDK_BUTTON_PRESS;
  const MouseButton which = event->button == 3   ? MouseButton::Right
                            : event->button == 2 ? MouseButton::Middle
                                                 : MouseButton::Left;
  Control& m = *r->model;
  if (m.Kind == ControlKind::GlowButton) {
    auto& button = static_cast<GlowButton&>(m);
    if (down) {
      // The pointer is reported first, so the model hears that it is on this button even if no
      // crossing arrived before the press.
      self.dialog_.PointerOver(&m);
      self.dialog_.MouseDown(button, which);
    } else {
      self.dialog_.MouseUp(button, which);
    }
  } else if (m.Kind == ControlKind::ColourBox && !down && which == MouseButton::Left) {
    // A swatch is a click when the release comes over it.
    const int w = gtk_widget_get_allocated_width(r->outer), h = gtk_widget_get_allocated_height(r->outer);
    // GDK sends the release to the widget that was pressed, even when the pointer has left it,
    // with coordinates from that widget's corner. In a box 20 wide, 19.5 is inside and 20 or -1 is
    // not.
    if (event->x >= 0 && event->y >= 0 && event->x < w && event->y < h) self.dialog_.Click(m);
  }
  self.AfterInput();
  return TRUE;
}

// GTK emits clicked for the mouse, the keyboard and gtk_button_clicked alike, so users and scripts
// arrive here the same way.
void LiveDialog::OnPushButton(GtkButton*, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return;
  self.dialog_.Click(*r->model);
  self.AfterInput();
}

// Runs at each edit of the entry, not when it is left. If the model keeps another text than the
// one typed, Sync in AfterInput writes the model's text back.
void LiveDialog::OnEntryChanged(GtkEditable* editable, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return;
  self.dialog_.TypeText(static_cast<SpinEdit&>(*r->model), gtk_entry_get_text(GTK_ENTRY(editable)));
  self.AfterInput();
}

void LiveDialog::OnSpinValue(GtkSpinButton* spin, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return;
  auto& edit = static_cast<SpinEdit&>(*r->model);
  const double value = gtk_spin_button_get_value(spin);
  // Equal values mean that the widget has only caught up with the model, so there is no step to
  // report.
  if (value == edit.Value()) return;
  self.dialog_.Spin(edit, value > edit.Value());
  self.AfterInput();
}

// The spin button's text is the model's: its value is the text's number as
// the model reads it, and the button never rewrites the text itself.
gint LiveDialog::OnSpinInput(GtkSpinButton*, gdouble* value, gpointer data) {
  // GTK asks here for the value behind the text. TRUE says that it has been given, so GTK does not
  // parse the entry, and an empty or half-typed text counts as the model reads it.
  auto* r = static_cast<Real*>(data);
  *value = static_cast<SpinEdit&>(*r->model).Value();
  return TRUE;
}

// TRUE tells GTK that the text has been dealt with. Otherwise it would format the value itself,
// and 007 would turn into 7.
gboolean LiveDialog::OnSpinOutput(GtkSpinButton*, gpointer) { return TRUE; }

// The slider can stand between two positions; 41.6 is sent as 42. SyncControl rounds the same way,
// so the two agree.
void LiveDialog::OnSlider(GtkRange* range, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return;
  self.dialog_.ScrollTo(static_cast<ScrollBar&>(*r->model),
                        static_cast<int32_t>(std::lround(gtk_range_get_value(range))));
  self.AfterInput();
}

// Reports the whole selection as it stands now, not the single row that changed.
void LiveDialog::ListChanged(Real& r) {
  GtkListBox* box = GTK_LIST_BOX(r.inner);
  std::vector<size_t> items;
  GList* rows = gtk_list_box_get_selected_rows(box);
  for (GList* l = rows; l != nullptr; l = l->next)
    items.push_back(static_cast<size_t>(RowIndex(GTK_WIDGET(l->data))));
  g_list_free(rows);
  std::sort(items.begin(), items.end());
  // The current item, the row with the focus, comes first.
  GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(box));
  // The focused row moves to the front and the rest stay ascending: 1, 4, 6 with the focus on 4
  // becomes 4, 1, 6. A focused row that is not selected changes nothing.
  if (current != nullptr) {
    const auto at = std::find(items.begin(), items.end(), static_cast<size_t>(RowIndex(current)));
    if (at != items.end()) std::rotate(items.begin(), at, at + 1);
  }
  dialog_.SelectItems(static_cast<ListBox&>(*r.model), items);
  AfterInput();
}

void LiveDialog::OnRowsChanged(GtkListBox*, gpointer data) {
  auto* r = static_cast<Real*>(data);
  if (!r->owner->Accepting()) return;
  r->owner->ListChanged(*r);
}

void LiveDialog::OnRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto* r = static_cast<Real*>(data);
  LiveDialog& self = *r->owner;
  if (!self.Accepting()) return;
  self.dialog_.DoubleClickItem(static_cast<ListBox&>(*r->model),
                               static_cast<size_t>(RowIndex(GTK_WIDGET(row))));
  self.AfterInput();
}

// The focus can land on a part of a control or on nothing; RealOfWidget finds the control it
// belongs to, and null tells the model that none has it.
void LiveDialog::OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data) {
  auto* self = static_cast<LiveDialog*>(data);
  if (!self->Accepting()) return;
  Real* r = widget == nullptr ? nullptr : self->RealOfWidget(widget);
  self->dialog_.FocusControl(r == nullptr ? nullptr : r->model);
  self->AfterInput();
}

// The model hears of the activation moving to another window and back.
void LiveDialog::OnActive(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<LiveDialog*>(data);
  if (!self->Accepting()) return;
  const bool active = gtk_window_is_active(GTK_WINDOW(self->window_));
  // active_ holds what the model was last told, so a repeated notice of the same state does not
  // reach it.
  if (active == self->active_) return;
  self->active_ = active;
  if (active) {
    self->dialog_.FormActivate();
  } else {
    self->dialog_.FormDeactivate();
  }
  self->AfterInput();
}

// Runs before GTK's own key handling. TRUE keeps a key the model has used from the focused widget;
// FALSE lets it through, so that untaken digits still reach a spin button's entry.
gboolean LiveDialog::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<LiveDialog*>(data);
  if (!self->Accepting()) return FALSE;
  const uint16_t key = VirtualKeyOf(event->keyval);
  if (key == 0) return FALSE;
  const bool taken = self->dialog_.KeyDown(key, (event->state & GDK_SHIFT_MASK) != 0);
  self->AfterInput();
  return taken ? TRUE : FALSE;
}

gboolean LiveDialog::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The model decides on the desktop's close request; while it has no result the dialog stays
  // open.
  auto* self = static_cast<LiveDialog*>(data);
  if (self->Accepting()) {
    self->dialog_.CloseBox();
    self->AfterInput();
  }
  // The window goes when the loop ends.
  return TRUE;
}

// --- Input through the widgets ---------------------------------------------------

void LiveDialog::PointerOnto(Control* control) {
  // Moves a script's pointer with made-up crossings: a leave to the old control, then an enter to
  // the new one. The model changes only through OnCrossing, as with a real pointer.
  Control* was = dialog_.PointerControl();
  if (was == control) return;
  auto crossing = [this](Control* c, GdkEventType type) {
    Real* r = RealOf(c);
    if (r == nullptr || window_ == nullptr) return;
    GdkWindow* w = gtk_widget_get_window(r->outer);
    if (w == nullptr) return;
    GdkEvent* e = gdk_event_new(type);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    e->crossing.window = GDK_WINDOW(g_object_ref(w));
    // OnCrossing drops unmarked crossings while a script plays, so without this flag the pointer
    // would not move.
    e->crossing.send_event = TRUE;
    e->crossing.time = GDK_CURRENT_TIME;
    e->crossing.mode = GDK_CROSSING_NORMAL;
    e->crossing.detail = GDK_NOTIFY_NONLINEAR;
    e->crossing.x = c->Width / 2.0;
    e->crossing.y = c->Height / 2.0;
    gdk_event_set_device(e, SeatPointer(window_));
    gtk_main_do_event(e);
    gdk_event_free(e);
  };
  if (was != nullptr) crossing(was, GDK_LEAVE_NOTIFY);
  if (control != nullptr) crossing(control, GDK_ENTER_NOTIFY);
  Flush();
}

void LiveDialog::Button(Control& control, bool press, MouseButton which) {
  Real* r = RealOf(&control);
  if (r == nullptr || window_ == nullptr) return;
  if (control.Kind == ControlKind::PushButton) {
    // The button's own press and release: it reports the click.
    gtk_widget_grab_focus(r->outer);
    // The click belongs to the release, so a script's press alone only moves the focus.
    if (!press) gtk_button_clicked(GTK_BUTTON(r->outer));
    Flush();
    return;
  }
  GdkWindow* w = gtk_widget_get_window(r->outer);
  if (w == nullptr) return;
  GdkEvent* e = gdk_event_new(press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
  e->button.window = GDK_WINDOW(g_object_ref(w));
  e->button.send_event = TRUE;
  e->button.time = GDK_CURRENT_TIME;
  // The middle of the control, so that OnButton finds a swatch's release inside it.
  e->button.x = control.Width / 2.0;
  e->button.y = control.Height / 2.0;
  e->button.button = which == MouseButton::Right ? 3 : which == MouseButton::Middle ? 2 : 1;
  gdk_event_set_device(e, SeatPointer(window_));
  gtk_main_do_event(e);
  gdk_event_free(e);
  Flush();
}

void LiveDialog::Type(Control& edit, std::string_view text) {
  Real* r = RealOf(&edit);
  if (r == nullptr) return;
  gtk_widget_grab_focus(r->outer);
  Flush();
  // Cut by hand to what the entry would hold: with a MaxLength of 3, 12345 becomes 123. The
  // comparison below must see the cut text.
  const std::string typed(text.substr(0, static_cast<SpinEdit&>(edit).MaxLength));
  // gtk_entry_set_text emits no change when the text is the same, so the handler is then called
  // directly.
  if (typed == gtk_entry_get_text(GTK_ENTRY(r->outer))) {
    // Typing the text it has already is still a change.
    OnEntryChanged(GTK_EDITABLE(r->outer), r);
  } else {
    gtk_entry_set_text(GTK_ENTRY(r->outer), typed.c_str());
  }
  Flush();
}

void LiveDialog::SpinArrow(Control& edit, bool up) {
  Real* r = RealOf(&edit);
  if (r == nullptr) return;
  gtk_widget_grab_focus(r->outer);
  Flush();
  // An increment of 0 means the adjustment's own step. The value change leads to OnSpinValue,
  // where the model picks the new value.
  gtk_spin_button_spin(GTK_SPIN_BUTTON(r->outer), up ? GTK_SPIN_STEP_FORWARD : GTK_SPIN_STEP_BACKWARD, 0);
  Flush();
}

void LiveDialog::Focus(Control* control) {
  if (window_ == nullptr) return;
  Real* r = RealOf(control);
  if (r == nullptr) {
    gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
  } else if (control->Kind == ControlKind::ListBox) {
    // Follows SyncFocus: an ItemIndex of -1 is taken as row 0, and a list without rows is asked to
    // take the focus itself.
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(
        GTK_LIST_BOX(r->inner), std::max(static_cast<ListBox&>(*control).ItemIndex, 0));
    gtk_widget_grab_focus(row != nullptr ? GTK_WIDGET(row) : r->inner);
  } else {
    gtk_widget_grab_focus(r->inner);
  }
  // A control that cannot show the focus (a list without items) still has it.
  if (dialog_.FocusedControl() != control) {
    dialog_.FocusControl(control);
    AfterInput();
  }
  Flush();
}

void LiveDialog::Select(Control& list, const std::vector<size_t>& items) {
  Real* r = RealOf(&list);
  if (r == nullptr) return;
  GtkListBox* box = GTK_LIST_BOX(r->inner);
  // Each row change would otherwise report a half-made selection; with the flag up, ListChanged
  // sends the finished one once.
  syncing_ = true;
  gtk_list_box_unselect_all(box);
  for (size_t i : items) {
    if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, static_cast<gint>(i)); row != nullptr)
      gtk_list_box_select_row(box, row);
  }
  // The first item asked for gets the focus, and ListChanged puts the focused row first. For 5, 3,
  // 2 the model gets 5, 2, 3: the others come in ascending order.
  if (!items.empty()) {
    if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, static_cast<gint>(items.front()));
        row != nullptr)
      gtk_widget_grab_focus(GTK_WIDGET(row));
  }
  syncing_ = false;
  ListChanged(*r);
  Flush();
}

void LiveDialog::Activate(Control& list, size_t item) {
  Real* r = RealOf(&list);
  if (r == nullptr) return;
  GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(r->inner), static_cast<gint>(item));
  if (row == nullptr) return;
  // The row's activate signal makes the list box emit row-activated, so this ends in
  // OnRowActivated like a double click.
  g_signal_emit_by_name(row, "activate");
  Flush();
}

void LiveDialog::Slide(Control& bar, int32_t position) {
  Real* r = RealOf(&bar);
  if (r == nullptr) return;
  // GTK clamps the value to the bar's range and emits nothing when it stays the same, so the model
  // then hears nothing.
  gtk_range_set_value(GTK_RANGE(r->outer), position);
  Flush();
}

void LiveDialog::Key(uint16_t key) {
  if (window_ == nullptr) return;
  const guint keyval = KeyvalFor(key);
  if (keyval == 0) {
    // A key the desktop has no key value for still reaches the form.
    dialog_.KeyDown(key);
    AfterInput();
    return;
  }
  // The event's state stays empty, so OnKey reports the key without Shift.
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_)));
  e->key.send_event = TRUE;
  e->key.time = GDK_CURRENT_TIME;
  e->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  // Code that works from the hardware key needs a keycode besides the key value. The first key
  // that gives the value is taken; if the keymap has none, the code stays 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(window_)), keyval,
                                        &keys, &n) &&
      n > 0) {
    e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  gdk_event_set_device(e, SeatKeyboard(window_));
  // Given to the window itself, so OnKey sees it first; a key it does not take goes on to the
  // focused widget.
  gtk_widget_event(window_, e);
  gdk_event_free(e);
  Flush();
}

// Closes the way the desktop does, through OnDelete, unlike CloseNow. The window itself lasts
// until ShowModal's loop has returned.
void LiveDialog::CloseBox() {
  if (window_ == nullptr) return;
  GdkEvent* e = gdk_event_new(GDK_DELETE);
  e->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_)));
  e->any.send_event = TRUE;
  gtk_main_do_event(e);
  gdk_event_free(e);
  Flush();
}

std::vector<LiveDialog::ControlExtent> LiveDialog::Extents() const {
  std::vector<ControlExtent> extents;
  if (window_ == nullptr) return extents;
  // The widgets as GTK lays them out now, not at its next frame.
  gtk_container_check_resize(GTK_CONTAINER(window_));
  // The text a widget shows: a label's, or its child label's.
  const auto textOf = [](GtkWidget* w, ControlExtent& e) {
    // A button and a list row hold their label as a child. A widget without one, such as a drawing
    // area, gets no text measures.
    GtkWidget* label = GTK_IS_LABEL(w) ? w : GTK_IS_BIN(w) ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    if (label == nullptr || !GTK_IS_LABEL(label)) return;
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
    pango_layout_get_pixel_size(layout, &e.textWidth, &e.textHeight);
    e.textCut = pango_layout_is_ellipsized(layout);
    GtkAllocation inner{};
    gtk_widget_get_allocation(label, &inner);
    // Only a child label is measured against its own room; a label control is marked only if Pango
    // shortened its text.
    if (label != w && (e.textWidth > inner.width || e.textHeight > inner.height)) e.textCut = true;
  };
  for (const auto& r : reals_) {
    // Also false when a parent is hidden, so controls on pages not shown are left out.
    if (!gtk_widget_is_visible(r->outer)) continue;
    ControlExtent e;
    e.name = r->model->Name;
    GtkAllocation a{};
    gtk_widget_get_allocation(r->outer, &a);
    int x = 0, y = 0;
    // The corner is translated to the form, which puts controls inside and outside panels on one
    // scale.
    gtk_widget_translate_coordinates(r->outer, form_, 0, 0, &x, &y);
    e.bounds = Rect{x, y, x + a.width, y + a.height};
    textOf(r->outer, e);
    extents.push_back(std::move(e));
    // A list's rows, each a text of its own.
    if (r->model->Kind == ControlKind::ListBox) {
      for (gint k = 0;; ++k) {
        GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(r->inner), k);
        if (row == nullptr) break;
        ControlExtent item;
        item.name = r->model->Name + " row " + std::to_string(k);
        GtkAllocation ra{};
        gtk_widget_get_allocation(GTK_WIDGET(row), &ra);
        // Rows carry only a size; their bounds start at 0, 0 and are not form coordinates.
        item.bounds = Rect{0, 0, ra.width, ra.height};
        textOf(GTK_WIDGET(row), item);
        extents.push_back(std::move(item));
      }
    }
  }
  return extents;
}

// The size GTK has given the form, which may exceed the model's after GrowToFit; a default Size
// while there is no window.
Size LiveDialog::ClientSize() const {
  if (form_ == nullptr) return Size{};
  GtkAllocation a{};
  gtk_widget_get_allocation(form_, &a);
  return Size{a.width, a.height};
}

// Starts from the model's snapshot and overwrites what the widgets can tell themselves, so a
// difference from the model shows up. Kinds without a case keep the model's values, apart from
// visibility.
DialogSnapshot LiveDialog::ReadBack() const {
  DialogSnapshot snapshot = SnapshotOf(dialog_);
  snapshot.showing = window_ != nullptr && gtk_widget_get_visible(window_);
  // Entry i of both lists must be the same control, so SnapshotOf has to list the controls in the
  // order Create walks them. Without widgets reals_ is empty and the model's values remain.
  for (size_t i = 0; i < snapshot.controls.size() && i < reals_.size(); ++i) {
    ControlSnapshot& s = snapshot.controls[i];
    const Real& real = *reals_[i];
    s.visible = gtk_widget_is_visible(real.outer);
    switch (s.kind) {
      case ControlKind::Label:
        s.caption = gtk_label_get_text(GTK_LABEL(real.outer));
        s.face = FaceOf(GTK_LABEL(real.outer));
        break;
      case ControlKind::PushButton:
        s.caption = gtk_button_get_label(GTK_BUTTON(real.outer));
        break;
      case ControlKind::SpinEdit:
        s.text = gtk_entry_get_text(GTK_ENTRY(real.outer));
        break;
      case ControlKind::ScrollBar:
        s.position = static_cast<int32_t>(std::lround(gtk_range_get_value(GTK_RANGE(real.outer))));
        break;
      case ControlKind::ColourBox:
        // A drawing area has no colour to ask for, so this is the one recorded at the last Sync.
        s.colour = real.shown.Colour();
        break;
      case ControlKind::ListBox: {
        GtkListBox* box = GTK_LIST_BOX(real.inner);
        s.items.clear();
        s.selected.clear();
        for (gint k = 0;; ++k) {
          GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, k);
          if (row == nullptr) break;
          GtkWidget* label = gtk_bin_get_child(GTK_BIN(row));
          s.items.emplace_back(label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "");
          if (gtk_list_box_row_is_selected(row)) s.selected.push_back(static_cast<size_t>(k));
        }
        break;
      }
      default:
        break;
    }
  }
  return snapshot;
}

}  // namespace selv::gtk
