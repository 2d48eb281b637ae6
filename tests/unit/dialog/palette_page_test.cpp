// The palette editor page: its twelve buttons, the swatches, the spin edits,
// the text colour slider and the two-row preview.
#include <optional>
#include <string>
#include <vector>

#include "DialogFixture.h"

namespace selv {
namespace dialog_test {
namespace {

// Colours no scheme produces, with components near both ends of the range.
const Keys kSaved = {{{10, 20, 30},
                      {40, 50, 60},
                      {70, 80, 90},
                      {100, 110, 120},
                      {130, 140, 150},
                      {160, 170, 180},
                      {190, 200, 210},
                      {220, 230, 240},
                      {250, 5, 128}}};
// Differs from kSaved in every key colour, so a result shows whether it came from the file as
// rewritten or from colours loaded earlier.
const Keys kOther = {{{200, 0, 100},
                      {190, 3, 101},
                      {180, 6, 102},
                      {170, 9, 103},
                      {160, 12, 104},
                      {150, 15, 105},
                      {140, 18, 106},
                      {130, 21, 107},
                      {120, 24, 108}}};

class PalettePageTest : public DialogFixture {
 protected:
  // Runs before each test body, so the font list is in place by the time a test draws or opens the
  // dialog.
  void SetUp() override { platform.SetScreenFontNames({"Arial"}); }

  // Looks a button up by name, so that tables can hold names instead of members. The cast is not
  // checked at run time, so the name has to be that of a glow button.
  GlowButton& Button(ConfigDialog& d, const std::string& name) {
    Control* c = d.Find(name);
    EXPECT_NE(c, nullptr) << name;
    return static_cast<GlowButton&>(*c);
  }
  // The pixels of the preview's lower row of rectangles at the column.
  static uint8_t LowerIndex(const ConfigDialog& d, int32_t column) { return d.Preview().Row(15)[column]; }
};

// --- The twelve buttons --------------------------------------------------------

// The state each button starts from: preset 3 saved as kSaved and loaded by
// the first frame, Divisor 2, the page opened (swatches kSaved), "Darker"
// clicked (key colours kSaved darker, swatches unchanged), and then preset
// 3 in the file replaced by kOther.
struct ButtonCase {
  const char* button;
  // The key colours after the click, from the swatches S, the key colours
  // K before it and the saved preset Q.
  std::function<Keys(const Keys& s, const Keys& k, const Keys& q)> keys;
  bool swatchesShowKeys;  // the swatches show the new key colours
  // The preset and divisor are the values expected after the click, starting from 3 and 2. A
  // button that touches neither repeats those numbers.
  uint8_t preset;
  uint8_t divisor;
  // Whether the click must change the preview's version. The preview's content is compared with
  // the key colours in either case.
  bool redraws;
  bool saves;  // preset 3 in the file becomes the key colours
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button; }

// Joins the dialog fixture with the table of cases, so each button gets a dialog and state of its
// own.
class PaletteButtons : public PalettePageTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PaletteButtons, ChangeKeyColoursPresetDivisorAndPreviewByTheirRule) {
  const ButtonCase& c = GetParam();
  // The options and the saved preset have to exist before StartAndDraw, which loads them. The
  // assertion after it confirms that the preset was really taken.
  SetOption("Selvarinth", "3");
  SetOption("Divisor", "2");
  WritePreset(3, kSaved);
  StartAndDraw();
  ASSERT_EQ(KeyColours(), kSaved);
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.DarkerBtn);
    const Keys before = KeyColours();
    ASSERT_EQ(before, Shifted(kSaved, -16));
    ASSERT_EQ(Swatches(d), kSaved);
    // From here the swatches, the key colours and the file hold three different sets, so the
    // result of a click shows which of them the button reads.
    WritePreset(3, kOther);
    // Cleared just before the click, so that the check below sees only a request made by the
    // button itself.
    state->flags.PaletteRequested = false;
    const uint32_t version = d.PreviewVersion();

    ClickOn(d, Button(d, c.button));

    // kSaved can stand for the swatches because they were asserted equal to it just before the
    // click.
    const Keys expected = c.keys(kSaved, before, kOther);
    EXPECT_EQ(KeyColours(), expected);
    EXPECT_EQ(Swatches(d), c.swatchesShowKeys ? expected : kSaved);
    EXPECT_EQ(state->settings.PalettePreset, c.preset);
    EXPECT_EQ(state->settings.Divisor, c.divisor);
    EXPECT_EQ(d.PreviewVersion() != version, c.redraws);
    // Checked for Save too, which does not redraw: its preview must already match the key colours.
    EXPECT_EQ(TableOf(d.Preview()), PaletteOf(expected, c.divisor));
    EXPECT_FALSE(state->flags.PaletteRequested);
    EXPECT_EQ(ReadPreset(3), c.saves ? expected : kOther);
    // No button saves another preset.
    EXPECT_EQ(ReadPreset(2), std::nullopt);
    // Presets 2 and 4 are where the arrow buttons lead from 3. Neither was ever written, so moving
    // to one must not create it.
    EXPECT_EQ(ReadPreset(4), std::nullopt);
    d.CloseBox();
  });
}

// The rule of the step by step button: the key colours of the moment are ignored and the swatches
// are taken as they are.
Keys FromSwatches(const Keys& s, const Keys&, const Keys&) { return s; }
Keys Unchanged(const Keys&, const Keys& k, const Keys&) { return k; }

// Four buttons bring the swatches into line with the key colours: steps, load and the two preset
// arrows. The others leave them alone, which is what lets the steps button go back. Only Save
// writes the file, and it alone does not redraw. The last two change just the divisor, from 2 to 3
// or 1, and with it the preview's table.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PaletteButtons,
    ::testing::Values(
        ButtonCase{"StepsBtn", FromSwatches, true, 3, 2, true, false},
        ButtonCase{"GradientBtn", [](const Keys&, const Keys& k, const Keys&) { return FirstToLastOf(k); },
                   false, 3, 2, true, false},
        ButtonCase{"DarkerBtn", [](const Keys&, const Keys& k, const Keys&) { return Shifted(k, -16); },
                   false, 3, 2, true, false},
        ButtonCase{"LighterBtn", [](const Keys&, const Keys& k, const Keys&) { return Shifted(k, 16); },
                   false, 3, 2, true, false},
        ButtonCase{"MirroredBtn", [](const Keys&, const Keys& k, const Keys&) { return Mirrored(k); }, false,
                   3, 2, true, false},
        ButtonCase{"DefaultBtn", [](const Keys&, const Keys&, const Keys&) { return kSchemeKeys[3]; }, false,
                   3, 2, true, false},
        ButtonCase{"SaveBtn", Unchanged, false, 3, 2, false, true},
        ButtonCase{"LoadBtn", [](const Keys&, const Keys&, const Keys& q) { return q; }, true, 3, 2, true,
                   false},
        ButtonCase{"LeftPalBtn", [](const Keys&, const Keys&, const Keys&) { return kSchemeKeys[2]; }, true,
                   2, 2, true, false},
        ButtonCase{"RightPalBtn", [](const Keys&, const Keys&, const Keys&) { return kSchemeKeys[4]; }, true,
                   4, 2, true, false},
        ButtonCase{"BackDarkerBtn", Unchanged, false, 3, 3, true, false},
        ButtonCase{"BackLighterBtn", Unchanged, false, 3, 1, true, false}));

// All ten presets are saved with the same foreign colours, so an arrow that read the file would
// show kSaved instead of the built-in scheme.
TEST_F(PalettePageTest, PresetArrowsWrapAndShowTheBuiltInSchemeOverASavedPreset) {
  for (int preset = 0; preset < 10; ++preset) WritePreset(preset, kSaved);
  StartAndDraw();
  struct Case {
    uint8_t from;
    const char* button;
    uint8_t to;
  };
  const Case cases[] = {
      {9, "RightPalBtn", 0}, {0, "LeftPalBtn", 9},  {5, "RightPalBtn", 6},
      {5, "LeftPalBtn", 4},  {8, "RightPalBtn", 9}, {1, "LeftPalBtn", 0},
  };
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
      // The starting preset is set directly in the settings, so the cases do not depend on each
      // other's results.
      state->settings.PalettePreset = c.from;
      ClickOn(d, Button(d, c.button));
      EXPECT_EQ(state->settings.PalettePreset, c.to);
      EXPECT_EQ(KeyColours(), kSchemeKeys[c.to]);
      EXPECT_EQ(Swatches(d), kSchemeKeys[c.to]);
      EXPECT_EQ(TableOf(d.Preview()), PaletteOf(kSchemeKeys[c.to], state->settings.Divisor));
    }
    d.CloseBox();
  });
  // The saved presets are left as they were.
  for (int preset = 0; preset < 10; ++preset) EXPECT_EQ(ReadPreset(preset), kSaved) << preset;
}

// Darker adds one and turns anything above 4 into 1, so 4, 5 and 255 all lead to 1. Lighter
// subtracts one and turns anything below 1 into 4, so both 0 and 1 lead to 4. It does not pull
// high values into the range: 255 becomes 254.
TEST_F(PalettePageTest, DivisorArrowsStepTheDimRampAndWrap) {
  StartAndDraw();
  struct Case {
    uint8_t from;
    const char* button;
    uint8_t to;
  };
  const Case cases[] = {
      {0, "BackDarkerBtn", 1},   {0, "BackLighterBtn", 4},     {1, "BackDarkerBtn", 2},
      {2, "BackDarkerBtn", 3},   {3, "BackDarkerBtn", 4},      {4, "BackDarkerBtn", 1},
      {4, "BackLighterBtn", 3},  {3, "BackLighterBtn", 2},     {2, "BackLighterBtn", 1},
      {1, "BackLighterBtn", 4},  {5, "BackDarkerBtn", 1},      {5, "BackLighterBtn", 4},
      {255, "BackDarkerBtn", 1}, {255, "BackLighterBtn", 254},
  };
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    // Taken once before the loop, since no divisor click may change the key colours, however many
    // follow each other.
    const Keys keys = KeyColours();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
      state->settings.Divisor = c.from;
      ClickOn(d, Button(d, c.button));
      EXPECT_EQ(state->settings.Divisor, c.to);
      EXPECT_EQ(KeyColours(), keys);
      EXPECT_EQ(TableOf(d.Preview()), PaletteOf(keys, c.to));
    }
    d.CloseBox();
  });
}

// Darker leaves the swatches as they were, so one click on the steps button takes back any number
// of darker clicks by copying, without reversing the arithmetic.
TEST_F(PalettePageTest, StepByStepUndoesDarker) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    const Keys shown = KeyColours();
    ClickOn(d, d.DarkerBtn);
    ClickOn(d, d.DarkerBtn);
    // Shows that the second click worked on the result of the first and did not start again from
    // the swatches.
    ASSERT_EQ(KeyColours(), Shifted(Shifted(shown, -16), -16));
    ClickOn(d, d.StepsBtn);
    EXPECT_EQ(KeyColours(), shown);
    EXPECT_EQ(Swatches(d), shown);
    EXPECT_EQ(TableOf(d.Preview()), PaletteOf(shown, state->settings.Divisor));
    d.CloseBox();
  });
}

TEST_F(PalettePageTest, ASwatchClickTakesTheMixedColour) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    Keys expected = KeyColours();
    d.TypeText(d.RedSpinEdit, "255");
    d.TypeText(d.GreenSpinEdit, "0");
    d.TypeText(d.BlueSpinEdit, "0");
    ASSERT_EQ(d.MixedColourBox.Colour, (Rgb{255, 0, 0}));
    // The mixed colour goes both into the swatch and into the key colour of the same index, and
    // the preview's table follows at once.
    d.Click(*d.KeyColourBoxes[3]);
    expected[3] = Rgb{255, 0, 0};
    EXPECT_EQ(KeyColours(), expected);
    EXPECT_EQ(d.KeyColourBoxes[3]->Colour, (Rgb{255, 0, 0}));

    const Table table = TableOf(d.Preview());
    EXPECT_EQ(table, PaletteOf(expected, state->settings.Divisor));
    // Key colour 3 fills entries 175 and 176; the ramps on either side run
    // from key colour 2 at 160 and toward key colour 4 at 191.
    EXPECT_EQ(table[175], EntryOf(Rgb{255, 0, 0}));
    EXPECT_EQ(table[176], EntryOf(Rgb{255, 0, 0}));
    EXPECT_EQ(table[160], EntryOf(expected[2]));
    EXPECT_EQ(table[191], EntryOf(expected[4]));
    // The ends are checked above, so t runs from 1 to 14. Red goes from key colour 2 to 255 in
    // fifteenths: from 100, t = 3 gives (1500 + 155 * 3) / 15 = 131. Green falls to 0: from 60, t
    // = 5 gives 60 * 10 / 15 = 40.
    for (int t = 1; t < 15; ++t) {
      const PaletteEntry& e = table[static_cast<size_t>(160 + t)];
      EXPECT_EQ(e.red, RoundedQuotient(15 * expected[2].red + (255 - expected[2].red) * t, 15)) << t;
      EXPECT_EQ(e.green, RoundedQuotient(expected[2].green * (15 - t), 15)) << t;
    }
    // The upper row shows them at the dim factor.
    const uint8_t dimRed = RoundedQuotient(255 * DimFifths(state->settings.Divisor), 5);
    // The dim entries lie 128 below their full counterparts: 175 - 128 = 47 and 176 - 128 = 48.
    // Green and blue are 0 and stay so at any factor.
    EXPECT_EQ(table[47], (PaletteEntry{dimRed, 0, 0, 0}));
    EXPECT_EQ(table[48], (PaletteEntry{dimRed, 0, 0, 0}));
    // Entry 175 keeps columns 94 and 95 of the lower row, 176 columns 96 and 97.
    for (int32_t column : {94, 95}) EXPECT_EQ(LowerIndex(d, column), 175) << column;
    // Each entry is two columns wide and the lower row starts at entry 128: column 96 gives 128 +
    // 96 / 2 = 176.
    for (int32_t column : {96, 97}) EXPECT_EQ(LowerIndex(d, column), 176) << column;
    d.CloseBox();
  });
}

// Only green is typed, so the expected colour relies on the red and blue edits standing at 0. Two
// swatches take the same mix, the first and the last, so a click does not use it up.
TEST_F(PalettePageTest, OnlyTheClickedSwatchTakesTheMixedColour) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    const Keys shown = KeyColours();
    d.TypeText(d.GreenSpinEdit, "200");
    d.Click(*d.KeyColourBoxes[0]);
    d.Click(*d.KeyColourBoxes[8]);
    Keys expected = shown;
    expected[0] = expected[8] = Rgb{0, 200, 0};
    EXPECT_EQ(Swatches(d), expected);
    EXPECT_EQ(KeyColours(), expected);
    d.CloseBox();
  });
}

TEST_F(PalettePageTest, ThePreviewShowsEachEntryInItsRectangles) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    Picture8& preview = d.Preview();
    // Columns beyond the paint box's 256 and the last rectangle are never drawn.
    for (int32_t y = 0; y < preview.Height(); ++y) {
      // Marks the columns past 256 before a redraw. If the mark is still there afterwards, the
      // drawing did not reach them.
      for (int32_t x = 257; x < preview.Width(); ++x) preview.Row(y)[x] = 0xAB;
    }
    // Any button that redraws would do here; the click makes the preview draw over the marked
    // picture.
    ClickOn(d, d.DefaultBtn);
    for (int32_t y = 0; y < 22; ++y) {
      for (int32_t x = 0; x <= 256; ++x) {
        // Two columns for each entry, with column 256 held at the last one: 256 / 2 = 128 becomes
        // 127. Rows 0 to 10 show entries 0 to 127, rows 11 to 21 entries 128 to 255.
        const int entry = std::min(x / 2, 127);
        const int expected = y <= 10 ? entry : 128 + entry;
        ASSERT_EQ(preview.Row(y)[x], expected) << "row " << y << " column " << x;
      }
      for (int32_t x = 257; x < preview.Width(); ++x) ASSERT_EQ(preview.Row(y)[x], 0xAB) << y << ", " << x;
    }
    EXPECT_EQ(TableOf(preview), PaletteOf(KeyColours(), state->settings.Divisor));

    // Painting the box draws the preview again.
    preview.Row(3)[20] = 0xCD;
    // One damaged pixel in each row of rectangles. Redrawing must restore 20 / 2 = 10 in the upper
    // and 128 + 200 / 2 = 228 in the lower.
    preview.Row(18)[200] = 0xCD;
    const uint32_t version = d.PreviewVersion();
    d.PaintPalettePreview(d.PalettePreview);
    EXPECT_NE(d.PreviewVersion(), version);
    EXPECT_EQ(preview.Row(3)[20], 10);
    EXPECT_EQ(preview.Row(18)[200], 228);
    d.CloseBox();
  });
}

// Follows an edited colour through the file and back, and then looks at the file itself once the
// dialog is closed.
TEST_F(PalettePageTest, SaveThenLoadShowsTheSavedColoursInTheSwatches) {
  SetOption("Selvarinth", "6");
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.TypeText(d.RedSpinEdit, "33");
    d.TypeText(d.GreenSpinEdit, "44");
    d.TypeText(d.BlueSpinEdit, "55");
    d.Click(*d.KeyColourBoxes[7]);
    const Keys edited = KeyColours();
    ClickOn(d, d.SaveBtn);
    EXPECT_EQ(ReadPreset(6), edited);
    // These two clicks move the key colours away from the saved ones; without them the load could
    // do nothing and the test would still pass.
    ClickOn(d, d.DefaultBtn);
    ClickOn(d, d.LighterBtn);
    ASSERT_NE(KeyColours(), edited);
    ClickOn(d, d.LoadBtn);
    EXPECT_EQ(KeyColours(), edited);
    EXPECT_EQ(Swatches(d), edited);
    EXPECT_EQ(TableOf(d.Preview()), PaletteOf(edited, state->settings.Divisor));
    d.CloseBox();
  });
  // The saved preset is the one the next run starts from.
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv6", "r7").value_or(""), "33");
  // Read directly from the file, which fixes its layout: the section carries the preset number,
  // the key a colour letter and the number of the key colour.
  EXPECT_EQ(posix::ReadIniValue(PresetFile(), "Selv6", "b7").value_or(""), "55");
}

// --- Spin edits ------------------------------------------------------------

TEST_F(PalettePageTest, TypedTextMixesItsLowEightBitsAndIsLimitedOnBlur) {
  StartAndDraw();
  struct Case {
    const char* typed;
    const char* text;  // as typed, cut to three characters
    uint8_t red;       // of the mixed colour while focused
    const char* limited;
    uint8_t redLimited;
  };
  // While the edit has the focus only the low eight bits count: 300 - 256 = 44, 999 - 768 = 231
  // and -5 + 256 = 251. Text that is not a whole number, such as "7x", counts as 0. On blur the
  // number is limited to 0 to 255 instead, so 300 becomes 255 and -5 becomes 0.
  const Case cases[] = {
      {"300", "300", 44, "255", 255},  {"12345", "123", 123, "123", 123}, {"999", "999", 231, "255", 255},
      {"256", "256", 0, "255", 255},   {"abc", "abc", 0, "0", 0},         {"", "", 0, "0", 0},
      {"7x", "7x", 0, "0", 0},         {"-5", "-5", 251, "0", 0},         {"0", "0", 0, "0", 0},
      {"200", "200", 200, "200", 200},
  };
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    // Green and blue get different values that must stay put, so a change to the wrong component
    // would show.
    d.TypeText(d.GreenSpinEdit, "17");
    d.TypeText(d.BlueSpinEdit, "99");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      d.TypeText(d.RedSpinEdit, c.typed);
      // The limit is applied when the focus goes, so the raw text can be checked only while the
      // edit still has it.
      EXPECT_EQ(d.FocusedControl(), &d.RedSpinEdit);
      EXPECT_EQ(d.RedSpinEdit.Text, c.text);
      EXPECT_EQ(d.MixedColourBox.Colour, (Rgb{c.red, 17, 99}));
      d.FocusControl(nullptr);
      EXPECT_EQ(d.RedSpinEdit.Text, c.limited);
      EXPECT_EQ(d.MixedColourBox.Colour, (Rgb{c.redLimited, 17, 99}));
    }
    d.CloseBox();
  });
}

TEST_F(PalettePageTest, MovingTheFocusToAnotherControlLimitsTheEdit) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.TypeText(d.RedSpinEdit, "300");
    // Typing here takes the focus from the red edit, which is limited to 255 at that moment. Blue
    // still has the focus and mixes 400 - 256 = 144 until the next line moves it on.
    d.TypeText(d.BlueSpinEdit, "400");
    EXPECT_EQ(d.RedSpinEdit.Text, "255");
    EXPECT_EQ(d.MixedColourBox.Colour, (Rgb{255, 0, 144}));
    d.FocusControl(&d.TextColourSlider);
    EXPECT_EQ(d.BlueSpinEdit.Text, "255");
    EXPECT_EQ(d.MixedColourBox.Colour, (Rgb{255, 0, 255}));
    d.CloseBox();
  });
}

TEST_F(PalettePageTest, SpinArrowsAndArrowKeysStepByEightWithinTheRange) {
  StartAndDraw();
  struct Case {
    const char* start;
    bool up;
    const char* text;
  };
  // A step of 8 stops at the ends: 250 + 8 is held at 255 and 5 - 8 at 0. Text that is no number
  // steps from 0, so "abc" goes up to 8.
  const Case cases[] = {
      {"0", true, "8"},     {"0", false, "0"},     {"5", false, "0"},    {"100", true, "108"},
      {"250", true, "255"}, {"255", false, "247"}, {"255", true, "255"}, {"abc", true, "8"},
  };
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down"));
      d.TypeText(d.GreenSpinEdit, c.start);
      d.Spin(d.GreenSpinEdit, c.up);
      EXPECT_EQ(d.GreenSpinEdit.Text, c.text);
      EXPECT_EQ(d.MixedColourBox.Colour.green, std::stoi(c.text));

      // The start is typed again because the spin arrow has already changed the text, and the key
      // has to give the same result from the same start.
      d.TypeText(d.GreenSpinEdit, c.start);
      d.KeyDown(c.up ? 38 : 40);
      EXPECT_EQ(d.GreenSpinEdit.Text, c.text) << "arrow key";
      // The arrow keys are handled as steps and must not end the dialog.
      EXPECT_EQ(d.Result(), ModalResult::None);
    }
    // An arrow click gives the edit the focus.
    d.FocusControl(nullptr);
    // The focus was taken away just before, so only the arrow click itself can have given it to
    // the blue edit.
    d.Spin(d.BlueSpinEdit, true);
    EXPECT_EQ(d.FocusedControl(), &d.BlueSpinEdit);
    d.CloseBox();
  });
}

// --- The text colour slider ---------------------------------------------------

TEST_F(PalettePageTest, TheSliderSetsTheTextColourAndRequestsThePalette) {
  StartAndDraw();
  struct Case {
    int32_t to;
    int32_t position;
    bool requested;
  };
  // The order matters, as each move starts where the last one ended: the second 100 is no change
  // and requests nothing. Positions are held to 1 to 128, so 0 and -3 give 1 and 500 gives 128.
  const Case cases[] = {{100, 100, true}, {100, 100, false}, {0, 1, true},
                        {500, 128, true}, {128, 128, false}, {-3, 1, true}};
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.to);
      // Cleared for each case, or a request from an earlier move would hide that a later one made
      // none.
      state->flags.PaletteRequested = false;
      d.ScrollTo(d.TextColourSlider, c.to);
      EXPECT_EQ(d.TextColourSlider.Position(), c.position);
      EXPECT_EQ(state->settings.TextColorIndex, c.position);
      EXPECT_EQ(state->flags.PaletteRequested, c.requested);
    }
    d.CloseBox();
  });
}

TEST_F(PalettePageTest, AfterTheSliderMovedTheNextFrameReplacesUnsavedEdits) {
  // Starting from 1 makes the later move to 40 a real change, which is what raises the request.
  SetOption("TextColorIndex", "1");
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.MirroredBtn);
    d.ScrollTo(d.TextColourSlider, 40);
    // Closing with OK does not save the mirrored colours as a preset, so they exist only in memory
    // when the next frame runs.
    d.Click(d.OkButton);
  });
  ASSERT_EQ(KeyColours(), Mirrored(kSchemeKeys[9]));
  ASSERT_TRUE(state->flags.PaletteRequested);
  // The pending request makes this frame load the preset's colours again, and the mirrored ones
  // are lost. Both the key colours and the displayed bitmap's table must show it.
  Frame();
  EXPECT_EQ(KeyColours(), kSchemeKeys[9]);
  EXPECT_EQ(TableOf(*state->displayBitmap), PaletteOf(kSchemeKeys[9], state->settings.Divisor));
}

// The counterpart of the test above: the same edit and the same OK, but the slider is not moved.
TEST_F(PalettePageTest, WithoutARequestTheEditsStayInTheWindow) {
  SetOption("TextColorIndex", "1");
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.MirroredBtn);
    d.Click(d.OkButton);
  });
  // Confirms that the mirror button and OK request nothing themselves; otherwise the frame below
  // would replace the edit.
  ASSERT_FALSE(state->flags.PaletteRequested);
  Frame();
  EXPECT_EQ(KeyColours(), Mirrored(kSchemeKeys[9]));
  EXPECT_EQ(TableOf(*state->displayBitmap), PaletteOf(Mirrored(kSchemeKeys[9]), state->settings.Divisor));
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
