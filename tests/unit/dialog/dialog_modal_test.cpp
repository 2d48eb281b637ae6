// The configuration dialog's modal showing from the display window: how it
// opens and closes, what it does to the window meanwhile, and what "OK"
// hands over to the window's picture.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "DialogFixture.h"

namespace selv {
namespace dialog_test {
namespace {

// Open runs its callback while the dialog is shown and returns once it is closed, so the tests
// check the window before, inside and after the call. SetUp gives just the fonts; each test calls
// StartAndDraw itself, because an option such as OnTop has to be set before it.
class DialogModalTest : public DialogFixture {
 protected:
  void SetUp() override { platform.SetScreenFontNames({"Tahoma", "Arial"}); }

  static HostFrame FrameOf(uint8_t level) {
    HostFrame frame;
    frame.nCh = 2;
    // channel is a reference to the array, so sizeof covers the whole of it. With one level
    // throughout, a single value tells which frame was drawn.
    for (auto& channel : frame.spectrum) std::memset(channel, level, sizeof(channel));
    return frame;
  }
};

TEST_F(DialogModalTest, TheMenuCommandOpensTheDialogModally) {
  StartAndDraw();
  bool ran = false;
  Open([&](ConfigDialog& d) {
    ran = true;
    EXPECT_EQ(&d, Display().ConfigurationDialog.get());
    EXPECT_TRUE(d.IsShowing());
    d.Click(d.OkButton);
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Dialog().IsShowing());
  EXPECT_EQ(Dialog().Result(), ModalResult::Ok);
  EXPECT_EQ(platform.DialogsShown(), 1);
  EXPECT_EQ(platform.DialogsLeftOpen(), 0);

  // The handler itself, as the strip's button calls it.
  Display().OpenConfigDialog(*Display().AboutItem);
  EXPECT_EQ(platform.DialogsShown(), 2);
}

TEST_F(DialogModalTest, TheOpenDialogDoesNotOpenAgain) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    Display().MenuCommand("mAbout");
    Display().OpenConfigDialog(*Display().AboutItem);
    d.CloseBox();
  });
  EXPECT_EQ(platform.DialogsShown(), 1);
}

TEST_F(DialogModalTest, TheWindowsTimerIsOffWhileTheDialogIsActive) {
  StartAndDraw();
  ASSERT_TRUE(Window().timerEnabled);
  Open([&](ConfigDialog& d) {
    EXPECT_FALSE(Window().timerEnabled);
    d.KeyDown(27);
  });
  EXPECT_TRUE(Window().timerEnabled);
}

TEST_F(DialogModalTest, ATopMostWindowStepsDownWhileTheDialogIsShown) {
  SetOption("OnTop", "1");
  StartAndDraw();
  ASSERT_TRUE(Window().topMost);
  Open([&](ConfigDialog& d) {
    EXPECT_FALSE(Window().topMost);
    d.CloseBox();
  });
  EXPECT_TRUE(Window().topMost);
}

TEST_F(DialogModalTest, AWindowInTheNormalBandStaysThere) {
  StartAndDraw();
  ASSERT_FALSE(Window().topMost);
  Open([&](ConfigDialog& d) {
    EXPECT_FALSE(Window().topMost);
    d.CloseBox();
  });
  EXPECT_FALSE(Window().topMost);
}

TEST_F(DialogModalTest, ADialogLeftOpenByItsLoopIsClosedAndCounted) {
  StartAndDraw();
  Open([](ConfigDialog&) {});
  EXPECT_FALSE(Dialog().IsShowing());
  EXPECT_EQ(platform.DialogsLeftOpen(), 1);
  EXPECT_TRUE(Window().timerEnabled);
}

// --- Closing, and the edited colours ---------------------------------------

struct CloseCase {
  const char* what;
  std::function<void(ConfigDialog&)> close;
  ModalResult result;
  bool applied;  // the edited colours reach the window's picture
};

// GoogleTest finds this by the argument's namespace and uses it to print the case in its messages,
// so it has to stay beside CloseCase.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

class DialogClosing : public DialogModalTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogClosing, OnlyOkHandsTheEditedColoursToTheWindow) {
  const CloseCase& c = GetParam();
  StartAndDraw();
  const Table before = TableOf(*state->displayBitmap);
  Keys edited{};
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.TypeText(d.RedSpinEdit, "255");
    d.TypeText(d.GreenSpinEdit, "0");
    d.TypeText(d.BlueSpinEdit, "0");
    d.Click(*d.KeyColourBoxes[3]);
    edited = KeyColours();
    c.close(d);
    EXPECT_EQ(d.Result(), c.result);
  });
  EXPECT_EQ(platform.DialogsLeftOpen(), 0);
  ASSERT_EQ(edited[3], (Rgb{255, 0, 0}));
  const Table expected = PaletteOf(edited, state->settings.Divisor);
  ASSERT_NE(expected, before);
  EXPECT_EQ(TableOf(*state->displayBitmap), c.applied ? expected : before);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, DialogClosing,
    ::testing::Values(
        CloseCase{"a click on OK", [](ConfigDialog& d) { d.Click(d.OkButton); }, ModalResult::Ok, true},
        CloseCase{"Enter with OK focused",
                  [](ConfigDialog& d) {
                    d.FocusControl(&d.OkButton);
                    d.KeyDown(13);
                  },
                  ModalResult::Ok, true},
        CloseCase{"Esc", [](ConfigDialog& d) { d.KeyDown(27); }, ModalResult::Cancel, false},
        CloseCase{"Esc with OK focused",
                  [](ConfigDialog& d) {
                    d.FocusControl(&d.OkButton);
                    d.KeyDown(27);
                  },
                  ModalResult::Cancel, false},
        CloseCase{"the close box", [](ConfigDialog& d) { d.CloseBox(); }, ModalResult::Cancel, false},
        CloseCase{"Enter with a spin edit focused",
                  [](ConfigDialog& d) {
                    d.FocusControl(&d.GreenSpinEdit);
                    d.KeyDown(13);
                  },
                  ModalResult::Cancel, false},
        CloseCase{"Enter with a list box focused",
                  [](ConfigDialog& d) {
                    ClickOn(d, d.Configure);
                    d.SelectItems(d.SystemFonts, {0});
                    ASSERT_EQ(d.FocusedControl(), &d.SystemFonts);
                    d.KeyDown(13);
                  },
                  ModalResult::Cancel, false},
        CloseCase{"Enter with nothing focused",
                  [](ConfigDialog& d) {
                    d.FocusControl(nullptr);
                    d.KeyDown(13);
                  },
                  ModalResult::Cancel, false}));

TEST_F(DialogModalTest, OkAppliesTheKeyColoursAtTheDivisorInForce) {
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.BackDarkerBtn);  // Divisor 0 -> 1
    ClickOn(d, d.MirroredBtn);
    d.Click(d.OkButton);
  });
  ASSERT_EQ(state->settings.Divisor, 1);
  EXPECT_EQ(TableOf(*state->displayBitmap), PaletteOf(Mirrored(kSchemeKeys[9]), 1));
}

// The first showing of a run, with the default settings: an edited key
// colour reaches the window with "OK" and stays there at the next frames,
// since opening the dialog asked for no rebuild from the preset.
TEST_F(DialogModalTest, TheFirstShowingsEditStaysInTheWindow) {
  StartAndDraw();
  ASSERT_EQ(state->settings.TextColorIndex, 64);
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.TypeText(d.RedSpinEdit, "255");
    d.Click(*d.KeyColourBoxes[0]);
    d.Click(d.OkButton);
  });
  Keys edited = kSchemeKeys[9];
  edited[0] = Rgb{255, 0, 0};
  EXPECT_FALSE(state->flags.PaletteRequested);
  Frame();
  Frame();
  EXPECT_EQ(KeyColours(), edited);
  EXPECT_EQ(TableOf(*state->displayBitmap), PaletteOf(edited, state->settings.Divisor));
  EXPECT_EQ(TableOf(*state->displayBitmap)[128], EntryOf(Rgb{255, 0, 0}));
}

// --- Cancelling -----------------------------------------------------------------

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct CancelCase {
  const char* what;
  std::function<void(ConfigDialog&)> close;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.what; }

class DialogCancelling : public DialogModalTest, public ::testing::WithParamInterface<CancelCase> {};

// Every setting the dialog changed goes back to its value at the opening:
// the next frames show the picture as it was, and the end of the run saves
// what the picture shows.
TEST_P(DialogCancelling, PutsBackWhatTheDialogChanged) {
  const CancelCase& c = GetParam();
  SetOption("Divisor", "2");
  SetOption("TextColorIndex", "200");  // the opening limits it to 128
  StartAndDraw();
  ASSERT_EQ(state->settings.PalettePreset, 9);
  ASSERT_FALSE(state->flags.PaletteRequested);
  const Table before = TableOf(*state->displayBitmap);
  ASSERT_EQ(before, PaletteOf(kSchemeKeys[9], 2));
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.RightPalBtn);    // preset 9 -> 0
    ClickOn(d, d.BackDarkerBtn);  // divisor 2 -> 3
    d.ScrollTo(d.TextColourSlider, 40);
    d.TypeText(d.RedSpinEdit, "255");
    d.Click(*d.KeyColourBoxes[5]);
    ASSERT_EQ(state->settings.PalettePreset, 0);
    ASSERT_EQ(state->settings.Divisor, 3);
    ASSERT_EQ(state->settings.TextColorIndex, 40);
    ASSERT_TRUE(state->flags.PaletteRequested);
    c.close(d);
  });
  EXPECT_EQ(Dialog().Result(), ModalResult::Cancel);
  EXPECT_EQ(state->settings.PalettePreset, 9);
  EXPECT_EQ(state->settings.Divisor, 2);
  EXPECT_EQ(state->settings.TextColorIndex, 200);
  EXPECT_FALSE(state->flags.PaletteRequested);
  EXPECT_EQ(KeyColours(), kSchemeKeys[9]);
  EXPECT_EQ(TableOf(*state->displayBitmap), before);
  // Nothing is written on the way out.
  EXPECT_EQ(Saved("Selvarinth"), "<missing>");
  Frame();
  EXPECT_EQ(TableOf(*state->displayBitmap), before);
  EndRun(*plugin);
  EXPECT_EQ(Saved("Selvarinth"), "9");
  EXPECT_EQ(Saved("Divisor"), "2");
  EXPECT_EQ(Saved("TextColorIndex"), "200");
}

INSTANTIATE_TEST_SUITE_P(Cancels, DialogCancelling,
                         ::testing::Values(CancelCase{"Esc", [](ConfigDialog& d) { d.KeyDown(27); }},
                                           CancelCase{"the close box", [](ConfigDialog& d) { d.CloseBox(); }},
                                           CancelCase{"Enter with a spin edit focused",
                                                      [](ConfigDialog& d) {
                                                        d.FocusControl(&d.GreenSpinEdit);
                                                        d.KeyDown(13);
                                                      }},
                                           CancelCase{"left open by its loop", [](ConfigDialog&) {}}));

// A palette request made before the dialog opened is still there after it
// was cancelled, and one the slider made in the dialog is not.
TEST_F(DialogModalTest, CancellingKeepsTheRequestThatStoodAtTheOpening) {
  StartAndDraw();
  state->flags.PaletteRequested = true;
  Open([&](ConfigDialog& d) { d.KeyDown(27); });
  EXPECT_TRUE(state->flags.PaletteRequested);
}

// What the user saved explicitly stays saved: the preset written by "Save
// Preset" is in the file, while the preset number and the key colours in
// use go back.
TEST_F(DialogModalTest, CancellingKeepsASavedPreset) {
  StartAndDraw();
  Keys edited = kSchemeKeys[0];
  edited[2] = Rgb{255, 0, 0};
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.RightPalBtn);  // preset 9 -> 0
    d.TypeText(d.RedSpinEdit, "255");
    d.Click(*d.KeyColourBoxes[2]);
    ClickOn(d, d.SaveBtn);
    d.KeyDown(27);
  });
  EXPECT_EQ(ReadPreset(0), edited);
  EXPECT_EQ(state->settings.PalettePreset, 9);
  EXPECT_EQ(KeyColours(), kSchemeKeys[9]);
  // The preset saved is there when the user comes to it.
  state->settings.PalettePreset = 0;
  state->flags.PaletteRequested = true;
  Frame();
  EXPECT_EQ(KeyColours(), edited);
}

// --- "OK" writes the settings -------------------------------------------------

// "OK" writes the settings and the font list as the end of the run does: a
// player that ends without Quit keeps what the user accepted.
TEST_F(DialogModalTest, OkWritesTheSettingsAndTheFontListAsTheEndOfTheRunDoes) {
  posix::WriteIniString(Ini(), "SelvarinthFonts", "FontCount", "1");
  posix::WriteIniString(Ini(), "SelvarinthFonts", "Font0", "Tahoma");
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    ClickOn(d, d.RightPalBtn);    // preset 9 -> 0
    ClickOn(d, d.BackDarkerBtn);  // divisor 0 -> 1
    d.ScrollTo(d.TextColourSlider, 100);
    d.Click(d.OkButton);
  });
  EXPECT_EQ(Saved("Selvarinth"), "0");
  EXPECT_EQ(Saved("Divisor"), "1");
  EXPECT_EQ(Saved("TextColorIndex"), "100");
  EXPECT_EQ(Saved("x_pos"), std::to_string(state->settings.PositionX));
  EXPECT_EQ(FontValue("FontCount"), "1");
  EXPECT_EQ(FontValue("Font0"), "Tahoma");
  // Byte for byte what the end of the run writes.
  const std::string atOk = FileText(Ini());
  EndRun(*plugin);
  EXPECT_EQ(FileText(Ini()), atOk);
}

// --- Frames while the dialog is open ----------------------------------------

TEST_F(DialogModalTest, HostFramesWaitForTheDialogAndOnlyTheLatestIsDrawn) {
  StartAndDraw();
  const int presents = Window().presents;
  Open([&](ConfigDialog& d) {
    Display().HostFrameArrived(FrameOf(40));
    Display().HostFrameArrived(FrameOf(90));
    EXPECT_EQ(Window().presents, presents);
    d.KeyDown(27);
  });
  EXPECT_EQ(Window().presents, presents + 1);
  EXPECT_EQ(state->input.spectrum[0][0], 90);
  EXPECT_EQ(state->input.spectrum[1][575], 90);

  // Once it is closed every frame is drawn as it comes.
  Display().HostFrameArrived(FrameOf(7));
  EXPECT_EQ(Window().presents, presents + 2);
  EXPECT_EQ(state->input.spectrum[0][0], 7);
}

TEST_F(DialogModalTest, ADialogWithoutFramesMeanwhileDrawsNothingWhenItCloses) {
  StartAndDraw();
  const int presents = Window().presents;
  Open([&](ConfigDialog& d) { d.KeyDown(27); });
  EXPECT_EQ(Window().presents, presents);

  // A frame held in one showing is not drawn again after the next.
  Open([&](ConfigDialog& d) {
    Display().HostFrameArrived(FrameOf(3));
    d.KeyDown(27);
  });
  EXPECT_EQ(Window().presents, presents + 1);
  Open([&](ConfigDialog& d) { d.KeyDown(27); });
  EXPECT_EQ(Window().presents, presents + 1);
}

// --- The strip's about button ----------------------------------------------

TEST_F(DialogModalTest, TheStripsAboutButtonOpensTheDialog) {
  StartAndDraw();
  platform.SetDialogDriver([](ConfigDialog& d) { d.CloseBox(); });
  struct Case {
    const char* what;
    bool doubleSize;
    MouseButton button;
    Point down, up;
    bool opens;
  };
  const Case cases[] = {
      {"press and release on the button", false, MouseButton::Left, {8, 8}, {8, 8}, true},
      {"its corners", false, MouseButton::Left, {4, 4}, {14, 12}, true},
      {"released off the button", false, MouseButton::Left, {8, 8}, {100, 60}, false},
      {"pressed off the button", false, MouseButton::Left, {100, 60}, {8, 8}, false},
      {"right button", false, MouseButton::Right, {8, 8}, {8, 8}, false},
      {"double size", true, MouseButton::Left, {16, 16}, {16, 16}, true},
      {"double size, where the normal button lies", true, MouseButton::Left, {5, 5}, {5, 5}, false},
  };
  int shown = 0;
  for (const Case& c : cases) {
    state->settings.DoubleSize = c.doubleSize;
    if (c.opens) {
      ASSERT_EQ(Display().StripHitTest(c.down.x, c.down.y), AboutButton) << c.what;
    }
    Display().FormMouseDown(c.button, c.down);
    Display().FormMouseUp(c.button, c.up);
    if (c.opens) ++shown;
    EXPECT_EQ(platform.DialogsShown(), shown) << c.what;
    EXPECT_FALSE(state->flags.StripPressed) << c.what;
  }
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
