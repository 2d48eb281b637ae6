// The configuration dialog's pages, its showing and its link buttons.
#include <string>
#include <vector>

#include "DialogFixture.h"

namespace selv {
namespace dialog_test {
namespace {

constexpr const char* kEmailInfo1 = "This is my E-Mail address:";
// The blank before the line break and the one after the smiley belong to the expected caption,
// because the comparison is exact.
constexpr const char* kEmailInfo2 =
    "Tell me about any problems you find, why you like or dislike \n"
    "this plugin or anything else you find interesting :) ";
constexpr const char* kWebInfo2 =
    "There you will find how Kavex's Plugs are going, \n"
    "the latest news, screenshots and downloads.";
// The web page's first line is the implementer's: any text but an empty one.
const char* const kAnyText = nullptr;

// Fixture for the tests that need no special setting: the plug-in has started and drawn before the
// test body runs. A test that must write an option before the start can't use it;
// DialogFirstShowing below derives from DialogFixture for that reason.
class ConfigDialogTest : public DialogFixture {
 protected:
  void SetUp() override {
    platform.SetScreenFontNames({"Verdana", "Arial"});
    StartAndDraw();
  }
  // Find's result is dereferenced and cast without a check, so the name must be that of a glow
  // button the dialog has. The page cases pass Web, Email, Configure and SelvColorPicker.
  GlowButton& PageButton(ConfigDialog& d, const std::string& name) {
    return static_cast<GlowButton&>(*d.Find(name));
  }
};

// --- Page switching ---------------------------------------------------------

struct PageCase {
  // Printed by PrintTo as the case's description when a test fails.
  const char* what;
  // An empty list checks the dialog just as it opened. The order counts, since the link buttons'
  // state depends on the pages passed on the way.
  std::vector<std::string> clicks;  // page buttons clicked after the dialog opened
  // The cases fill these by position, so a flag added or moved here shifts the values in the cases
  // below.
  bool email, homePage, mirror, colours, fonts, preview;
  const char* info1;  // kAnyText: any text but an empty one
  const char* info2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failure would print the case in GoogleTest's generic form.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class DialogPages : public ConfigDialogTest, public ::testing::WithParamInterface<PageCase> {};

// The checks run inside the callback given to Open, while the dialog is up. Showing() is expected
// to be true only for what the current page leaves visible, whatever pages came before.
TEST_P(DialogPages, ShowAndHideThePagesControls) {
  const PageCase& c = GetParam();
  Open([&](ConfigDialog& d) {
    for (const std::string& name : c.clicks) ClickOn(d, PageButton(d, name));
    EXPECT_EQ(d.EmailBtn.Showing(), c.email);
    EXPECT_EQ(d.HomePageBtn.Showing(), c.homePage);
    EXPECT_EQ(d.MirrorBtn.Showing(), c.mirror);
    EXPECT_EQ(d.plColours.Showing(), c.colours);
    EXPECT_EQ(d.plFonts.Showing(), c.fonts);
    EXPECT_EQ(d.PreviewLabel.Showing(), c.preview);
    // The panels' own controls show with them.
    EXPECT_EQ(d.RedSpinEdit.Showing(), c.colours);
    EXPECT_EQ(d.KeyColourBoxes[4]->Showing(), c.colours);
    EXPECT_EQ(d.TextColourSlider.Showing(), c.colours);
    EXPECT_EQ(d.SystemFonts.Showing(), c.fonts);
    EXPECT_EQ(d.SaveFontsBtn.Showing(), c.fonts);
    // This compares pointers, not text: the marker is null. An expected "" is a real pointer and
    // goes to the other branch, where the caption must be empty.
    if (c.info1 == kAnyText) {
      EXPECT_FALSE(d.InfoLabel1.Caption.empty());
    } else {
      EXPECT_EQ(d.InfoLabel1.Caption, c.info1);
    }
    EXPECT_EQ(d.InfoLabel2.Caption, c.info2);
    // What every page shows.
    for (Control* always :
         std::initializer_list<Control*>{&d.Version, &d.Comments, &d.Email, &d.Web, &d.Configure,
                                         &d.SelvColorPicker, &d.InfoLabel1, &d.InfoLabel2, &d.OkButton}) {
      EXPECT_TRUE(always->Showing()) << always->Name;
    }
    for (const auto& title : d.Title) EXPECT_TRUE(title->Showing()) << title->Name;
    // The callback closes the dialog itself, as the other callbacks here do by OK, the close box
    // or a key.
    d.Click(d.OkButton);
  });
}

// Several cases reach the same page by different ways, to catch controls left over from the page
// before. In "true-text after web" the home page and mirror buttons still count as showing and the
// e-mail button doesn't, while in plain "true-text" it is the reverse.
INSTANTIATE_TEST_SUITE_P(
    Pages, DialogPages,
    ::testing::Values(
        PageCase{"opening shows the e-mail page",
                 {},
                 true,
                 false,
                 false,
                 false,
                 false,
                 false,
                 kEmailInfo1,
                 kEmailInfo2},
        PageCase{"web", {"Web"}, false, true, true, false, false, false, kAnyText, kWebInfo2},
        PageCase{"e-mail again after web",
                 {"Web", "Email"},
                 true,
                 false,
                 false,
                 false,
                 false,
                 false,
                 kEmailInfo1,
                 kEmailInfo2},
        // The link buttons stay visible under the panels.
        PageCase{"true-text", {"Configure"}, true, false, false, false, true, true, "", ""},
        PageCase{"true-text after web", {"Web", "Configure"}, false, true, true, false, true, true, "", ""},
        PageCase{"colour picker", {"SelvColorPicker"}, true, false, false, true, false, false, "", ""},
        PageCase{"colour picker after true-text hides the sample",
                 {"Configure", "SelvColorPicker"},
                 true,
                 false,
                 false,
                 true,
                 false,
                 false,
                 "",
                 ""},
        PageCase{"true-text after colour picker",
                 {"SelvColorPicker", "Configure"},
                 true,
                 false,
                 false,
                 false,
                 true,
                 true,
                 "",
                 ""},
        PageCase{"web after true-text",
                 {"Configure", "Web"},
                 false,
                 true,
                 true,
                 false,
                 false,
                 false,
                 kAnyText,
                 kWebInfo2},
        PageCase{"e-mail after colour picker",
                 {"SelvColorPicker", "Email"},
                 true,
                 false,
                 false,
                 false,
                 false,
                 false,
                 kEmailInfo1,
                 kEmailInfo2}));

// Leaves the true-text page for each of the other three pages in turn and expects the sample to go
// with it.
TEST_F(ConfigDialogTest, ThePreviewSampleIsTheTrueTextPagesAlone) {
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.PreviewLabel.Caption, "ABC abc 123");
    ClickOn(d, d.Configure);
    EXPECT_TRUE(d.PreviewLabel.Showing());
    for (GlowButton* other : {&d.Email, &d.Web, &d.SelvColorPicker}) {
      // Goes back to the true-text page in each round. Without this the sample would already be
      // hidden in the second and third rounds, and the check after the next click would prove
      // nothing.
      ClickOn(d, d.Configure);
      ClickOn(d, *other);
      EXPECT_FALSE(d.PreviewLabel.Showing()) << other->Name;
    }
    d.Click(d.OkButton);
  });
}

// The dialog opens on the e-mail page, so the e-mail link still showing and the home page link
// still hidden mean that the right click on Web had no effect.
TEST_F(ConfigDialogTest, ARightClickOnAPageButtonSwitchesNothing) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.Web, MouseButton::Right);
    EXPECT_TRUE(d.EmailBtn.Showing());
    EXPECT_FALSE(d.HomePageBtn.Showing());
    d.Click(d.OkButton);
  });
}

// --- Showing --------------------------------------------------------------

TEST_F(ConfigDialogTest, EveryShowingStartsOnTheEmailPageAndKeepsTheControlsState) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    // Red and blue keep their starting 0, so the swatch clicked next takes the colour {0, 77, 0},
    // which the second showing looks for.
    d.TypeText(d.GreenSpinEdit, "77");
    d.Click(*d.KeyColourBoxes[5]);
    ClickOn(d, d.Configure);
    // Row 1 needs a list of at least two rows, which the fixture's font names provide.
    d.SelectItems(d.SystemFonts, {1});
    d.KeyDown(27);
  });
  Open([&](ConfigDialog& d) {
    // The first showing ended on the true-text page. Page and info text must be back at the e-mail
    // page, while the typed number, the painted swatch and the list selection must have survived.
    EXPECT_TRUE(d.EmailBtn.Showing());
    EXPECT_FALSE(d.plFonts.Showing());
    EXPECT_FALSE(d.plColours.Showing());
    EXPECT_FALSE(d.PreviewLabel.Showing());
    EXPECT_EQ(d.InfoLabel1.Caption, kEmailInfo1);
    EXPECT_EQ(d.GreenSpinEdit.Text, "77");
    EXPECT_EQ(d.KeyColourBoxes[5]->Colour, (Rgb{0, 77, 0}));
    EXPECT_EQ(d.SystemFonts.SelectedIndexes(), std::vector<size_t>{1});
    EXPECT_EQ(d.SystemFonts.ItemIndex, 1);
    d.CloseBox();
  });
  // Both showings must have been counted, and neither may still be open after its callback.
  EXPECT_EQ(platform.DialogsShown(), 2);
  EXPECT_EQ(platform.DialogsLeftOpen(), 0);
}

TEST_F(ConfigDialogTest, TheFocusIsOnOkWhenTheDialogOpens) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    // Typing here takes the focus away from OK, so the second showing proves that the focus is set
    // anew and not merely left where it was at the start.
    d.TypeText(d.RedSpinEdit, "5");
    d.CloseBox();
  });
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.FocusedControl(), &d.OkButton);
    d.CloseBox();
  });
}

// Before the colour page is first opened the swatches hold a fixed green and the three number
// boxes 0. Opening the page is what fills the swatches with the key colours.
TEST_F(ConfigDialogTest, TheSwatchesStartGreenUntilThePaletteIsShown) {
  Open([&](ConfigDialog& d) {
    for (const auto& swatch : d.KeyColourBoxes) EXPECT_EQ(swatch->Colour, (Rgb{0, 128, 0})) << swatch->Name;
    for (SpinEdit* edit : {&d.RedSpinEdit, &d.GreenSpinEdit, &d.BlueSpinEdit}) EXPECT_EQ(edit->Text, "0");
    ClickOn(d, d.SelvColorPicker);
    EXPECT_EQ(Swatches(d), KeyColours());
    d.CloseBox();
  });
}

struct SliderCase {
  int setting;  // TextColorIndex in the settings file
  // Where the slider must stand once the dialog is open: the setting limited to 1 to 128, so 200
  // gives 128.
  int32_t position;
  // What the settings must hold after opening and still hold after closing. It differs from the
  // position for 0, where the slider stands at 1 but 0 stays stored.
  uint8_t stored;
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << "TextColorIndex " << c.setting; }

// Derives from DialogFixture and not from ConfigDialogTest, whose SetUp would have started the
// plug-in before the case's setting could be written.
class DialogFirstShowing : public DialogFixture, public ::testing::WithParamInterface<SliderCase> {};

// Moving the slider as the dialog opens stores the text colour within the
// slider's range but is no move of the user's: no palette rebuild is asked
// for, which would replace the key colours edited in this showing.
TEST_P(DialogFirstShowing, MovesTheSliderToTheTextColourWithoutAPaletteRequest) {
  const SliderCase& c = GetParam();
  // Has to come before StartAndDraw, so that the setting is in place when the plug-in starts.
  SetOption("TextColorIndex", std::to_string(c.setting));
  StartAndDraw();
  // The flag must be clear beforehand, otherwise the checks below couldn't tell a request made by
  // the opening from an older one.
  ASSERT_FALSE(state->flags.PaletteRequested);
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.TextColourSlider.Position(), c.position);
    EXPECT_EQ(state->settings.TextColorIndex, c.stored);
    EXPECT_FALSE(state->flags.PaletteRequested);
    d.Click(d.OkButton);
  });
  // Closing with OK must not store another value or ask for a palette either.
  EXPECT_EQ(state->settings.TextColorIndex, c.stored);
  EXPECT_FALSE(state->flags.PaletteRequested);
}

// 1 and 128 are the ends of the range and pass unchanged. 200 and 255 lie above it: the slider
// stops at 128, and that 128 replaces the stored value.
INSTANTIATE_TEST_SUITE_P(TextColours, DialogFirstShowing,
                         ::testing::Values(SliderCase{64, 64, 64}, SliderCase{1, 1, 1},
                                           SliderCase{128, 128, 128}, SliderCase{200, 128, 128},
                                           SliderCase{2, 2, 2}, SliderCase{255, 128, 128},
                                           // 0 is limited to 1, where the slider stands: no change.
                                           SliderCase{0, 1, 0}));

TEST_F(ConfigDialogTest, ALaterShowingMovesTheSliderToAChangedTextColourWithoutAPaletteRequest) {
  // The first showing has its own slider move, checked above. It is got out of the way here so
  // that the later showings are tested alone.
  Open([&](ConfigDialog& d) { d.CloseBox(); });
  Frame();
  ASSERT_FALSE(state->flags.PaletteRequested);
  // With the text colour unchanged since the last showing, opening again must not ask for a
  // palette.
  Open([&](ConfigDialog& d) {
    EXPECT_FALSE(state->flags.PaletteRequested);
    d.CloseBox();
  });
  // Changed directly in the state between two showings, so the slider still stands at the old
  // value when the dialog opens again.
  state->settings.TextColorIndex = 100;
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.TextColourSlider.Position(), 100);
    EXPECT_FALSE(state->flags.PaletteRequested);
    // The user's move afterwards is a move of the slider as ever.
    d.ScrollTo(d.TextColourSlider, 90);
    // The contrast to the check before it: the same slider does set the flag when the move comes
    // from ScrollTo, so the flag stayed clear on opening for a reason and not because the slider
    // is dead.
    EXPECT_TRUE(state->flags.PaletteRequested);
    d.Click(d.OkButton);
  });
  EXPECT_EQ(state->settings.TextColorIndex, 90);
}

// --- Links --------------------------------------------------------------------

TEST_F(ConfigDialogTest, LinkButtonsShowTheBuildsAddressesAndHandThemToTheShell) {
  // The expected addresses are asked of the build, so the test holds whatever addresses a build is
  // given.
  const DialogAddresses addresses = BuildAddresses();
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.EmailBtn.Caption, addresses.email);
    EXPECT_EQ(d.HomePageBtn.Caption, addresses.homePage);
    EXPECT_EQ(d.MirrorBtn.Caption, addresses.mirror);
    // The e-mail link is clicked while its page is open; the click on Web then hides it and shows
    // the other two.
    ClickOn(d, d.EmailBtn);
    ClickOn(d, d.Web);
    ClickOn(d, d.HomePageBtn);
    ClickOn(d, d.MirrorBtn);
    d.Click(d.OkButton);
  });
  // One request per click, in click order. The mail address gets the prefix "mailto:", the two web
  // addresses are handed over as they are.
  EXPECT_EQ(platform.ShellRequests(),
            (std::vector<std::string>{"mailto:" + addresses.email, addresses.homePage, addresses.mirror}));
}

TEST_F(ConfigDialogTest, ALinkActsOnItsCaption) {
  Open([&](ConfigDialog& d) {
    // Replacing the caption must change the address opened, which shows that the caption itself is
    // what the click uses and not a separate copy.
    d.EmailBtn.Caption = "someone@elsewhere.example";
    ClickOn(d, d.EmailBtn);
    ClickOn(d, d.Web);
    d.MirrorBtn.Caption = "http://other.example/";
    ClickOn(d, d.MirrorBtn);
    d.Click(d.OkButton);
  });
  EXPECT_EQ(platform.ShellRequests(),
            (std::vector<std::string>{"mailto:someone@elsewhere.example", "http://other.example/"}));
}

// Two ways of not clicking a link: the wrong button, and a left press whose release comes after
// the pointer has left.
TEST_F(ConfigDialogTest, ALinkPressedAndReleasedElsewhereOpensNothing) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.EmailBtn, MouseButton::Right);
    d.PointerOver(&d.EmailBtn);
    d.MouseDown(d.EmailBtn, MouseButton::Left);
    d.PointerOver(nullptr);
    // The release is still delivered to the button that was pressed, but with the pointer over no
    // control it must not count as a click.
    d.MouseUp(d.EmailBtn, MouseButton::Left);
    d.Click(d.OkButton);
  });
  EXPECT_TRUE(platform.ShellRequests().empty());
}

// --- Look -----------------------------------------------------------------------

TEST_F(ConfigDialogTest, TheTitleHasLargeCapitalsAndSmallLetters) {
  std::string letters;
  std::string capitals;
  for (const auto& piece : Dialog().Title) {
    letters += piece->Caption;
    const bool large = piece->Font.PixelHeight == 24;
    EXPECT_EQ(piece->Font.Face, "Arial");
    // The smaller pieces sit 3 pixels lower than the large ones.
    EXPECT_EQ(piece->Top, large ? 11 : 14) << piece->Caption;
    if (large) {
      capitals += piece->Caption;
    } else {
      EXPECT_EQ(piece->Font.PixelHeight, 19) << piece->Caption;
    }
  }
  EXPECT_EQ(letters, "KAVEX'SPLUGSIII(SELVARINTH)");
  // The numeral and the brackets are large too, not just the initials.
  EXPECT_EQ(capitals, "KPIII(S)");
  EXPECT_EQ(Dialog().Title.front()->Left, 22);
}

TEST_F(ConfigDialogTest, ButtonsColoursAndCaptions) {
  struct Look {
    const char* name;
    const char* caption;
    Rgb font;
    int32_t points;
  };
  // One font colour per group of buttons: page buttons, palette page, fonts page and links.
  const Rgb page{32, 0, 96}, palette{128, 0, 128}, fonts{128, 0, 0}, link{0, 0, 64};
  const Look looks[] = {
      {"Email", "[ E-Mail ]", page, 8},          {"Web", "[ WEB ]", page, 8},
      {"Configure", "[ True - Text ]", page, 8}, {"SelvColorPicker", "[ Selv - Color - Picker ]", page, 8},
      {"StepsBtn", "Step-by-Step", palette, 8},  {"GradientBtn", "First-to-Last", palette, 8},
      {"DarkerBtn", "Darker", palette, 8},       {"LighterBtn", "Lighter", palette, 8},
      {"MirroredBtn", "Mirror", palette, 8},     {"DefaultBtn", "Default", palette, 8},
      {"SaveBtn", "Save Preset", palette, 8},    {"LoadBtn", "Load Preset", palette, 8},
      {"LeftPalBtn", "<", palette, 10},          {"RightPalBtn", ">", palette, 10},
      {"BackDarkerBtn", "<", palette, 10},       {"BackLighterBtn", ">", palette, 10},
      {"AddFontBtn", "Add", fonts, 8},           {"DeleteFontBtn", "Delete", fonts, 8},
      {"RefreshFontsBtn", "Refresh", fonts, 8},  {"SaveFontsBtn", "Save Fonts", fonts, 8},
      {"LoadFontsBtn", "Load Fonts", fonts, 8},
  };
  for (const Look& look : looks) {
    Control* c = Dialog().Find(look.name);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(c, nullptr) << look.name;
    ASSERT_EQ(c->Kind, ControlKind::GlowButton) << look.name;
    EXPECT_EQ(c->Caption, look.caption) << look.name;
    EXPECT_EQ(c->Font.Colour, look.font) << look.name;
    EXPECT_EQ(c->Font.Points, look.points) << look.name;
    EXPECT_EQ(c->Font.Face, "MS Sans Serif") << look.name;
  }
  for (GlowButton* b : {&Dialog().EmailBtn, &Dialog().HomePageBtn, &Dialog().MirrorBtn}) {
    EXPECT_EQ(b->Font.Colour, link) << b->Name;
    EXPECT_TRUE(b->Font.Underline) << b->Name;
    EXPECT_TRUE(b->HandCursor) << b->Name;
  }
  // Counts the glow buttons among the dialog's controls. The table has 21 rows and the links are
  // three, so a new glow button breaks the total of 24 until it is added here.
  int glowButtons = 0;
  for (Control* c : Dialog().Controls()) {
    if (c->Kind != ControlKind::GlowButton) continue;
    ++glowButtons;
    // The cast holds because other kinds were skipped just above.
    const auto& b = static_cast<const GlowButton&>(*c);
    EXPECT_EQ(b.GlowColor(), (Rgb{200, 220, 200})) << b.Name;
    EXPECT_FALSE(b.Flat) << b.Name;
  }
  // The four page buttons, three links, twelve palette and five font buttons.
  EXPECT_EQ(glowButtons, 24);
}

TEST_F(ConfigDialogTest, OkIsTheOnlyPushButtonAndFirstInTheTabOrder) {
  const Control* first = nullptr;
  for (Control* c : Dialog().Controls()) {
    // Takes the first focusable control in the order of Controls(), which stands for the tab order
    // here. A focusable control created before OK would fail the test.
    if (c->Focusable() && first == nullptr) first = c;
    if (c->Kind == ControlKind::PushButton) {
      EXPECT_EQ(c, &Dialog().OkButton);
    }
  }
  EXPECT_EQ(first, &Dialog().OkButton);
  EXPECT_EQ(Dialog().OkButton.Caption, "OK");
  EXPECT_EQ(Dialog().Caption, "About Selvarinth");
}

// The picture is four pixels wider than the box that shows it, so the two widths are checked apart
// and must not be made equal.
TEST_F(ConfigDialogTest, ThePreviewIs260By22AndItsBox256By22) {
  EXPECT_EQ(Dialog().Preview().Width(), 260);
  EXPECT_EQ(Dialog().Preview().Height(), 22);
  EXPECT_EQ(Dialog().PalettePreview.Width, 256);
  EXPECT_EQ(Dialog().PalettePreview.Height, 22);
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
