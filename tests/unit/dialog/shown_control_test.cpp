#include <gtest/gtest.h>

#include "dialog/GlowButton.h"
#include "dialog/ShownControl.h"

namespace selv {
namespace {

// Every field of the changes, in one line, so a failure shows them all.
std::string Describe(const ShownControl::Changes& c) {
  std::string s;
  auto flag = [&](const char* name, bool on) {
    if (on) s += std::string(s.empty() ? "" : " ") + name;
  };
  flag("first", c.first);
  flag("face", c.face);
  flag("inkColour", c.inkColour);
  flag("caption", c.caption);
  flag("repaint", c.repaint);
  flag("colour", c.colour);
  flag("items", c.items);
  flag("selection", c.selection);
  flag("itemIndex", c.itemIndex);
  flag("text", c.text);
  return s;
}

TEST(ShownControl, ANewControlHasEverythingToShowAndThenNothing) {
  Label label("Label", nullptr, 0, 0, "Title", ControlFont{});
  ShownControl shown;
  EXPECT_EQ(Describe(shown.ChangesFrom(label)),
            "first face inkColour caption repaint colour items selection itemIndex text");
  shown.Shown(label);
  EXPECT_EQ(Describe(shown.ChangesFrom(label)), "");
}

TEST(ShownControl, EachChangeOfTheModelIsReportedAloneUntilShown) {
  Label label("Label", nullptr, 0, 0, "Title", ControlFont{});
  ShownControl shown;
  shown.Shown(label);

  label.Caption = "Other";
  EXPECT_EQ(Describe(shown.ChangesFrom(label)), "caption");
  shown.Shown(label);

  // A new colour keeps the face the system chose.
  label.Font.Colour = Rgb{255, 0, 0};
  EXPECT_EQ(Describe(shown.ChangesFrom(label)), "inkColour");
  shown.Shown(label);

  label.Font.Underline = true;
  EXPECT_EQ(Describe(shown.ChangesFrom(label)), "face");
  shown.Shown(label);
  label.Font.PixelHeight = 11;
  EXPECT_EQ(Describe(shown.ChangesFrom(label)), "face");
}

TEST(ShownControl, GlowButtonsColourBoxesAndEdits) {
  GlowButton button("Glow", nullptr, 0, 0, 40, 20, "Go", ControlFont{});
  ShownControl shownButton;
  shownButton.Shown(button);
  button.MouseEnter();
  ASSERT_GT(button.RepaintCount(), 0U);
  EXPECT_EQ(Describe(shownButton.ChangesFrom(button)), "repaint");

  ColourBox box("Swatch", nullptr, 0, 0, 10, 10, Rgb{1, 2, 3});
  ShownControl shownBox;
  shownBox.Shown(box);
  EXPECT_EQ(shownBox.Colour(), (Rgb{1, 2, 3}));
  box.Colour = Rgb{4, 5, 6};
  EXPECT_EQ(Describe(shownBox.ChangesFrom(box)), "colour");
  EXPECT_EQ(shownBox.Colour(), (Rgb{1, 2, 3}));

  SpinEdit edit("Speed", nullptr, 0, 0, 40, 20);
  ShownControl shownEdit;
  shownEdit.Shown(edit);
  // What the user typed is in the edit already: the model taking it is no
  // change to show.
  shownEdit.ShowsText("42");
  edit.Text = "42";
  EXPECT_EQ(Describe(shownEdit.ChangesFrom(edit)), "");
  edit.Text = "43";
  EXPECT_EQ(Describe(shownEdit.ChangesFrom(edit)), "text");
}

TEST(ShownControl, AListsSelectionCountsOnlyAmongTheItemsItWasMadeIn) {
  ListBox list("Fonts", nullptr, 0, 0, 100, 100, false);
  list.Add("Arial");
  list.Add("Courier");
  ShownControl shown;
  shown.Shown(list);

  // The user selected the second item; the model follows.
  shown.ShowsSelection(list, {false, true}, 1);
  list.SetSelected(1, true);
  list.ItemIndex = 1;
  EXPECT_EQ(Describe(shown.ChangesFrom(list)), "");

  // New items: the list is refilled and selected again.
  list.Add("Times");
  EXPECT_EQ(Describe(shown.ChangesFrom(list)), "items selection");
  // A selection the list reported among its old items is not taken as shown.
  shown.ShowsSelection(list, {true, false, false}, 0);
  EXPECT_EQ(Describe(shown.ChangesFrom(list)), "items selection");

  shown.Shown(list);
  list.ItemIndex = 2;
  EXPECT_EQ(Describe(shown.ChangesFrom(list)), "itemIndex");
}

}  // namespace
}  // namespace selv
