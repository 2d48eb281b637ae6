/*
 * Drives the window's keyboard handler and its popup menu and checks the settings, menu marks and
 * flags they change. A key either changes an option, ends the run or is posted on to the host, and
 * Ctrl can give a letter a different meaning. Menu commands reach the same options by item name
 * but, unlike keys, respect disabled items. The fixture starts the run before each test, so every
 * test begins with the default options.
 */
#include <vector>

#include "RunFixture.h"

namespace selv {
namespace {

class KeysTest : public RunFixture {
 protected:
  void SetUp() override { Start(); }
  void Press(uint16_t key, bool ctrl = false) { Display().FormKeyDown(key, ctrl); }
  Settings& S() { return state->settings; }
};

// The offset stops at its limits and does not wrap. Ten presses are more than the way from 0 to 4,
// or the eight steps from 4 back to -4, so the surplus presses prove the stop.
TEST_F(KeysTest, TextOffsetStaysWithinFourPixels) {
  for (int i = 0; i < 10; ++i) Press(33);
  EXPECT_EQ(S().TextOffsetY, 4);
  for (int i = 0; i < 10; ++i) Press(34);
  EXPECT_EQ(S().TextOffsetY, -4);
}

// The preset wraps between 9 and 0 in both directions, while the divisor cycles through 1 to 4 and
// leaves 0 for good. The text colour starts at its default of 64; after 124 the next step would be
// 134, past 128, so it goes to 1.
TEST_F(KeysTest, KeypadStepsPresetDivisorAndTextColour) {
  S().PalettePreset = 9;
  Press(107);
  EXPECT_EQ(S().PalettePreset, 0);
  Press(109);
  EXPECT_EQ(S().PalettePreset, 9);
  EXPECT_TRUE(state->flags.PaletteRequested);

  S().Divisor = 0;
  std::vector<int> divisors;
  for (int i = 0; i < 5; ++i) {
    Press(106);
    divisors.push_back(S().Divisor);
  }
  EXPECT_EQ(divisors, (std::vector<int>{1, 2, 3, 4, 1}));

  std::vector<int> colours;
  for (int i = 0; i < 8; ++i) {
    Press(111);
    colours.push_back(S().TextColorIndex);
  }
  EXPECT_EQ(colours, (std::vector<int>{74, 84, 94, 104, 114, 124, 1, 11}));
}

// The text colour key stays within the dialog slider's range 1..128: it
// steps by ten while that stays in range and wraps to 1, never to 0, which
// the slider cannot show and which is all but black.
TEST_F(KeysTest, TextColourKeyWrapsWithinTheSlidersRange) {
  struct Case {
    int from;
    int expected;
  };
  // Starting values outside the slider's range are covered too. From 255 the sum is 265, which
  // would become 9 in eight bits, so the range check has to happen before the value is narrowed.
  const Case cases[] = {{64, 74}, {118, 128}, {119, 1}, {124, 1}, {128, 1},
                        {0, 10},  {1, 11},    {200, 1}, {255, 1}};
  for (const Case& c : cases) {
    S().TextColorIndex = static_cast<uint8_t>(c.from);
    // Cleared for each row, or the flag left by the previous press would satisfy the check.
    state->flags.PaletteRequested = false;
    Press(111);
    // The widening to int makes a failure print a number; an eight-bit value would be printed as a
    // character.
    EXPECT_EQ(int{S().TextColorIndex}, c.expected) << "from " << c.from;
    EXPECT_TRUE(state->flags.PaletteRequested) << "from " << c.from;
  }
  // A full round from the default visits only indexes the slider shows.
  S().TextColorIndex = 64;
  std::vector<int> round;
  for (int i = 0; i < 20; ++i) {
    Press(111);
    round.push_back(S().TextColorIndex);
  }
  // Six steps lead from 64 to 124, then come 1, twelve steps up to 121 and 1 again, twenty in all.
  // After the first wrap the values all end in 1, so the default 64 is not met again.
  EXPECT_EQ(round, (std::vector<int>{74, 84, 94, 104, 114, 124, 1,   11,  21,  31,
                                     41, 51, 61, 71,  81,  91,  101, 111, 121, 1}));
}

// Each run of presses is long enough to show the order of the values, and the speed ends where it
// began, at 30 ms, with its menu item checked.
TEST_F(KeysTest, LetterKeysCycleTheirOptions) {
  std::vector<int> speeds;
  for (int i = 0; i < 3; ++i) {
    Press('U');
    speeds.push_back(module.delayMs);
  }
  EXPECT_EQ(speeds, (std::vector<int>{20, 50, 30}));
  EXPECT_TRUE(Display().NiceSpeedItem->Checked());

  std::vector<int> backgrounds;
  for (int i = 0; i < 3; ++i) {
    Press('G', true);  // Ctrl+G acts as G
    backgrounds.push_back(S().AnalyserBackground);
  }
  EXPECT_EQ(backgrounds, (std::vector<int>{1, 2, 0}));

  std::vector<int> peaks;
  for (int i = 0; i < 3; ++i) {
    Press('K');
    peaks.push_back(S().PeakBar);
  }
  EXPECT_EQ(peaks, (std::vector<int>{0, 1, 2}));

  std::vector<int> loudness;
  for (int i = 0; i < 3; ++i) {
    Press('R');
    loudness.push_back(S().Loudness);
  }
  EXPECT_EQ(loudness, (std::vector<int>{40, 90, 120}));

  std::vector<int> positions;
  for (int i = 0; i < 3; ++i) {
    Press('F');
    positions.push_back(S().BasePos);
  }
  EXPECT_EQ(positions, (std::vector<int>{2, 0, 1}));

  Press('P');
  EXPECT_EQ(S().Analyser, 1);
  // Analyser 1 disables the flip item in the menu. The key below changes the option regardless,
  // whereas MenuCommand refuses the same item while it is disabled.
  EXPECT_FALSE(Display().FlipDrawingItem->Enabled);
  Press('D');  // reaches the handler although the item is disabled
  EXPECT_TRUE(S().TopToBottom);
  Press('P');
  EXPECT_EQ(S().Analyser, 0);

  // Pointers to members let one loop press each key and test its option. Only a change from the
  // earlier value is asserted, so the defaults of these options do not matter.
  const std::pair<uint16_t, bool Settings::*> toggles[] = {
      {'O', &Settings::CapsOnly}, {'W', &Settings::Blur},     {'Y', &Settings::Slinky},
      {'H', &Settings::Matrix},   {'T', &Settings::TrueText},
  };
  for (const auto& [key, field] : toggles) {
    const bool before = S().*field;
    Press(key);
    EXPECT_NE(S().*field, before) << char(key);
  }
}

// Style 3 is the Skin style. With no skins installed the key passes over it, going from 2 straight
// to 0.
TEST_F(KeysTest, StyleKeyWithoutSkinsGoesFromWireframeToSmooth) {
  Press('A');
  EXPECT_EQ(S().AnalyserBar, 1);
  Press('A', false);
  EXPECT_EQ(S().AnalyserBar, 2);
  Press('A');
  EXPECT_EQ(S().AnalyserBar, 0);
  EXPECT_TRUE(Display().SmoothStyleItem->Checked());
}

// With Ctrl these letters leave their plain meaning: the bar style and the drawing direction must
// stay as they were. Ctrl+G differs, as it still acts as G.
TEST_F(KeysTest, ControlKeysToggleWindowOptionsOnly) {
  Press('A', true);
  EXPECT_TRUE(S().OnTop);
  EXPECT_TRUE(Window().topMost);
  EXPECT_EQ(S().AnalyserBar, 0);
  Press('D', true);
  EXPECT_TRUE(S().DoubleSize);
  EXPECT_TRUE(state->flags.SizeChanged);
  EXPECT_FALSE(S().TopToBottom);
}

TEST_F(KeysTest, EscapeEndsTheRun) {
  Press(27);
  EXPECT_TRUE(state->flags.Closing);
  EXPECT_EQ(platform.TerminateCount(), 1);
}

// With an empty font list a remembered index of 3 points at nothing, so the key resets it to -1.
// The banner's font must not be marked as changed, since no font was chosen.
TEST_F(KeysTest, FontKeyWithoutFontsSelectsNothing) {
  S().Font = 3;
  state->flags.BannerFontChanged = false;
  Press('E');
  EXPECT_EQ(S().Font, -1);
  EXPECT_FALSE(state->flags.BannerFontChanged);
}

TEST_F(KeysTest, OtherKeysGoToTheHost) {
  const uint16_t keys[] = {'B', 'X', 'C', 'V', 'Z', 37, 38, 39, 40, '0', '9', 112, 123, 93};
  for (uint16_t k : keys) Press(k);
  // Stops the test if the count differs, because the loop below indexes the posted keys. Each key
  // must be posted once, to the host's window, in the order pressed.
  ASSERT_EQ(platform.PostedKeys().size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(platform.PostedKeys()[i].first, kHost);
    EXPECT_EQ(platform.PostedKeys()[i].second, keys[i]);
  }
}

// An item runs only if it and the menus above it are enabled: mDMCaps is refused because of its
// disabled parent. Unknown and empty names must simply be ignored; the last two calls have no
// checks because returning normally is all they have to do.
TEST_F(KeysTest, MenuCommandsClickEnabledItemsOnly) {
  Display().MenuCommand("mVLow");
  EXPECT_EQ(S().Loudness, 40);
  EXPECT_TRUE(Display().LowVolumeItem->Checked());
  Display().MenuCommand("mOriginal");
  Display().MenuCommand("mFlipDrawing");  // disabled in the Original layout
  EXPECT_FALSE(S().TopToBottom);
  Display().MenuCommand("mDMCaps");  // under the disabled "Text Display"
  EXPECT_FALSE(S().CapsOnly);
  Display().MenuCommand("mASkin");  // enabled only in the Skin style
  EXPECT_EQ(S().AnalyserBar, 0);
  Display().MenuCommand("NoSuchItem");
  Display().MenuCommand("");
}

TEST_F(KeysTest, ContextMenuRunsTheChosenItem) {
  // The fake popup reports this item name as the user's choice, and the item is then run as if it
  // had been picked.
  Window().popupChoice = "mPNone";
  Display().ContextMenu(Point{150, 160});
  EXPECT_EQ(Window().popups, 1);
  EXPECT_EQ(Window().lastPopupAt, (Point{150, 160}));
  EXPECT_EQ(S().PeakBar, 0);
  Display().ContextMenu(Point{1, 1});  // dismissed
  EXPECT_EQ(S().PeakBar, 0);
}

}  // namespace
}  // namespace selv
