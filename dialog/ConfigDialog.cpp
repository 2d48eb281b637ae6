/*
 * Builds the modal configuration dialog, routes user input to its controls and settles what
 * becomes of the settings when it closes. The constructor creates the controls, lists them in
 * controls_, connects the handlers and only then asks the platform for the window. ShowModal puts
 * a snapshot in opening_ before it sets up the first page; OK drops that snapshot and saves, while
 * Cancel copies it back into the shared settings, flags and palette. Typing, spinning and
 * selecting change the control first and call its handler afterwards, so the handler reads the new
 * value.
 */
#include "dialog/ConfigDialog.h"

#include <algorithm>

#include "platform/KeyCodes.h"
#include "state/SettingsFile.h"

#ifndef SELV_EMAIL_ADDRESS
// A build can define each of these three macros itself; the text here is used only when it has
// not.
#define SELV_EMAIL_ADDRESS "selvarinth@example.org"
#endif
#ifndef SELV_HOME_PAGE
#define SELV_HOME_PAGE "http://selvarinth.example.org/"
#endif
#ifndef SELV_MIRROR_PAGE
#define SELV_MIRROR_PAGE "http://mirror.selvarinth.example.org/"
#endif

namespace selv {

namespace {

// Sets the size in points and leaves the face and the pixel height at ControlFont's defaults.
// Arial and PixelSansSerif below do the reverse: they set a pixel height and leave Points alone.
ControlFont SansSerif(int32_t points, Rgb colour = {0, 0, 0}) {
  ControlFont f;
  f.Points = points;
  f.Colour = colour;
  return f;
}

ControlFont LinkFont() {
  ControlFont f = SansSerif(8, Rgb{0, 0, 64});
  f.Underline = true;
  return f;
}

ControlFont Arial(int32_t pixels) {
  ControlFont f;
  f.Face = "Arial";
  f.PixelHeight = pixels;
  return f;
}

ControlFont PixelSansSerif(int32_t pixels) {
  ControlFont f;
  f.PixelHeight = pixels;
  return f;
}

// These three are text colours, one for each group of glow buttons: page buttons, palette tools
// and font tools.
const Rgb kPageButtonColour{32, 0, 96};
const Rgb kPaletteButtonColour{128, 0, 128};
const Rgb kFontButtonColour{128, 0, 0};
const Rgb kGlow{200, 220, 200};
const Rgb kSwatchStart{0, 128, 0};

// The title's pieces: large letters with their top at 11, small ones at 14,
// laid out from x = 22 with Arial's advance widths.
struct TitlePiece {
  const char* text;
  // Each piece has a fixed x, so a change to a text or a letter size means new positions for the
  // pieces after it.
  int32_t left;
  // Picks the height and the top together: 24 pixels at top 11 when set, otherwise 19 pixels at
  // top 14.
  bool large;
};
constexpr TitlePiece kTitle[] = {
    {"K", 22, true},    {"AVEX'S", 38, false}, {"P", 110, true},          {"LUGS", 126, false},
    {"III", 183, true}, {"(S", 210, true},     {"ELVARINTH", 234, false}, {")", 341, true},
};

}  // namespace

// The constructor makes these strings the captions of the link buttons, and the click handlers
// open the caption itself, so the text shown and the target opened cannot differ.
DialogAddresses BuildAddresses() {
  return DialogAddresses{SELV_EMAIL_ADDRESS, SELV_HOME_PAGE, SELV_MIRROR_PAGE};
}

// Members are built in the order the header declares them, whatever the order of this list. The
// header therefore declares each panel before the controls that take its address as their parent,
// and ctx_ after them all, so no control's initializer may use ctx_.
ConfigDialog::ConfigDialog(DialogContext context)
    : Version("Version", nullptr, 24, 38, "Version 3.05", SansSerif(10)),
      Comments("Comments", nullptr, 24, 54, "By the Selvarinth developers, December 2026", SansSerif(10)),
      Email("Email", nullptr, 28, 78, 53, 17, "[ E-Mail ]", SansSerif(8, kPageButtonColour)),
      Web("Web", nullptr, 78, 78, 51, 17, "[ WEB ]", SansSerif(8, kPageButtonColour)),
      Configure("Configure", nullptr, 124, 78, 77, 17, "[ True - Text ]", SansSerif(8, kPageButtonColour)),
      SelvColorPicker("SelvColorPicker", nullptr, 196, 78, 125, 17, "[ Selv - Color - Picker ]",
                      SansSerif(8, kPageButtonColour)),
      InfoLabel1("InfoLabel1", nullptr, 24, 104, "", SansSerif(10)),
      InfoLabel2("InfoLabel2", nullptr, 24, 168, "", SansSerif(10)),
      EmailBtn("EmailBtn", nullptr, 32, 120, 145, 17, BuildAddresses().email, LinkFont()),
      HomePageBtn("HomePageBtn", nullptr, 32, 120, 208, 17, BuildAddresses().homePage, LinkFont()),
      MirrorBtn("MirrorBtn", nullptr, 32, 136, 209, 17, BuildAddresses().mirror, LinkFont()),
      PreviewLabel("PreviewLabel", nullptr, 24, 208, "ABC abc 123", PixelSansSerif(24)),
      OkButton("Button1", 168, 232, 75, 25, "OK"),
      plColours("plColours", 16, 96, 361, 129),
      StepsBtn("StepsBtn", &plColours, 8, 8, 73, 17, "Step-by-Step", SansSerif(8, kPaletteButtonColour)),
      GradientBtn("GradientBtn", &plColours, 8, 24, 73, 17, "First-to-Last",
                  SansSerif(8, kPaletteButtonColour)),
      DarkerBtn("DarkerBtn", &plColours, 88, 8, 49, 17, "Darker", SansSerif(8, kPaletteButtonColour)),
      LighterBtn("LighterBtn", &plColours, 88, 24, 49, 17, "Lighter", SansSerif(8, kPaletteButtonColour)),
      MirroredBtn("MirroredBtn", &plColours, 144, 8, 57, 17, "Mirror", SansSerif(8, kPaletteButtonColour)),
      DefaultBtn("DefaultBtn", &plColours, 144, 24, 49, 17, "Default", SansSerif(8, kPaletteButtonColour)),
      SaveBtn("SaveBtn", &plColours, 208, 8, 73, 17, "Save Preset", SansSerif(8, kPaletteButtonColour)),
      LoadBtn("LoadBtn", &plColours, 209, 24, 72, 17, "Load Preset", SansSerif(8, kPaletteButtonColour)),
      LeftPalBtn("LeftPalBtn", &plColours, 1, 48, 14, 25, "<", SansSerif(10, kPaletteButtonColour)),
      RightPalBtn("RightPalBtn", &plColours, 271, 48, 13, 25, ">", SansSerif(10, kPaletteButtonColour)),
      BackDarkerBtn("BackDarkerBtn", &plColours, 1, 80, 14, 25, "<", SansSerif(10, kPaletteButtonColour)),
      PalettePreview("PaintBox1", &plColours, 16, 80, 256, 22),
      BackLighterBtn("BackLighterBtn", &plColours, 271, 80, 13, 25, ">", SansSerif(10, kPaletteButtonColour)),
      RedSpinEdit("SpinEdit1", &plColours, 304, 8, 49, 22),
      GreenSpinEdit("SpinEdit2", &plColours, 304, 32, 49, 22),
      BlueSpinEdit("SpinEdit3", &plColours, 303, 56, 49, 22),
      MixedColourBox("StaticText2", &plColours, 304, 83, 41, 38, Rgb{0, 0, 0}),
      TextColourSlider("TrackBar1", &plColours, 40, 112, 233, 16),
      plFonts("plFonts", 16, 96, 361, 113),
      SystemFonts("SystemFonts", &plFonts, 8, 8, 129, 97, false),
      AddFontBtn("AddFontBtn", &plFonts, 144, 8, 73, 17, "Add", SansSerif(8, kFontButtonColour)),
      DeleteFontBtn("DeleteFontBtn", &plFonts, 144, 24, 73, 17, "Delete", SansSerif(8, kFontButtonColour)),
      RefreshFontsBtn("RefreshFontsBtn", &plFonts, 144, 40, 73, 17, "Refresh",
                      SansSerif(8, kFontButtonColour)),
      SaveFontsBtn("SaveFontsBtn", &plFonts, 144, 72, 73, 17, "Save Fonts", SansSerif(8, kFontButtonColour)),
      LoadFontsBtn("LoadFontsBtn", &plFonts, 144, 88, 73, 17, "Load Fonts", SansSerif(8, kFontButtonColour)),
      SelvFonts("SelvFonts", &plFonts, 224, 8, 129, 97, true),
      ctx_(context) {
  int n = 0;
  for (const TitlePiece& piece : kTitle) {
    // The counter is raised before use, so the eight pieces are named Title1 to Title8.
    Title.push_back(std::make_unique<Label>("Title" + std::to_string(++n), nullptr, piece.left,
                                            piece.large ? 11 : 14, piece.text, Arial(piece.large ? 24 : 19)));
  }
  // The first box stands apart, 41 pixels before the second; the others follow at steps of 27,
  // which leaves gaps of 2 between boxes 25 wide. If kKeyColourCount grew without new entries
  // here, the added boxes would get 0 and lie on top of each other at the panel's left edge.
  const int32_t swatchLefts[kKeyColourCount] = {16, 57, 84, 111, 138, 165, 192, 219, 246};
  for (int k = 0; k < kKeyColourCount; ++k) {
    KeyColourBoxes.push_back(std::make_unique<ColourBox>("stColor" + std::to_string(k), &plColours,
                                                         swatchLefts[k], 48, 25, 25, kSwatchStart));
  }
  for (GlowButton* link : {&EmailBtn, &HomePageBtn, &MirrorBtn}) link->HandCursor = true;

  // Creation order: the form's controls, then each panel with its own.
  for (auto& label : Title) controls_.push_back(label.get());
  // controls_ holds plain pointers to members and to the elements of Title and KeyColourBoxes, so
  // those vectors must not lose an element while the dialog lives. A control left out of these
  // lists cannot be found by name, reached with Tab or given the glow colour.
  for (Control* c : std::initializer_list<Control*>{&Version, &Comments, &Email, &Web, &Configure,
                                                    &SelvColorPicker, &InfoLabel1, &InfoLabel2, &OkButton,
                                                    &EmailBtn, &HomePageBtn, &MirrorBtn, &plColours})
    controls_.push_back(c);
  for (Control* c :
       std::initializer_list<Control*>{&StepsBtn, &GradientBtn, &DarkerBtn, &LighterBtn, &MirroredBtn,
                                       &DefaultBtn, &SaveBtn, &LoadBtn, &LeftPalBtn})
    controls_.push_back(c);
  // The swatches go between LeftPalBtn and RightPalBtn, which is why the palette controls are
  // added in two lists.
  for (auto& swatch : KeyColourBoxes) controls_.push_back(swatch.get());
  for (Control* c : std::initializer_list<Control*>{
           &RightPalBtn, &BackDarkerBtn, &PalettePreview, &BackLighterBtn, &RedSpinEdit, &GreenSpinEdit,
           &BlueSpinEdit, &MixedColourBox, &TextColourSlider, &plFonts, &SystemFonts, &AddFontBtn,
           &DeleteFontBtn, &RefreshFontsBtn, &SaveFontsBtn, &LoadFontsBtn, &SelvFonts, &PreviewLabel})
    controls_.push_back(c);

  for (Control* c : controls_) {
    // Kind takes the place of a run-time type check here and in the input methods, so each cast is
    // valid only while Kind matches the control's real class.
    if (c->Kind == ControlKind::GlowButton) static_cast<GlowButton*>(c)->SetGlowColor(kGlow);
  }
  Wire();
  FormCreate();
  // This comes last because the window is handed the whole dialog: the controls, their handlers
  // and the preview picture must exist by then.
  window_ = ctx_.platform.CreateDialogWindow(*this);
}

ConfigDialog::~ConfigDialog() {
  // The window was created from this dialog, so it goes first. Left to the member destructors, it
  // would still exist after FormDestroy had freed the preview picture.
  window_.reset();
  FormDestroy();
}

void ConfigDialog::Wire() {
  // Turns a member function into a callback bound to this object. The callbacks hold the dialog's
  // address, so the object has to stay where it was built. The sender is passed on because several
  // controls share one handler, which tells them apart by it.
  auto handler = [this](void (ConfigDialog::*fn)(Control&)) {
    return [this, fn](Control& sender) { (this->*fn)(sender); };
  };
  for (GlowButton* b : {&Email, &Web, &Configure, &SelvColorPicker})
    b->OnClick = handler(&ConfigDialog::ShowPageOfButton);
  EmailBtn.OnClick = handler(&ConfigDialog::MailTheAddress);
  HomePageBtn.OnClick = handler(&ConfigDialog::OpenTheWebPage);
  MirrorBtn.OnClick = handler(&ConfigDialog::OpenTheWebPage);
  OkButton.OnClick = handler(&ConfigDialog::AcceptAndClose);
  for (GlowButton* b : {&StepsBtn, &GradientBtn, &DarkerBtn, &LighterBtn, &MirroredBtn, &DefaultBtn, &SaveBtn,
                        &LoadBtn, &LeftPalBtn, &RightPalBtn, &BackDarkerBtn, &BackLighterBtn})
    b->OnClick = handler(&ConfigDialog::RunPaletteTool);
  for (auto& swatch : KeyColourBoxes) swatch->OnClick = handler(&ConfigDialog::SetKeyColourToMix);
  for (SpinEdit* e : {&RedSpinEdit, &GreenSpinEdit, &BlueSpinEdit})
    e->OnChange = handler(&ConfigDialog::MixColourFromSpinEdits);
  TextColourSlider.OnChange = handler(&ConfigDialog::SetTextColourFromSlider);
  PalettePreview.OnPaint = handler(&ConfigDialog::PaintPalettePreview);
  for (GlowButton* b : {&AddFontBtn, &DeleteFontBtn, &RefreshFontsBtn, &SaveFontsBtn, &LoadFontsBtn})
    b->OnClick = handler(&ConfigDialog::RunFontListTool);
  SystemFonts.OnClick = handler(&ConfigDialog::PreviewSystemFont);
  SystemFonts.OnDblClick = handler(&ConfigDialog::AddSystemFontToList);
  SelvFonts.OnClick = handler(&ConfigDialog::PreviewChosenFont);
}

// Compares the exact name given at construction, which is not always the member's name: OkButton
// is found as "Button1" and PalettePreview as "PaintBox1". Returns null when nothing matches.
Control* ConfigDialog::Find(std::string_view name) const {
  for (Control* c : controls_)
    if (c->Name == name) return c;
  return nullptr;
}

std::string ConfigDialog::IniFileToRead() const { return SettingsFileToRead(ctx_.module, ctx_.platform); }

std::string ConfigDialog::IniFileToWrite() const { return SettingsFileToWrite(ctx_.module, ctx_.platform); }

ModalResult ConfigDialog::ShowModal() {
  // A dialog that is open already cannot open again.
  if (showing_ || !window_) return ModalResult::None;
  // Clears the result of the previous showing; KeyDown treats a result that is set as a sign that
  // the dialog is already closing.
  modalResult_ = ModalResult::None;
  pointer_ = nullptr;
  // The first control of the tab order has the focus when the dialog opens.
  focus_ = &OkButton;
  const Settings& s = ctx_.settings;
  // Taken before FormShow, because setting up the slider there can already store a changed text
  // colour. Cancelling thus brings back the value from before the dialog opened, not the one
  // adjusted to the slider.
  opening_ = Opening{s.PalettePreset, s.Divisor, s.TextColorIndex, ctx_.flags.PaletteRequested, ctx_.palette};
  FormShow();
  showing_ = true;
  window_->ShowModal();
  showing_ = false;
  // The pointer is no longer over any of its controls once it is gone.
  PointerOver(nullptr);
  // A dialog that closed without a result was cancelled.
  if (modalResult_ == ModalResult::None) Cancel();
  opening_.reset();
  return modalResult_;
}

void ConfigDialog::Cancel() {
  modalResult_ = ModalResult::Cancel;
  // Without a snapshot the dialog is not open, or OK or an earlier Cancel has already settled the
  // values, so nothing is put back.
  if (!opening_) return;
  Settings& s = ctx_.settings;
  s.PalettePreset = opening_->PalettePreset;
  s.Divisor = opening_->Divisor;
  s.TextColorIndex = opening_->TextColorIndex;
  ctx_.flags.PaletteRequested = opening_->PaletteRequested;
  // Restores the whole palette state at once, so that it agrees with the preset and the divisor
  // restored above. If the dialog opened on preset 2 and the user moved to 5, both the number and
  // the colours return to those of 2.
  ctx_.palette = opening_->palette;
  opening_.reset();
}

// --- Input -----------------------------------------------------------------

void ConfigDialog::PointerOver(Control* control) {
  // Movement within one control ends here, so a glow button gets a single enter for each visit.
  if (control == pointer_) return;
  Control* left = pointer_;
  // Updated before the two notifications, so that PointerControl already gives the new control
  // while they run. The leave is sent before the enter.
  pointer_ = control;
  if (left != nullptr && left->Kind == ControlKind::GlowButton) static_cast<GlowButton*>(left)->MouseLeave();
  if (control != nullptr && control->Kind == ControlKind::GlowButton)
    static_cast<GlowButton*>(control)->MouseEnter();
}

void ConfigDialog::MouseDown(GlowButton& button, MouseButton which) { button.MouseDown(which); }

void ConfigDialog::MouseUp(GlowButton& button, MouseButton which) { button.MouseUp(which); }

void ConfigDialog::Click(Control& control) {
  // The focus moves before the handler runs. If a spin edit loses it, its text is settled and its
  // change handler has run by the time the click acts on the values.
  if (control.Focusable()) FocusControl(&control);
  if (control.OnClick) control.OnClick(control);
}

void ConfigDialog::FocusControl(Control* control) {
  if (control == focus_) return;
  Control* left = focus_;
  // Set before the old control is dealt with, so that a change handler started below already sees
  // the new focus.
  focus_ = control;
  if (left != nullptr && left->Kind == ControlKind::SpinEdit) {
    auto& edit = static_cast<SpinEdit&>(*left);
    // The change handler runs again only when CheckValue returns true, so that what depends on the
    // number follows the text as it was settled.
    if (edit.CheckValue() && edit.OnChange) edit.OnChange(edit);
  }
}

void ConfigDialog::TypeText(SpinEdit& edit, std::string_view text) {
  FocusControl(&edit);
  // substr stops at the end of a shorter text, so only longer input is cut: with a MaxLength of 3,
  // "1234" becomes "123". The characters are not checked here; CheckValue runs when the focus
  // leaves.
  edit.Text = std::string(text.substr(0, edit.MaxLength));
  if (edit.OnChange) edit.OnChange(edit);
}

void ConfigDialog::Spin(SpinEdit& edit, bool up) {
  FocusControl(&edit);
  // With an Increment of 1, a value of 41 becomes 42 on the way up and 40 on the way down. The
  // change handler below runs after each step, even if the value ends up the same.
  edit.SetValue(edit.Value() + (up ? edit.Increment : -edit.Increment));
  if (edit.OnChange) edit.OnChange(edit);
}

// Items beyond the end of the list are skipped, and ItemIndex is assigned only from the first item
// given. In a list of three, {1, 7} selects item 1 and makes it current, while {7, 1} also selects
// item 1 but does not assign ItemIndex. An empty list of items clears the selection and still runs
// the click handler.
void ConfigDialog::SelectItems(ListBox& list, const std::vector<size_t>& items) {
  FocusControl(&list);
  for (size_t i = 0; i < list.Count(); ++i) list.SetSelected(i, false);
  for (size_t i : items)
    if (i < list.Count()) list.SetSelected(i, true);
  if (!items.empty() && items.front() < list.Count()) list.ItemIndex = static_cast<int32_t>(items.front());
  if (list.OnClick) list.OnClick(list);
}

void ConfigDialog::DoubleClickItem(ListBox& list, size_t item) {
  SelectItems(list, {item});
  if (list.OnDblClick) list.OnDblClick(list);
}

void ConfigDialog::ScrollTo(ScrollBar& bar, int32_t position) { bar.SetPosition(position); }

bool ConfigDialog::KeyDown(uint16_t key, bool shift) {
  // Enter on the focused "OK" button is that button's press, and so is Space.
  if ((key == key::kEnter || key == key::kSpace) && focus_ == &OkButton) {
    Click(OkButton);
    return true;
  }
  FormKeyDown(key);
  // FormKeyDown returns nothing, so its answer is read from the result: after Esc or Enter it is
  // Cancel, and the key must not reach a control as well.
  if (modalResult_ != ModalResult::None) return true;
  if (key == key::kTab) {
    MoveFocus(!shift);
    return true;
  }
  if (focus_ == nullptr) return false;
  const bool up = key == key::kUp, down = key == key::kDown;
  if (focus_->Kind == ControlKind::ListBox && (up || down)) {
    auto& list = static_cast<ListBox&>(*focus_);
    // An empty list takes the key but does nothing. Going on would make last -1, and std::clamp
    // needs a lower bound no greater than the upper one.
    if (list.Count() == 0) return true;
    const int32_t last = static_cast<int32_t>(list.Count()) - 1;
    // With no current item, either arrow goes to the first one. Otherwise the step stops at the
    // ends: with five items, Down on item 4 gives 5, which is cut back to 4.
    const int32_t next = std::clamp(list.ItemIndex < 0 ? 0 : list.ItemIndex + (down ? 1 : -1), 0, last);
    // An arrow replaces a selection of several items with the one it lands on, and the click
    // handler runs even when the end of the list held it in place.
    SelectItems(list, {static_cast<size_t>(next)});
    return true;
  }
  if (focus_->Kind == ControlKind::SpinEdit && (up || down)) {
    Spin(static_cast<SpinEdit&>(*focus_), up);
    return true;
  }
  if (focus_ == &TextColourSlider) {
    const int32_t at = TextColourSlider.Position();
    switch (key) {
      case key::kLeft:
      case key::kUp:
        ScrollTo(TextColourSlider, at - TextColourSlider.SmallChange);
        return true;
      case key::kRight:
      case key::kDown:
        ScrollTo(TextColourSlider, at + TextColourSlider.SmallChange);
        return true;
      case key::kPageUp:
        ScrollTo(TextColourSlider, at - TextColourSlider.LargeChange);
        return true;
      case key::kPageDown:
        ScrollTo(TextColourSlider, at + TextColourSlider.LargeChange);
        return true;
      case key::kHome:
        ScrollTo(TextColourSlider, TextColourSlider.Min);
        return true;
      case key::kEnd:
        ScrollTo(TextColourSlider, TextColourSlider.Max);
        return true;
      // A key that means nothing to the slider falls through to the false at the end, which leaves
      // it to the caller.
      default:
        break;
    }
  }
  return false;
}

void ConfigDialog::MoveFocus(bool forward) {
  // The controls that can take the focus and show, in the tab order.
  std::vector<Control*> order;
  // Collected anew for each Tab, since changing the page changes which controls show.
  for (Control* c : controls_) {
    if (c->Focusable() && c->Showing()) order.push_back(c);
  }
  if (order.empty()) return;
  // The size serves as "not found": the focus may be null, or on a control that a change of page
  // has hidden. Tab then starts at the first control and Shift+Tab at the last.
  size_t at = order.size();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == focus_) at = i;
  }
  size_t next = 0;
  if (at == order.size()) {
    next = forward ? 0 : order.size() - 1;
  } else {
    // Wraps at both ends. Adding the size before taking 1 away keeps the unsigned value from going
    // below zero: with five controls, back from 0 gives (0 + 5 - 1) % 5 = 4, and forward from 4
    // gives 5 % 5 = 0.
    next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  }
  FocusControl(order[next]);
}

void ConfigDialog::CloseBox() { Cancel(); }

// --- Form handlers -----------------------------------------------------------

void ConfigDialog::FormCreate() {
  // The picture is 260 pixels wide but the box that shows it only 256, so neither width can stand
  // in for the other.
  preview_ = ctx_.platform.CreatePicture(kPreviewWidth, kPreviewHeight);
  PalettePreview.Width = 256;
  PalettePreview.Height = 22;
}

// Preview() dereferences this pointer, so it must not be called after this.
void ConfigDialog::FormDestroy() { preview_.reset(); }

void ConfigDialog::FormShow() {
  // Passing the button as the sender selects its page, so each showing starts on the e-mail page
  // whatever page was open last.
  ShowPageOfButton(Email);
  // Setting the slider up is no move of the user's: the text colour is
  // stored within the slider's range, but no palette rebuild is requested,
  // which would replace the key colours edited in this showing.
  settingUp_ = true;
  TextColourSlider.SetPosition(ctx_.settings.TextColorIndex);
  // Cleared again at once, so that later moves of the slider count as the user's.
  settingUp_ = false;
}

void ConfigDialog::FormActivate() { ctx_.host.SetDisplayTimer(false); }

void ConfigDialog::FormDeactivate() { ctx_.host.SetDisplayTimer(true); }

void ConfigDialog::FormKeyDown(uint16_t key) {
  // Esc, and Enter anywhere but on "OK" (which takes it first), close the
  // dialog as the close box does.
  if (key == key::kEscape || key == key::kEnter) Cancel();
}

void ConfigDialog::ShowPageOfButton(Control& sender) {
  // Only the font page shows this label, so it is hidden first and that branch turns it back on.
  // Controls keep their state between pages, so each branch has to switch off the panels it does
  // not use.
  PreviewLabel.Visible = false;
  if (&sender == &Email) {
    EmailBtn.Visible = true;
    MirrorBtn.Visible = HomePageBtn.Visible = plColours.Visible = plFonts.Visible = false;
    InfoLabel1.Caption = "This is my E-Mail address:";
    InfoLabel2.Caption =
        "Tell me about any problems you find, why you like or dislike \n"
        "this plugin or anything else you find interesting :) ";
  } else if (&sender == &Web) {
    MirrorBtn.Visible = HomePageBtn.Visible = true;
    EmailBtn.Visible = plColours.Visible = plFonts.Visible = false;
    InfoLabel1.Caption = "Visit my home page, or its mirror when it is busy:";
    InfoLabel2.Caption =
        "There you will find how Kavex's Plugs are going, \n"
        "the latest news, screenshots and downloads.";
  } else if (&sender == &Configure) {
    // Calls the tool handler with the two buttons as senders, so opening the page does the same as
    // clicking "Refresh" and then "Load Fonts".
    RunFontListTool(RefreshFontsBtn);
    RunFontListTool(LoadFontsBtn);
    // The link buttons are not hidden here or on the palette page. They lie between y = 120 and
    // 153, under panels that start at 96, and PanelCovering reports them as covered.
    plFonts.Visible = PreviewLabel.Visible = true;
    plColours.Visible = false;
    InfoLabel1.Caption.clear();
    InfoLabel2.Caption.clear();
  } else {
    // Any of the three spin edits would do as the sender of this shared handler; the call mixes
    // the colour before the panel appears.
    MixColourFromSpinEdits(RedSpinEdit);
    ShowKeyColours();
    plColours.Visible = true;
    plFonts.Visible = false;
    InfoLabel1.Caption.clear();
    InfoLabel2.Caption.clear();
  }
}

namespace {

// The control's place in the dialog's client area.
Point OriginOf(const Control& control) {
  Point at{0, 0};
  // Positions are relative to the parent, so they are added up to the outermost control: StepsBtn
  // at (8, 8) on a panel at (16, 96) gives (24, 104).
  for (const Control* c = &control; c != nullptr; c = c->Parent) {
    at.x += c->Left;
    at.y += c->Top;
  }
  return at;
}

}  // namespace

const Control* ConfigDialog::PanelCovering(const Control& control) const {
  // Finds the outermost parent, so that a control's own panel, or a panel asked about itself, does
  // not count as covering it.
  const Control* onForm = &control;
  while (onForm->Parent != nullptr) onForm = onForm->Parent;
  const Point origin = OriginOf(control);
  // For EmailBtn, at (32, 120) and 145 by 17, integer division gives the centre (104, 128). That
  // lies inside plColours, which spans x 16 to 376 and y 96 to 224, so the button is covered while
  // that panel shows.
  const Point centre{origin.x + control.Width / 2, origin.y + control.Height / 2};
  for (const Control* panel : controls_) {
    if (panel->Kind != ControlKind::Panel || panel == onForm || !panel->Showing()) continue;
    const Point at = OriginOf(*panel);
    // The left and top edges belong to the panel; the position just past its width or height does
    // not.
    if (centre.x >= at.x && centre.x < at.x + panel->Width && centre.y >= at.y &&
        centre.y < at.y + panel->Height)
      return panel;
  }
  return nullptr;
}

void ConfigDialog::OpenInShell(std::string target) {
  ctx_.platform.ShellOpen(target);
  // The string is moved only after the shell call has used it, since it cannot be relied on
  // afterwards.
  shellRequests_.push_back(std::move(target));
}

void ConfigDialog::MailTheAddress(Control& sender) { OpenInShell("mailto:" + sender.Caption); }

void ConfigDialog::OpenTheWebPage(Control& sender) { OpenInShell(sender.Caption); }

void ConfigDialog::AcceptAndClose(Control&) {
  // With the result set to Ok, ShowModal does not treat the closing as a cancel.
  modalResult_ = ModalResult::Ok;
  // Dropping the snapshot makes the changes final: a Cancel that came later would find nothing to
  // put back.
  opening_.reset();
  // Before the run starts there is no picture to recolour, so the accepted palette is then only
  // saved.
  if (Picture8* bitmap = ctx_.host.DisplayBitmap())
    ApplyPalette(ctx_.palette, ctx_.settings.Divisor, *bitmap);
  // What the user accepted is written at once, so that a player that ends
  // without a proper Quit does not lose it.
  ctx_.host.SaveSettingsAndFonts();
}

}  // namespace selv
