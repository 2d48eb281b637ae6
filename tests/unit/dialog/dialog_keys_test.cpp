// The keys the form takes beyond Esc and Enter: Tab through the controls
// that show, Space on "OK", and the slider's keys; the rest go on to the
// control with the focus.
#include "DialogFixture.h"

namespace selv {
namespace dialog_test {
namespace {

class DialogKeysTest : public DialogFixture {
 protected:
  void SetUp() override {
    platform.SetScreenFontNames({"Arial"});
    StartAndDraw();
  }
};

TEST_F(DialogKeysTest, TabWalksTheControlsThatShowInTheirOrderAndBackWithShift) {
  struct Case {
    const char* page;
    std::vector<std::string> forward;  // from "OK", which has the focus at the start
  };
  const Case cases[] = {
      {"Email", {"Button1", "Button1"}},
      {"SelvColorPicker", {"SpinEdit1", "SpinEdit2", "SpinEdit3", "TrackBar1", "Button1"}},
      {"Configure", {"SystemFonts", "SelvFonts", "Button1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> forward, back;
    Open([&](ConfigDialog& d) {
      ClickOn(d, static_cast<GlowButton&>(*d.Find(c.page)));
      for (size_t i = 0; i < c.forward.size(); ++i) {
        EXPECT_TRUE(d.KeyDown(9));
        forward.push_back(d.FocusedControl() ? d.FocusedControl()->Name : "<none>");
      }
      for (size_t i = 0; i < c.forward.size(); ++i) {
        EXPECT_TRUE(d.KeyDown(9, true));
        back.push_back(d.FocusedControl() ? d.FocusedControl()->Name : "<none>");
      }
      EXPECT_EQ(d.Result(), ModalResult::None) << "Tab closes nothing";
      d.CloseBox();
    });
    EXPECT_EQ(forward, c.forward) << c.page;
    // Backwards the same walk in reverse, ending on "OK" again.
    std::vector<std::string> expectedBack(c.forward.rbegin() + 1, c.forward.rend());
    expectedBack.push_back("Button1");
    EXPECT_EQ(back, expectedBack) << c.page;
  }
}

TEST_F(DialogKeysTest, SpaceOnOkPressesIt) {
  ModalResult result = ModalResult::None;
  Open([&](ConfigDialog& d) {
    EXPECT_TRUE(d.KeyDown(32));
    result = d.Result();
  });
  EXPECT_EQ(result, ModalResult::Ok);
  // Elsewhere Space is the control's own (a character typed into an edit).
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.FocusControl(&d.RedSpinEdit);
    EXPECT_FALSE(d.KeyDown(32));
    EXPECT_EQ(d.Result(), ModalResult::None);
    d.CloseBox();
  });
}

TEST_F(DialogKeysTest, TheSlidersKeysStepItWithinItsRange) {
  struct Case {
    uint16_t key;
    int32_t from;
    int32_t to;
  };
  const Case cases[] = {
      {37, 64, 56}, {38, 64, 56}, {39, 64, 72},  {40, 64, 72}, {33, 64, 48},
      {34, 64, 80}, {36, 64, 1},  {35, 64, 128}, {37, 4, 1},   {34, 120, 128},
  };
  for (const Case& c : cases) {
    state->settings.TextColorIndex = static_cast<uint8_t>(c.from);
    Open([&](ConfigDialog& d) {
      ClickOn(d, d.SelvColorPicker);
      d.FocusControl(&d.TextColourSlider);
      EXPECT_TRUE(d.KeyDown(c.key)) << c.key;
      EXPECT_EQ(d.TextColourSlider.Position(), c.to) << c.key << " from " << c.from;
      d.Click(d.OkButton);
    });
    EXPECT_EQ(state->settings.TextColorIndex, c.to) << c.key << " from " << c.from;
  }
  // A key the form does not take goes on to the control.
  Open([&](ConfigDialog& d) {
    EXPECT_FALSE(d.KeyDown(65));
    d.CloseBox();
  });
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
