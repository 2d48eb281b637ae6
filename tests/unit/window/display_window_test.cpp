/*
 * Checks where the display window places itself against the host window and the screen, and how
 * its strip, mouse handling and timer react. Options are stored before Start, which begins the
 * run; a test then calls the window's handlers directly and reads the results from the settings,
 * the flags and the fake window, cursor and mouse button. Positions take two paths: FollowHost
 * moves a docked window after the host, while WMWindowPosChanging corrects a proposed position
 * during a drag and may dock the window. Unless a test changes them, the host covers 300,200 to
 * 575,316, the free window starts at 100,100 and the screen measures 1024 x 768.
 */
#include "RunFixture.h"

namespace selv {
namespace {

class DisplayTest : public RunFixture {
 protected:
  // Sets the docked state directly, without going through snapping, so the window does not move
  // until Follow is called. Side 0 means free, 1 left of the host, 3 right of it and 4 below it;
  // the offset runs from the host's top-left corner to the window's.
  void Dock(uint8_t side, Point offset) {
    state->settings.DockSide = static_cast<DockEdge>(side);
    Display().DockOffset = offset;
  }
  void Follow() { Display().FollowHost(); }
  // A position change proposed by the system, as while dragging.
  WindowPos Propose(int32_t x, int32_t y, int32_t cx = 275, int32_t cy = 116) {
    // The handler edits the position in place, so the returned copy holds the snapped coordinates.
    // With the button up the call can also change DockSide and DockOffset, which then carry over
    // into the next call of the same test.
    WindowPos pos{x, y, cx, cy};
    Display().WMWindowPosChanging(pos);
    return pos;
  }
};

// The window lands at host corner plus offset: 300 + 0 and 200 + 116 give 300,316. After the host
// moves to 400,250 the same sum gives 400,366, and that position also goes into the settings.
TEST_F(DisplayTest, DockedBelowFollowsTheHost) {
  Start();
  Dock(4, Point{0, 116});
  Follow();
  EXPECT_EQ(Window().bounds.left, 300);
  EXPECT_EQ(Window().bounds.top, 316);
  Host().rect = Rect{400, 250, 675, 366};
  Follow();
  EXPECT_EQ(Window().bounds.left, 400);
  EXPECT_EQ(Window().bounds.top, 366);
  EXPECT_EQ(state->settings.PositionX, 400);
  EXPECT_EQ(state->settings.PositionY, 366);
}

// The docking side comes from the Snapper option here and the test sets no offset. The window
// starts at the host's right edge, 575, and double size makes it 550 x 232, hence 1125 and 432.
TEST_F(DisplayTest, DockedRightAtDoubleSize) {
  SetOption("DoubleSize", "1");
  SetOption("Snapper", "3");
  Start();
  Follow();
  EXPECT_EQ(Window().bounds, (Rect{575, 200, 1125, 432}));
}

// Beside a host 400 wide the given offset of -100 is kept, so left is 300 - 100 = 200. Once the
// host is 275 wide the offset is replaced by minus the window's own width, and left becomes 300 -
// 275 = 25.
TEST_F(DisplayTest, DockedLeftUsesTheWindowWidthOnlyForStandardHostWidths) {
  Start();
  Dock(1, Point{-100, 0});
  Host().rect = Rect{300, 200, 700, 316};  // 400 wide
  Follow();
  EXPECT_EQ(Display().DockOffset.x, -100);
  EXPECT_EQ(Window().bounds.left, 200);
  Host().rect = Rect{300, 200, 575, 316};  // 275 wide
  Follow();
  EXPECT_EQ(Display().DockOffset.x, -275);
  EXPECT_EQ(Window().bounds.left, 25);
}

// The first Follow settles the window, so the second sees an unchanged host. The flag is cleared
// in between because only then does it show that the second call asked for no redraw.
TEST_F(DisplayTest, AStillHostMovesNothing) {
  Start();
  Dock(4, Point{0, 116});
  Follow();
  const int moves = Window().moveCalls;
  state->flags.RefreshRequested = false;
  Follow();
  EXPECT_EQ(Window().moveCalls, moves);
  EXPECT_FALSE(state->flags.RefreshRequested);
}

// The toggle only raises SizeChanged; the next Follow resizes the window and clears the flag. The
// top-left corner stays at 100,100 and the size doubles from 275 x 116 to 550 x 232.
TEST_F(DisplayTest, FreeWindowAppliesANewSizeInPlace) {
  Start();
  Display().ToggleDoubleSize(*Display().DoubleSizeItem);
  EXPECT_TRUE(state->flags.SizeChanged);
  Follow();
  EXPECT_EQ(Window().bounds, (Rect{100, 100, 650, 332}));
  EXPECT_FALSE(state->flags.SizeChanged);
}

// Snapping and docking are separate effects of one call. While the button is held the position is
// corrected but DockSide stays 0; the same proposal with the button up also records the side, the
// offset and the host's size.
TEST_F(DisplayTest, SnapsToTheHostsBottomWhileDraggingAndDocksOnlyWithTheButtonUp) {
  Start();
  platform.SetLeftButtonHeld(true);
  // Top edge 5 below the host's bottom, left edge 4 right of its left edge.
  WindowPos pos = Propose(304, 321);
  EXPECT_EQ(pos.x, 300);
  EXPECT_EQ(pos.y, 316);
  EXPECT_EQ(state->settings.DockSide, 0);

  platform.SetLeftButtonHeld(false);
  pos = Propose(304, 321);
  EXPECT_EQ(state->settings.DockSide, 4);
  EXPECT_EQ(Display().DockOffset, (Point{0, 116}));
  EXPECT_EQ(Display().LastHostSize, (Size{275, 116}));
}

TEST_F(DisplayTest, SnapTable) {
  Start();
  // With the button held no row can dock the window, so the rows stay independent of each other
  // and of their order.
  platform.SetLeftButtonHeld(true);
  struct Case {
    int32_t x, y, cx, cy;
    int32_t ex, ey;
    const char* what;
  };
  // Each row gives the proposed x, y and size, then the expected x, y. Edges 7 or fewer pixels
  // apart snap here, while the rows at 10 and 14 pixels do not. For the row above the host, 90 +
  // 116 = 206 is 6 past the host's top at 200, so y becomes 84.
  const Case cases[] = {
      {5, 5, 275, 116, 0, 0, "screen's top-left corner"},
      {-7, 400, 275, 116, 0, 400, "screen's left edge"},
      {746, 400, 275, 116, 749, 400, "right edge 3 from the screen's right"},
      {600, 620, 275, 116, 600, 624, "bottom edge onto the line 28 above the screen's bottom"},
      {300, 84, 275, 116, 300, 84, "top edge at the host's top: the window above snaps its bottom"},
      {300, 90, 275, 116, 300, 84, "above the host"},
      {20, 205, 275, 116, 25, 200, "left of the host, top aligned"},
      {570, 205, 275, 116, 575, 200, "right of the host, top aligned"},
      {570, 210, 275, 116, 575, 210, "right of the host, top too far to align"},
      {300, 330, 275, 116, 300, 330, "too far below"},
  };
  for (const Case& c : cases) {
    const WindowPos pos = Propose(c.x, c.y, c.cx, c.cy);
    EXPECT_EQ(pos.x, c.ex) << c.what;
    EXPECT_EQ(pos.y, c.ey) << c.what;
  }
}

// The button is up by default, so both proposals dock. The second replaces the first side without
// freeing the window in between: its right edge 24 + 275 = 299 snaps to the host's left edge at
// 300 and its top goes from 205 to 200, giving the offset -275,0.
TEST_F(DisplayTest, BothDockingStepsMatchAndTheHorizontalOneStays) {
  Start();
  // Below the host and flush with its right edge: step 2 docks below; step 3
  // then finds the window beside the host only if it overlaps vertically,
  // which it does not, so side 4 stays.
  Propose(302, 318);
  EXPECT_EQ(state->settings.DockSide, 4);
  // Left of the host and overlapping it vertically.
  Propose(24, 205);
  EXPECT_EQ(state->settings.DockSide, 1);
  EXPECT_EQ(Display().DockOffset, (Point{-275, 0}));
}

// The other tests show what most codes do: 2 drags the window, 3 closes, 4 and 6 step the preset
// back and forward, 5 steps the divisor and 7 toggles staying on top. Code 8 is a point in the
// window with no action, 0 one that counts as outside.
TEST_F(DisplayTest, StripHitCodesAtNormalSize) {
  Start();
  struct Case {
    int32_t x, y;
    uint8_t code;
  };
  // Rows come in pairs around each edge, and both ends of a button's range belong to it: 199 to
  // 209 is code 4, 210 is the gap, 211 starts code 5. Column 0 counts as outside at y 50, yet
  // still drags at y 2.
  const Case cases[] = {
      {100, 2, 2},   {0, 2, 2},     {400, 3, 2},   {10, 4, 1},    {4, 12, 1},    {14, 8, 1},
      {15, 8, 2},    {198, 8, 2},   {199, 8, 4},   {209, 8, 4},   {210, 8, 8},   {211, 8, 5},
      {221, 8, 5},   {222, 8, 8},   {223, 8, 6},   {233, 8, 6},   {234, 8, 8},   {244, 8, 8},
      {245, 8, 7},   {257, 8, 7},   {258, 8, 8},   {259, 8, 3},   {269, 8, 3},   {270, 8, 8},
      {3, 8, 8},     {100, 13, 8},  {100, 0, 0},   {0, 50, 0},    {274, 50, 8},  {275, 50, 0},
      {100, 115, 8}, {100, 116, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Display().StripHitTest(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST_F(DisplayTest, StripHitCodesAtDoubleSize) {
  SetOption("DoubleSize", "1");
  Start();
  struct Case {
    int32_t x, y;
    uint8_t code;
  };
  // The button ranges are the normal ones with both ends doubled, so 199 to 209 becomes 398 to 418
  // and 419 already misses. Points outside the window, such as -5,50, give 8 at this size and not
  // 0.
  const Case cases[] = {
      {300, 2, 2},  {300, 6, 2},  {300, 7, 8},  {8, 8, 1},    {28, 24, 1},  {29, 10, 2},  {397, 10, 2},
      {398, 10, 4}, {418, 10, 4}, {419, 10, 8}, {422, 10, 5}, {442, 10, 5}, {446, 10, 6}, {466, 10, 6},
      {490, 10, 7}, {514, 10, 7}, {518, 10, 3}, {538, 10, 3}, {539, 10, 8}, {300, 0, 8},  {-5, 50, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(Display().StripHitTest(c.x, c.y), c.code) << c.x << "," << c.y;
}

// A release acts on the button stored by the last press or move; its own coordinates are not
// consulted. Moving off a button therefore cancels it, and moving onto another one triggers that
// one instead. The preset wraps both ways within 0 to 9.
TEST_F(DisplayTest, PressMoveReleaseActsOnTheButtonUnderTheLastMove) {
  Start();
  PluginWindow& d = Display();
  // Close pressed, moved off, released: nothing.
  d.FormMouseDown(MouseButton::Left, Point{262, 8});
  d.FormMouseMove(Point{150, 60});
  d.FormMouseUp(MouseButton::Left, Point{150, 60});
  EXPECT_FALSE(state->flags.ExitRequested);
  EXPECT_FALSE(state->flags.StripPressed);

  // Next preset pressed, moved onto previous preset, released there.
  state->settings.PalettePreset = 0;
  d.FormMouseDown(MouseButton::Left, Point{225, 8});
  d.FormMouseMove(Point{200, 8});
  d.FormMouseUp(MouseButton::Left, Point{200, 8});
  EXPECT_EQ(state->settings.PalettePreset, 9);
  EXPECT_TRUE(state->flags.PaletteRequested);

  d.FormMouseDown(MouseButton::Left, Point{225, 8});
  d.FormMouseUp(MouseButton::Left, Point{225, 8});
  EXPECT_EQ(state->settings.PalettePreset, 0);

  // Close pressed and released on it: the exit begins.
  state->flags.StripRequested = true;
  d.FormMouseDown(MouseButton::Left, Point{262, 8});
  d.FormMouseUp(MouseButton::Left, Point{262, 8});
  EXPECT_TRUE(state->flags.ExitRequested);
  EXPECT_FALSE(state->flags.StripRequested);
}

// Zero is accepted as a starting value but the cycle does not return to it: after 4 comes 1.
TEST_F(DisplayTest, DivisorButtonCyclesOneToFour) {
  Start();
  PluginWindow& d = Display();
  const uint8_t expected[] = {1, 2, 3, 4, 1};
  state->settings.Divisor = 0;
  for (uint8_t e : expected) {
    d.FormMouseDown(MouseButton::Left, Point{215, 6});
    d.FormMouseUp(MouseButton::Left, Point{215, 6});
    EXPECT_EQ(state->settings.Divisor, e);
  }
}

// No move is reported between press and release, so the button from the press still counts
// although the release lies at 20,80.
TEST_F(DisplayTest, OnTopButtonTogglesWhereverItIsReleased) {
  Start();
  PluginWindow& d = Display();
  d.FormMouseDown(MouseButton::Left, Point{250, 8});
  d.FormMouseUp(MouseButton::Left, Point{20, 80});
  EXPECT_TRUE(state->settings.OnTop);
  EXPECT_TRUE(Window().topMost);
  EXPECT_TRUE(d.AlwaysOnTopItem->Checked());
}

// Pressing here hands the drag to the system, so StripPressed stays false and no later release is
// treated as a button click. The docked window must be freed first, or Follow would keep pulling
// it back to the host.
TEST_F(DisplayTest, DragAreaFreesTheWindowAndStartsTheSystemMove) {
  SetOption("Snapper", "4");
  Start();
  Display().FormMouseDown(MouseButton::Left, Point{100, 2});
  EXPECT_EQ(state->settings.DockSide, 0);
  EXPECT_EQ(Window().captionDrags, 1);
  EXPECT_FALSE(state->flags.StripPressed);
  // Other buttons do nothing here.
  Display().FormMouseDown(MouseButton::Right, Point{100, 2});
  EXPECT_EQ(Window().captionDrags, 1);
}

// The zone runs from 3 to 272 across and 3 to 13 down, ends included. Wanted and unwanted points
// are mixed so that a move is seen both to raise the request and to withdraw it. The drag line at
// y 2 is not part of the zone.
TEST_F(DisplayTest, PointerOverTheStripZoneRequestsTheStrip) {
  Start();
  struct Case {
    int32_t x, y;
    bool wanted;
  };
  for (const Case c : {Case{3, 3, true}, Case{272, 13, true}, Case{2, 5, false}, Case{100, 14, false},
                       Case{100, 2, false}, Case{273, 5, false}}) {
    Display().FormMouseMove(Point{c.x, c.y});
    EXPECT_EQ(state->flags.StripRequested, c.wanted) << c.x << "," << c.y;
  }
}

// HostIdle is the handshake between the two drawers: a host frame clears it and a tick sets it. A
// tick draws only if it finds the flag still set, meaning no frame came since the tick before. The
// first increase below is thus the second Frame's own picture, and the next two come from the
// timer.
TEST_F(DisplayTest, TimerDrawsOnlyWhenTheHostIsIdle) {
  Start();
  PluginWindow& d = Display();
  Frame();  // shows the window and skips one timer frame
  const int afterHost = Window().presents;
  d.TimerTimer();  // HostIdle was cleared by the frame: just arm
  EXPECT_EQ(Window().timerInterval, 100u);
  EXPECT_EQ(Window().presents, afterHost);
  Frame();
  d.TimerTimer();
  EXPECT_EQ(Window().presents, afterHost + 1);
  // No frame from the host since the last tick: the timer draws.
  d.TimerTimer();
  EXPECT_EQ(Window().presents, afterHost + 2);
  d.TimerTimer();
  EXPECT_EQ(Window().presents, afterHost + 3);
}

// HostIdle is set by hand so that SkipTimerFrame alone can hold the tick back. The skip is used up
// by one tick, and the next one draws.
TEST_F(DisplayTest, TimerSkipsOneFrameAfterTheWindowWasShownByTheDockingStep) {
  Start();
  state->flags.SkipTimerFrame = true;
  state->flags.HostIdle = true;
  const int presents = Window().presents;
  Display().TimerTimer();
  EXPECT_EQ(Window().presents, presents);
  EXPECT_FALSE(state->flags.SkipTimerFrame);
  Display().TimerTimer();
  EXPECT_EQ(Window().presents, presents + 1);
}

// The timer compares the cursor with the window's bounds in screen coordinates. The window reaches
// from 100,100 to 375,216 and its far edges count as inside, so 376 is the first column that drops
// the request.
TEST_F(DisplayTest, TimerDropsTheStripRequestWhenThePointerHasLeft) {
  Start();
  state->flags.StripRequested = true;
  platform.SetCursorPos(Point{375, 216});  // the bottom-right corner counts as inside
  Display().TimerTimer();
  EXPECT_TRUE(state->flags.StripRequested);
  platform.SetCursorPos(Point{376, 216});
  Display().TimerTimer();
  EXPECT_FALSE(state->flags.StripRequested);
}

}  // namespace
}  // namespace selv
