// The glow button: its hover and pressed states, its click, and the steps
// of its painting on a canvas that records them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/GlowButton.h"

namespace selv {
namespace {

// A canvas whose font is 6 pixels a character and textHeight high, and
// that records what is drawn, with the text colour in force for each text.
class RecordingCanvas final : public GlowCanvas {
 public:
  // The default height of 13 serves the tests that check texts, lines or order but not the
  // caption's top, since only Top() depends on the text height.
  explicit RecordingCanvas(int32_t textHeight = 13) : textHeight_(textHeight) {}

  // The colour is copied from colour_ when the text is drawn, so a later SetTextColour does not
  // alter an entry already recorded.
  struct Text {
    int32_t x, y;
    std::string text;
    CanvasColour colour;
  };
  struct LineOp {
    Point from, to;
    CanvasColour colour;
  };

  void SetFont(const ControlFont& font) override {
    fonts.push_back(font);
    steps.push_back("font");
  }
  // Adds no step, so the order checks on steps do not see colour changes. They show only through
  // the colour stored with each text.
  void SetTextColour(CanvasColour colour) override { colour_ = colour; }
  void FillRect(const Rect& r, CanvasColour colour) override {
    fills.push_back({r, colour});
    steps.push_back("fill");
  }
  void Line(Point from, Point to, CanvasColour colour) override {
    lines.push_back({from, to, colour});
    steps.push_back("line");
  }
  // Measuring leaves no step either, so the painting code may measure as often as it needs while
  // shortening a caption. The width is plain arithmetic: "Add" gives 3 * 6 = 18.
  Size TextExtent(std::string_view text) override {
    return Size{static_cast<int32_t>(6 * text.size()), textHeight_};
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    texts.push_back({x, y, std::string(text), colour_});
    steps.push_back("text");
  }
  void CopyToButton() override { steps.push_back("copy"); }

  // One sequence shared by all recorded calls. The other vectors keep the arguments by kind and
  // cannot tell whether, say, a line came before a text.
  std::vector<std::string> steps;
  std::vector<ControlFont> fonts;
  std::vector<std::pair<Rect, CanvasColour>> fills;
  std::vector<LineOp> lines;
  std::vector<Text> texts;

 private:
  int32_t textHeight_;
  // The starting value matches no colour the tests expect, so a text drawn before any
  // SetTextColour fails its colour check.
  CanvasColour colour_ = CanvasColour::Of(Rgb{1, 2, 3});
};

// The font colour is the one the caption must take at rest. While hovered it must give way to the
// window text colour.
ControlFont ButtonFont() {
  ControlFont f;
  f.Points = 8;
  f.Colour = Rgb{128, 0, 128};
  return f;
}

// Differs from the white a new button starts with, so setting it is a real change and the glow
// copies can be told from the default.
const Rgb kGlow{200, 220, 200};
const CanvasColour kWindowText = CanvasColour::Of(SystemColour::WindowText);

// A button as the dialog makes them: its font and the dialog's glow colour.
std::unique_ptr<GlowButton> MakeButton(int32_t width, int32_t height, std::string caption) {
  auto b = std::make_unique<GlowButton>("B", nullptr, 0, 0, width, height, std::move(caption), ButtonFont());
  // This change of colour counts as a repaint, so tests that count repaints must read their
  // starting value after this function returns.
  b->SetGlowColor(kGlow);
  return b;
}

// --- States ---------------------------------------------------------------------

enum class Ev { Enter, Leave, DownL, UpL, DownR, UpR };

// The events are fed in order to a fresh button. The flags describe the state after the last
// event, while clicks and repaints are totals over the whole sequence.
struct StateCase {
  const char* what;
  std::vector<Ev> events;
  int clicks;
  bool hover;
  bool pressed;
  int repaints;  // -1: not checked
};

// GoogleTest finds this overload by the argument's namespace and prints the case's description
// instead of its raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.what; }

class GlowButtonStates : public ::testing::TestWithParam<StateCase> {};

// Runs one event sequence and compares totals and final flags with the case. The handlers check
// the flags at the moment each event is raised, which the checks after the loop could not see.
TEST_P(GlowButtonStates, FollowThePointerAndTheMouseButtons) {
  const StateCase& c = GetParam();
  const auto owned = MakeButton(60, 17, "Caption");
  GlowButton& b = *owned;
  int clicks = 0, enters = 0, exits = 0;
  b.OnClick = [&](Control& sender) {
    EXPECT_EQ(&sender, &b);
    // The pressed flag is cleared before the click is raised.
    EXPECT_FALSE(b.Pressed());
    EXPECT_TRUE(b.Hovered());
    ++clicks;
  };
  b.OnEnter = [&](Control& sender) {
    EXPECT_EQ(&sender, &b);
    EXPECT_TRUE(b.Hovered());
    ++enters;
  };
  b.OnExit = [&](Control& sender) {
    EXPECT_EQ(&sender, &b);
    EXPECT_FALSE(b.Hovered());
    ++exits;
  };
  // Building the button has already caused at least the repaint of the glow colour, so the
  // repaints are counted from here.
  const uint32_t start = b.RepaintCount();
  // Each pointer move must raise its own event whatever the mouse buttons do, so the expected
  // totals come from the sequence itself and need no column in the table.
  int expectedEnters = 0, expectedExits = 0;
  for (Ev e : c.events) {
    switch (e) {
      case Ev::Enter:
        b.MouseEnter();
        ++expectedEnters;
        break;
      case Ev::Leave:
        b.MouseLeave();
        ++expectedExits;
        break;
      case Ev::DownL:
        b.MouseDown(MouseButton::Left);
        break;
      case Ev::UpL:
        b.MouseUp(MouseButton::Left);
        break;
      case Ev::DownR:
        b.MouseDown(MouseButton::Right);
        break;
      case Ev::UpR:
        b.MouseUp(MouseButton::Right);
        break;
    }
  }
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(b.Hovered(), c.hover);
  EXPECT_EQ(b.Pressed(), c.pressed);
  EXPECT_EQ(enters, expectedEnters);
  EXPECT_EQ(exits, expectedExits);
  // The difference from the start is unsigned, so a case marked -1 must be skipped before the cast
  // would turn it into a huge number.
  if (c.repaints >= 0) {
    EXPECT_EQ(b.RepaintCount() - start, static_cast<uint32_t>(c.repaints));
  }
}

using E = Ev;
// Where repaints are checked, each event costs exactly one, even a release that clicks nothing:
// enter, press, leave, enter, release gives 5. A click needs a left press made while hovered and a
// left release while hovered. Leaving in between does not cancel the press, but a press made
// before the pointer came does not count.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GlowButtonStates,
    ::testing::Values(
        StateCase{"enter", {E::Enter}, 0, true, false, 1},
        StateCase{"enter, leave", {E::Enter, E::Leave}, 0, false, false, 2},
        StateCase{"left press over it", {E::Enter, E::DownL}, 0, true, true, 2},
        StateCase{"left press and release over it", {E::Enter, E::DownL, E::UpL}, 1, true, false, 3},
        StateCase{"right press and release over it repaints without a click",
                  {E::Enter, E::DownR, E::UpR},
                  0,
                  true,
                  false,
                  3},
        StateCase{"right press over it", {E::Enter, E::DownR}, 0, true, true, 2},
        StateCase{"press, leave: still pressed", {E::Enter, E::DownL, E::Leave}, 0, false, true, 3},
        StateCase{
            "press, leave, release elsewhere", {E::Enter, E::DownL, E::Leave, E::UpL}, 0, false, false, 4},
        StateCase{"press, leave, come back, release",
                  {E::Enter, E::DownL, E::Leave, E::Enter, E::UpL},
                  1,
                  true,
                  false,
                  5},
        StateCase{"press before the pointer came", {E::DownL, E::Enter, E::UpL}, 0, true, false, -1},
        StateCase{"release without a press", {E::Enter, E::UpL}, 0, true, false, 2},
        StateCase{"two presses, one release", {E::Enter, E::DownL, E::DownL, E::UpL}, 1, true, false, 4},
        StateCase{"a second release clicks no more", {E::Enter, E::DownL, E::UpL, E::UpL}, 1, true, false, 4},
        StateCase{"two clicks", {E::Enter, E::DownL, E::UpL, E::DownL, E::UpL}, 2, true, false, 5}));

// The pressed flag is shared by both mouse buttons: a release of either one clears it, and only a
// left release may click.
TEST(GlowButton, ARightReleaseClearsALeftPressWithoutAClick) {
  const auto owned = MakeButton(60, 17, "Caption");
  GlowButton& b = *owned;
  int clicks = 0;
  b.OnClick = [&](Control&) { ++clicks; };
  b.MouseEnter();
  b.MouseDown(MouseButton::Left);
  b.MouseUp(MouseButton::Right);
  EXPECT_FALSE(b.Pressed());
  // The right release has already ended the press, so this left release finds nothing to complete,
  // although the pointer is still over the button.
  b.MouseUp(MouseButton::Left);
  EXPECT_EQ(clicks, 0);
}

TEST(GlowButton, GlowColourRepaintsOnlyWhenItChanges) {
  // Built directly because MakeButton would already have replaced the initial glow colour that the
  // next line checks.
  GlowButton b("B", nullptr, 0, 0, 60, 17, "Caption", ButtonFont());
  EXPECT_EQ(b.GlowColor(), (Rgb{255, 255, 255}));
  const uint32_t start = b.RepaintCount();
  // Setting the colour it already has must cost no repaint, and this holds for the initial white
  // as well as for a colour set later.
  b.SetGlowColor(Rgb{255, 255, 255});
  EXPECT_EQ(b.RepaintCount(), start);
  b.SetGlowColor(kGlow);
  EXPECT_EQ(b.GlowColor(), kGlow);
  EXPECT_EQ(b.RepaintCount(), start + 1);
  b.SetGlowColor(kGlow);
  EXPECT_EQ(b.RepaintCount(), start + 1);
}

// --- Painting -------------------------------------------------------------------

struct PaintCase {
  // The button's height and the text height the canvas reports. Together they decide the caption's
  // top and nothing else in these tests.
  int32_t height;
  int32_t textHeight;
};

void PrintTo(const PaintCase& c, std::ostream* os) {
  *os << "height " << c.height << ", text " << c.textHeight;
}

class GlowButtonPaint : public ::testing::TestWithParam<PaintCase> {
 protected:
  // The caption's top: (H + 2) div 2 - (text height) div 2.
  int32_t Top() const { return (GetParam().height + 2) / 2 - GetParam().textHeight / 2; }
  // Each call paints on a new canvas, so the recorded vectors hold the steps of a single painting.
  RecordingCanvas Paint(const GlowButton& b) const {
    RecordingCanvas canvas(GetParam().textHeight);
    b.Paint(canvas);
    return canvas;
  }
};

// The caption is 11 * 6 = 66 pixels wide and has 73 - 5 = 68 at rest, or 67 while pressed. It
// therefore fits in each painting test that uses it, and no ellipsis disturbs the texts.
TEST_P(GlowButtonPaint, AtRestTheCaptionShowsOnceInTheFontColour) {
  const auto owned = MakeButton(73, GetParam().height, "Save Preset");
  GlowButton& b = *owned;
  const RecordingCanvas canvas = Paint(b);
  ASSERT_EQ(canvas.fonts.size(), 1u);
  EXPECT_EQ(canvas.fonts[0], b.Font);
  ASSERT_EQ(canvas.fills.size(), 1u);
  EXPECT_EQ(canvas.fills[0].first, (Rect{0, 0, 73, GetParam().height}));
  EXPECT_EQ(canvas.fills[0].second, CanvasColour::Of(SystemColour::ButtonFace));
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].x, 4);
  EXPECT_EQ(canvas.texts[0].y, Top());
  EXPECT_EQ(canvas.texts[0].text, "Save Preset");
  EXPECT_EQ(canvas.texts[0].colour, CanvasColour::Of(Rgb{128, 0, 128}));
  EXPECT_TRUE(canvas.lines.empty());
  // The exact list also rules out extra steps: the copy to the button comes once, after everything
  // else is drawn.
  EXPECT_EQ(canvas.steps, (std::vector<std::string>{"font", "fill", "text", "copy"}));
}

// The glow comes from the same text drawn one pixel up and left, then one pixel down and right.
// With height 17 and text height 13 the copies lie at (3, 2) and (5, 4), the caption at (4, 3).
TEST_P(GlowButtonPaint, HoveredTwoGlowCopiesFrameTheCaptionInWindowText) {
  const auto owned = MakeButton(73, GetParam().height, "Save Preset");
  GlowButton& b = *owned;
  b.MouseEnter();
  const RecordingCanvas canvas = Paint(b);
  const int32_t y = Top();
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ((Point{canvas.texts[0].x, canvas.texts[0].y}), (Point{3, y - 1}));
  EXPECT_EQ((Point{canvas.texts[1].x, canvas.texts[1].y}), (Point{5, y + 1}));
  EXPECT_EQ((Point{canvas.texts[2].x, canvas.texts[2].y}), (Point{4, y}));
  EXPECT_EQ(canvas.texts[0].colour, CanvasColour::Of(kGlow));
  EXPECT_EQ(canvas.texts[1].colour, CanvasColour::Of(kGlow));
  // The caption has to be drawn last, or the glow copies would cover parts of it.
  EXPECT_EQ(canvas.texts[2].colour, kWindowText);
  for (const auto& t : canvas.texts) EXPECT_EQ(t.text, "Save Preset");
  EXPECT_TRUE(canvas.lines.empty());
  EXPECT_EQ(canvas.steps.back(), "copy");
}

// The offsets between the three texts stay as in the hovered state and only the common origin
// moves. With height 17 and text height 13 they lie at (4, 3), (6, 5) and (5, 4).
TEST_P(GlowButtonPaint, HoveredAndPressedEverythingMovesOneRightAndDown) {
  const auto owned = MakeButton(73, GetParam().height, "Save Preset");
  GlowButton& b = *owned;
  b.MouseEnter();
  b.MouseDown(MouseButton::Left);
  const RecordingCanvas canvas = Paint(b);
  const int32_t y = Top();
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ((Point{canvas.texts[0].x, canvas.texts[0].y}), (Point{4, y}));
  EXPECT_EQ((Point{canvas.texts[1].x, canvas.texts[1].y}), (Point{6, y + 2}));
  EXPECT_EQ((Point{canvas.texts[2].x, canvas.texts[2].y}), (Point{5, y + 1}));
  EXPECT_EQ(canvas.texts[0].colour, CanvasColour::Of(kGlow));
  EXPECT_EQ(canvas.texts[1].colour, CanvasColour::Of(kGlow));
  EXPECT_EQ(canvas.texts[2].colour, kWindowText);
}

// Leaving does not clear the pressed flag, so painting must test the hover first: a pressed button
// without the pointer shows neither the glow nor the shift.
TEST_P(GlowButtonPaint, PressedButLeftPaintsAtRest) {
  const auto owned = MakeButton(73, GetParam().height, "Save Preset");
  GlowButton& b = *owned;
  b.MouseEnter();
  b.MouseDown(MouseButton::Left);
  b.MouseLeave();
  ASSERT_TRUE(b.Pressed());
  const RecordingCanvas canvas = Paint(b);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ((Point{canvas.texts[0].x, canvas.texts[0].y}), (Point{4, Top()}));
  EXPECT_EQ(canvas.texts[0].colour, CanvasColour::Of(Rgb{128, 0, 128}));
}

// The tops are 3, 5, 3, -1 and 0. Both halves are cut separately: for 17 and 13, 19 / 2 = 9 less
// 13 / 2 = 6 gives 3. With a text of 20 in a height of 17 the result is 9 - 10 = -1, so a caption
// taller than the button starts above it.
INSTANTIATE_TEST_SUITE_P(Heights, GlowButtonPaint,
                         ::testing::Values(PaintCase{17, 13}, PaintCase{25, 16}, PaintCase{16, 13},
                                           PaintCase{17, 20}, PaintCase{10, 13}));

// The longest start of the caption that fits in width together with "...".
std::string Cut(const std::string& caption, int32_t width) {
  // Tries one more character plus the three dots at each step. For width 35, five characters take
  // 30 and six take 36, so n stops at 2 and "Lighter!" becomes "Li...". The dots are added even if
  // nothing was cut, so this is meant only for captions that are too wide.
  size_t n = 0;
  while (n < caption.size() && 6 * static_cast<int32_t>(n + 1 + 3) <= width) ++n;
  return caption.substr(0, n) + "...";
}

TEST(GlowButton, ACaptionWiderThanTheButtonEndsWithAnEllipsis) {
  struct Case {
    int32_t width;
    const char* caption;
    bool hovered;
    bool pressed;
  };
  const Case cases[] = {
      {40, "Save Preset", false, false},
      {40, "Save Preset", true, false},
      {40, "Save Preset", true, true},
      {60, "[ Selv - Color - Picker ]", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " in " + std::to_string(c.width));
    const auto owned = MakeButton(c.width, 17, c.caption);
    GlowButton& b = *owned;
    if (c.hovered) b.MouseEnter();
    if (c.pressed) b.MouseDown(MouseButton::Left);
    RecordingCanvas canvas;
    b.Paint(canvas);
    ASSERT_FALSE(canvas.texts.empty());
    // Each copy's rectangle runs from its left to R.right - 2, R.right or
    // R.right - 1 (the glow copies and the caption), R being the client
    // rectangle from 4 (5 while pressed).
    const int32_t left = c.pressed ? 5 : 4;
    // Listed in the order of drawing. All three come to width - 1 - left, so the copies are cut
    // alike: 35 for a button of 40, or 34 while pressed, both giving "Sa...". The button of 60
    // leaves 55, which holds "[ Selv...".
    const std::vector<int32_t> widths =
        c.hovered
            ? std::vector<int32_t>{(c.width - 2) - (left - 1), c.width - (left + 1), (c.width - 1) - left}
            : std::vector<int32_t>{(c.width - 1) - left};
    // Stops the test here if the number of copies is wrong, because the loop below uses the same
    // index for both vectors.
    ASSERT_EQ(canvas.texts.size(), widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
      EXPECT_EQ(canvas.texts[i].text, Cut(c.caption, widths[i])) << i;
    }
  }
}

// 23 - 5 leaves exactly 18, so an equal width must count as fitting.
TEST(GlowButton, ACaptionThatJustFitsIsNotCut) {
  // "Add" is 18 pixels; the caption's rectangle is the width less 5.
  const auto fitsOwned = MakeButton(23, 17, "Add");
  GlowButton& fits = *fitsOwned;
  RecordingCanvas canvas;
  fits.Paint(canvas);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "Add");

  const auto tooNarrowOwned = MakeButton(40, 17, "Lighter!");
  GlowButton& tooNarrow = *tooNarrowOwned;  // 48 pixels in 35
  RecordingCanvas narrow;
  tooNarrow.Paint(narrow);
  ASSERT_EQ(narrow.texts.size(), 1u);
  EXPECT_EQ(narrow.texts[0].text, "Li...");
}

// The frame needs both Flat and the pointer. The lines run up the left side, along the top, down
// the right side and back along the bottom, each of the last three starting where the one before
// ended.
TEST(GlowButton, AFlatButtonFramesItselfWhileHovered) {
  const CanvasColour light = CanvasColour::Of(SystemColour::ButtonHighlight);
  const CanvasColour dark = CanvasColour::Of(SystemColour::ButtonShadow);
  struct Case {
    bool hovered, pressed;
    size_t lines;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 4}, Case{true, true, 4}}) {
    // The flags print as digits, so "10" means hovered and not pressed.
    SCOPED_TRACE(std::to_string(c.hovered) + std::to_string(c.pressed));
    const auto owned = MakeButton(50, 17, "Flat");
    GlowButton& b = *owned;
    b.Flat = true;
    if (c.hovered) b.MouseEnter();
    if (c.pressed) b.MouseDown(MouseButton::Left);
    RecordingCanvas canvas;
    b.Paint(canvas);
    ASSERT_EQ(canvas.lines.size(), c.lines);
    // Without a frame there are no lines to index, and the expected steps below would not apply
    // either.
    if (c.lines == 0) continue;
    // Pressing swaps the two colours: light on the left and top looks raised, dark there looks
    // sunken.
    const CanvasColour first = c.pressed ? dark : light;
    const CanvasColour second = c.pressed ? light : dark;
    EXPECT_EQ(canvas.lines[0].from, (Point{0, 17}));
    EXPECT_EQ(canvas.lines[0].to, (Point{0, 0}));
    EXPECT_EQ(canvas.lines[0].colour, first);
    EXPECT_EQ(canvas.lines[1].from, (Point{0, 0}));
    EXPECT_EQ(canvas.lines[1].to, (Point{49, 0}));
    EXPECT_EQ(canvas.lines[1].colour, first);
    EXPECT_EQ(canvas.lines[2].from, (Point{49, 0}));
    EXPECT_EQ(canvas.lines[2].to, (Point{49, 16}));
    EXPECT_EQ(canvas.lines[2].colour, second);
    EXPECT_EQ(canvas.lines[3].from, (Point{49, 16}));
    EXPECT_EQ(canvas.lines[3].to, (Point{0, 16}));
    EXPECT_EQ(canvas.lines[3].colour, second);
    // The frame lies between the face and the caption.
    EXPECT_EQ(canvas.steps, (std::vector<std::string>{"font", "fill", "line", "line", "line", "line", "text",
                                                      "text", "text", "copy"}));
  }
}

}  // namespace
}  // namespace selv
