// The True-Text font manager page: the system's fonts, the module's list,
// and the list's load and save through section [SelvarinthFonts].
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "plugin/Run.h"

namespace selv {
namespace dialog_test {
namespace {

using Names = std::vector<std::string>;

class FontPageTest : public DialogFixture {
 protected:
  void SetUp() override {
    // Given out of alphabetical order and without "Default", so that a match with kSystemList
    // proves both the sorting and the added entry.
    platform.SetScreenFontNames({"Verdana", "Times New Roman", "Arial", "Courier New", "Tahoma"});
  }

  void SaveList(const Names& names) {
    WriteFont("FontCount", std::to_string(names.size()));
    for (size_t k = 0; k < names.size(); ++k) WriteFont("Font" + std::to_string(k), names[k]);
  }
  void WriteFont(const std::string& key, const std::string& value) {
    posix::WriteIniString(Ini(), "SelvarinthFonts", key, value);
  }
  // The captions of the font submenu, in order.
  Names MenuFonts() {
    Names names;
    for (size_t i = 0; i < Display().FontMenu->Count(); ++i)
      names.push_back(Display().FontMenu->Item(i).Caption);
    return names;
  }
  // Opens the dialog on the font page and acts there.
  void OnFontPage(const std::function<void(ConfigDialog&)>& act) {
    Open([&](ConfigDialog& d) {
      ClickOn(d, d.Configure);
      act(d);
      d.Click(d.OkButton);
    });
  }
};

// The platform's fonts with "Default", in alphabetical order.
const Names kSystemList = {"Arial", "Courier New", "Default", "Tahoma", "Times New Roman", "Verdana"};

TEST_F(FontPageTest, OpeningThePageRefreshesTheSystemFontsAndLoadsTheList) {
  SaveList({"Verdana", "Tahoma", "Arial"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    EXPECT_EQ(d.SystemFonts.Items(), kSystemList);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Tahoma", "Verdana"}));
    EXPECT_TRUE(d.SystemFonts.SelectedIndexes().empty());
    EXPECT_TRUE(d.SelvFonts.SelectedIndexes().empty());
  });
}

TEST_F(FontPageTest, RefreshReplacesTheItemsAndDropsTheSelection) {
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    d.SelectItems(d.SystemFonts, {1, 4});
    ClickOn(d, d.RefreshFontsBtn);
    EXPECT_EQ(d.SystemFonts.Items(), kSystemList);
    EXPECT_TRUE(d.SystemFonts.SelectedIndexes().empty());
  });
}

TEST_F(FontPageTest, AddingThreeSelectedFontsTwicePutsEachInTwiceInSortedOrder) {
  SaveList({"Verdana"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    d.SelectItems(d.SystemFonts, {4, 0, 2});  // Times New Roman, Arial, Default
    ClickOn(d, d.AddFontBtn);
    ClickOn(d, d.AddFontBtn);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Arial", "Default", "Default", "Times New Roman",
                                          "Times New Roman", "Verdana"}));
  });
}

TEST_F(FontPageTest, DeleteRemovesTheSelectedItemsOnly) {
  SaveList({"Arial", "Courier New", "Tahoma", "Verdana"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    ClickOn(d, d.DeleteFontBtn);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Courier New", "Tahoma", "Verdana"}));
    d.SelectItems(d.SelvFonts, {3, 1});
    ClickOn(d, d.DeleteFontBtn);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Tahoma"}));
    d.SelectItems(d.SelvFonts, {0, 1});
    ClickOn(d, d.DeleteFontBtn);
    EXPECT_TRUE(d.SelvFonts.Items().empty());
    ClickOn(d, d.DeleteFontBtn);
    EXPECT_TRUE(d.SelvFonts.Items().empty());
  });
}

TEST_F(FontPageTest, LoadFontsReadsTheSectionAsTheMenuDoes) {
  StartAndDraw();
  const std::string longName(40, 'W');
  WriteFont("FontCount", "4");
  WriteFont("Font0", "Verdana");
  // Font1 missing: "Arial".
  WriteFont("Font2", longName);
  WriteFont("Font3", "Courier New");
  WriteFont("Font4", "Tahoma");  // beyond FontCount
  OnFontPage([&](ConfigDialog& d) {
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Courier New", "Verdana", longName.substr(0, 31)}));
  });
}

TEST_F(FontPageTest, ASectionWithoutFontsLoadsAnEmptyList) {
  StartAndDraw();
  // Loading empties the list also when there is nothing to load.
  auto addThenLoad = [&](const std::string& what) {
    OnFontPage([&](ConfigDialog& d) {
      d.SelectItems(d.SystemFonts, {0});
      ClickOn(d, d.AddFontBtn);
      ASSERT_EQ(d.SelvFonts.Count(), 1u);
      ClickOn(d, d.LoadFontsBtn);
      EXPECT_TRUE(d.SelvFonts.Items().empty()) << what;
    });
  };
  addThenLoad("no section");
  SaveList({"Arial"});
  for (const char* count : {"0", "-4", "none"}) {
    WriteFont("FontCount", count);
    addThenLoad(std::string("FontCount ") + count);
  }
}

TEST_F(FontPageTest, AHugeFontCountLoadsAtMostAThousandNames) {
  SaveList({"Verdana"});
  StartAndDraw();
  WriteFont("FontCount", "2147483647");
  OnFontPage([&](ConfigDialog& d) {
    EXPECT_LE(d.SelvFonts.Count(), 1000u);
    ASSERT_GE(d.SelvFonts.Count(), 1u);
    // Font0 is Verdana; every key after it is missing and reads "Arial".
    for (size_t i = 0; i + 1 < d.SelvFonts.Count(); ++i) EXPECT_EQ(d.SelvFonts.Item(i), "Arial") << i;
    EXPECT_EQ(d.SelvFonts.Items().back(), "Verdana");
  });
}

TEST_F(FontPageTest, LoadFontsAndReopeningDiscardUnsavedEdits) {
  SaveList({"Tahoma"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    d.SelectItems(d.SystemFonts, {0});
    ClickOn(d, d.AddFontBtn);
    ASSERT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Tahoma"}));
    ClickOn(d, d.LoadFontsBtn);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Tahoma"}));
    d.SelectItems(d.SystemFonts, {5});
    ClickOn(d, d.AddFontBtn);
  });
  EXPECT_EQ(FontValue("FontCount"), "1");
  OnFontPage([&](ConfigDialog& d) { EXPECT_EQ(d.SelvFonts.Items(), (Names{"Tahoma"})); });
}

// With the saved list Verdana, Arial: saving writes it sorted, and the
// rebuilt submenu chooses the face the banner had, under its new number.
struct SaveCase {
  int32_t font;
  const char* before;  // the banner's font after the run started
  const char* after;   // and after "Save Fonts"
  bool chosen;         // the rebuilt submenu chooses an entry
  int32_t fontAfter;   // the remembered entry after "Save Fonts"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveCase. It names the case in failure messages.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << "Font " << c.font; }

class FontPageSaving : public FontPageTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FontPageSaving, SaveFontsWritesTheSortedListAndKeepsTheBannersFace) {
  const SaveCase& c = GetParam();
  SaveList({"Verdana", "Arial"});
  SetOption("Font", std::to_string(c.font));
  StartAndDraw();
  ASSERT_EQ(state->trueTextFontName, c.before);
  OnFontPage([&](ConfigDialog& d) {
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Arial", "Verdana"}));
    state->flags.BannerFontChanged = false;
    ClickOn(d, d.SaveFontsBtn);
    EXPECT_EQ(FontValue("FontCount"), "2");
    EXPECT_EQ(FontValue("Font0"), "Arial");
    EXPECT_EQ(FontValue("Font1"), "Verdana");
    EXPECT_EQ(MenuFonts(), (Names{"Arial", "Verdana"}));
    EXPECT_EQ(state->trueTextFontName, c.after);
    EXPECT_EQ(state->flags.BannerFontChanged, c.chosen);
    EXPECT_EQ(state->settings.Font, c.fontAfter);
    if (c.chosen) {
      EXPECT_TRUE(Display().FontMenu->Item(static_cast<size_t>(c.fontAfter)).Checked());
      EXPECT_FALSE(Display().FontMenu->Item(static_cast<size_t>(1 - c.fontAfter)).Checked());
    }
  });
  EXPECT_EQ(state->settings.Font, c.fontAfter);
  // The next run shows the same face.
  EndRun(*plugin);
  EXPECT_EQ(Saved("Font"), std::to_string(c.fontAfter));
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontPageSaving,
                         ::testing::Values(SaveCase{0, "Verdana", "Verdana", true, 1},
                                           SaveCase{1, "Arial", "Arial", true, 0},
                                           SaveCase{5, "", "", false, 5}));

// Edits before saving: the face is found wherever it lands, its first entry
// when it is listed twice; a face deleted from the list leaves the entry of
// the same number.
TEST_F(FontPageTest, SaveFontsFindsTheBannersFaceInTheEditedList) {
  struct Case {
    const char* what;
    Names saved;
    int32_t font;
    std::function<void(ConfigDialog&)> edit;
    Names list;  // as saved by "Save Fonts"
    int32_t fontAfter;
    const char* face;
  };
  const Case cases[] = {
      {"a face added before it",
       {"Verdana"},
       0,
       [](ConfigDialog& d) {
         d.SelectItems(d.SystemFonts, {0, 3});  // Arial, Tahoma
         ClickOn(d, d.AddFontBtn);
       },
       {"Arial", "Tahoma", "Verdana"},
       2,
       "Verdana"},
      {"listed twice",
       {"Tahoma", "Arial", "Tahoma"},
       2,
       [](ConfigDialog&) {},
       {"Arial", "Tahoma", "Tahoma"},
       1,
       "Tahoma"},
      {"the face deleted",
       {"Verdana", "Arial", "Tahoma"},
       0,
       [](ConfigDialog& d) {
         d.SelectItems(d.SelvFonts, {2});  // Verdana
         ClickOn(d, d.DeleteFontBtn);
       },
       {"Arial", "Tahoma"},
       0,
       "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveList(c.saved);
    SetOption("Font", std::to_string(c.font));
    StartAndDraw();
    OnFontPage([&](ConfigDialog& d) {
      c.edit(d);
      ClickOn(d, d.SaveFontsBtn);
    });
    EXPECT_EQ(MenuFonts(), c.list);
    EXPECT_EQ(state->settings.Font, c.fontAfter);
    EXPECT_EQ(state->trueTextFontName, c.face);
    EndRun(*plugin);
  }
}

// An emptied list saved stays empty: the submenu empties with it, the banner
// takes its default face, and the end of the run writes the empty list.
TEST_F(FontPageTest, SavingAnEmptyListEmptiesTheSubmenuAndTheListStaysEmpty) {
  SaveList({"Verdana", "Arial"});
  StartAndDraw();
  ASSERT_EQ(state->trueTextFontName, "Verdana");
  Frame();
  ASSERT_FALSE(state->flags.BannerFontChanged);
  OnFontPage([&](ConfigDialog& d) {
    d.SelectItems(d.SelvFonts, {0, 1});
    ClickOn(d, d.DeleteFontBtn);
    ClickOn(d, d.SaveFontsBtn);
    EXPECT_EQ(FontValue("FontCount"), "0");
    EXPECT_EQ(MenuFonts(), Names{});
  });
  EXPECT_EQ(FontValue("FontCount"), "0");
  EXPECT_EQ(MenuFonts(), Names{});
  EXPECT_EQ(state->trueTextFontName, "");
  EXPECT_TRUE(state->flags.BannerFontChanged);
  EndRun(*plugin);
  EXPECT_EQ(FontValue("FontCount"), "0");
  // The next run starts with the empty list.
  Start();
  EXPECT_EQ(MenuFonts(), Names{});
  EXPECT_EQ(state->trueTextFontName, "");
}

// What "Save Fonts" saved stays saved when the dialog is then cancelled.
TEST_F(FontPageTest, CancellingKeepsTheSavedList) {
  SaveList({"Verdana", "Arial"});
  StartAndDraw();
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.Configure);
    d.SelectItems(d.SystemFonts, {3});  // Tahoma
    ClickOn(d, d.AddFontBtn);
    ClickOn(d, d.SaveFontsBtn);
    d.KeyDown(27);
  });
  EXPECT_EQ(MenuFonts(), (Names{"Arial", "Tahoma", "Verdana"}));
  EXPECT_EQ(state->settings.Font, 2);
  EXPECT_EQ(state->trueTextFontName, "Verdana");
  EndRun(*plugin);
  EXPECT_EQ(FontValue("FontCount"), "3");
  EXPECT_EQ(FontValue("Font1"), "Tahoma");
  EXPECT_EQ(Saved("Font"), "2");
}

TEST_F(FontPageTest, ClicksPreviewTheFontOnTheSample) {
  SaveList({"Tahoma", "Courier New"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    const ControlFont sample = d.PreviewLabel.Font;
    d.SelectItems(d.SystemFonts, {4});
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Times New Roman");
    d.SelectItems(d.SelvFonts, {1});
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Tahoma");
    // Only the face changes.
    EXPECT_EQ(d.PreviewLabel.Font.PixelHeight, sample.PixelHeight);
    EXPECT_EQ(d.PreviewLabel.Font.PixelHeight, 24);
    // The arrow keys move the current item and preview it.
    d.KeyDown(38);
    EXPECT_EQ(d.SelvFonts.ItemIndex, 0);
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Courier New");
    d.KeyDown(38);
    EXPECT_EQ(d.SelvFonts.ItemIndex, 0);
    d.SelectItems(d.SystemFonts, {0});
    d.KeyDown(40);
    EXPECT_EQ(d.SystemFonts.ItemIndex, 1);
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Courier New");
    EXPECT_EQ(d.Result(), ModalResult::None);
  });
}

TEST_F(FontPageTest, ADoubleClickOnASystemFontAddsItAndLeavesItPreviewed) {
  SaveList({"Verdana"});
  StartAndDraw();
  OnFontPage([&](ConfigDialog& d) {
    d.DoubleClickItem(d.SystemFonts, 3);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Tahoma", "Verdana"}));
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Tahoma");
    EXPECT_EQ(d.SystemFonts.SelectedIndexes(), std::vector<size_t>{3});
    d.DoubleClickItem(d.SystemFonts, 3);
    EXPECT_EQ(d.SelvFonts.Items(), (Names{"Tahoma", "Tahoma", "Verdana"}));
  });
  // The sample keeps its face between showings.
  Open([&](ConfigDialog& d) {
    EXPECT_EQ(d.PreviewLabel.Font.Face, "Tahoma");
    d.CloseBox();
  });
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
