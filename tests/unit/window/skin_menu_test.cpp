/*
 * Checks the two menus that are filled from outside the program: the skins found as folders on
 * disk and the fonts listed in an INI section. Skin tests write small bitmaps into a temporary
 * plugin folder, choose entries and look at the loaded pixels, the style, the check marks and the
 * message boxes. Font tests write the section before Start, which reads it, and inspect the file
 * again after EndRun, which saves it. Skins can also be added later, since PrepareMenuToOpen picks
 * up new folders.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "RunFixture.h"

namespace selv {
namespace {

// A 275 x 116, bottom-up bitmap file whose every byte of pixel data is
// `index`: 8 bits per pixel with a colour table, or another depth without.
void WriteBmp(const std::filesystem::path& path, uint8_t index, uint16_t bits = 8) {
  // Rows are padded to a multiple of four bytes, as the format demands: 275 becomes 276 at 8 bits,
  // and 825 becomes 828 at 24. The 8-bit file thus has its pixels at 14 + 40 + 1024 = 1078 and a
  // size of 1078 + 276 * 116 = 33094 bytes.
  const uint32_t width = 275, height = 116, stride = (width * bits / 8 + 3) / 4 * 4;
  const uint32_t table = bits == 8 ? 1024 : 0;
  const uint32_t offset = 14 + 40 + table, size = offset + stride * height;
  std::vector<uint8_t> b;
  // Appends the low n bytes of v, lowest first, which is the byte order of bitmap headers on any
  // machine running the test.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  b = {'B', 'M'};
  put(size, 4), put(0, 4), put(offset, 4);
  // The height is written as a positive number, which is what marks the rows as stored from the
  // bottom up.
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(bits, 2), put(0, 4), put(stride * height, 4);
  put(0, 4), put(0, 4), put(table / 4, 4), put(0, 4);
  // The first resize fills the colour table with zeros, so every entry is black; that does no harm
  // because the tests compare indexes, not colours. The second fills the pixel area, and the
  // padding with it. Without a table the first one changes nothing, as 54 bytes are already there.
  b.resize(offset, 0);
  b.resize(size, index);
  // The stream is a temporary, so the file is closed and flushed at the end of this statement,
  // before the plugin can open it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class SkinTest : public RunFixture {
 protected:
  // Creates the folder and its parents but no pictures, so a test can leave a skin incomplete. The
  // plugin sees this place as C:\Plugins\selvskin, which is the form its paths and messages use.
  std::filesystem::path SkinDir(const std::string& name) {
    const auto p = dir.path / "plugins" / "selvskin" / name;
    std::filesystem::create_directories(p);
    return p;
  }
  // Each skin gets its own pair of byte values, so a single pixel of each loaded bitmap tells
  // which skin it came from.
  void MakeSkin(const std::string& name, uint8_t bars, uint8_t back) {
    const auto p = SkinDir(name);
    WriteBmp(p / "skin.bmp", bars);
    WriteBmp(p / "backskin.bmp", back);
  }
  // Returns null if no entry has the caption, and the tests dereference the result directly, so
  // the folder must already be listed by Start or PrepareMenuToOpen. Look entries up again after
  // the menu has been prepared instead of keeping the pointer.
  MenuItem* Entry(const std::string& caption) {
    MenuItem& skins = *Display().SkinMenu;
    for (size_t i = 0; i < skins.Count(); ++i) {
      if (skins.Item(i).Caption == caption) return &skins.Item(i);
    }
    return nullptr;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> c;
    for (size_t i = 0; i < Display().SkinMenu->Count(); ++i) c.push_back(Display().SkinMenu->Item(i).Caption);
    return c;
  }
};

TEST_F(SkinTest, OnlyPlainFoldersBecomeEntries) {
  MakeSkin("Alpha", 200, 10);
  MakeSkin("Beta", 201, 11);
  MakeSkin(".Gamma", 202, 12);  // hidden
  std::ofstream(dir.path / "plugins" / "selvskin" / "notes.txt") << "not a skin";
  Start();
  std::vector<std::string> captions = Captions();
  // Directory listings come in no fixed order, so captions are sorted before they are compared.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Alpha", "Beta"}));
  for (size_t i = 0; i < Display().SkinMenu->Count(); ++i) {
    const MenuItem& e = Display().SkinMenu->Item(i);
    // An entry's Number is its place in the menu and also its index in skinCatalogue. The saved
    // Skin setting relies on this, as it stores that number.
    EXPECT_EQ(e.Number, static_cast<int32_t>(i));
    EXPECT_EQ(state->skinCatalogue[i], "C:\\Plugins\\selvskin\\" + e.Caption);
  }
}

// A skin folder is listed whatever attributes it carries besides the
// directory bit: unpacked from an archive or copied from a read-only disc,
// folders often have the archive or read-only bit.
TEST_F(SkinTest, FoldersWithOtherAttributesAreListedToo) {
  MakeSkin("Plain", 200, 10);
  MakeSkin("Archived", 201, 11);
  MakeSkin("ReadOnly", 202, 12);
  MakeSkin("Both", 203, 13);
  const auto skins = dir.path / "plugins" / "selvskin";
  platform.AddAttributes(skins / "Archived", 0x20);
  platform.AddAttributes(skins / "ReadOnly", 0x01);
  platform.AddAttributes(skins / "Both", 0x21);
  std::ofstream(skins / "readme.txt") << "a file, not a skin";
  // A read-only bit on a plain file must not make it pass for a folder; the directory bit alone
  // decides.
  platform.AddAttributes(skins / "readme.txt", 0x01);
  Start();
  std::vector<std::string> captions = Captions();
  std::sort(captions.begin(), captions.end());
  ASSERT_EQ(captions, (std::vector<std::string>{"Archived", "Both", "Plain", "ReadOnly"}));

  Display().LoadSkinEntry(*Entry("ReadOnly"));
  EXPECT_TRUE(platform.Messages().empty());
  EXPECT_EQ(state->settings.AnalyserBar, 3);
  EXPECT_EQ(state->skinBitmap->Row(50)[100], 202);
  EXPECT_EQ(state->backSkinBitmap->Row(0)[0], 12);
}

// A file that is there but is no 8-bit bitmap is not reported as missing;
// the box says what is wrong with it, in the form of the missing file's.
TEST_F(SkinTest, ABitmapOfAnotherDepthIsReportedAsNotAnEightBitBitmap) {
  const auto p = SkinDir("Deep");
  WriteBmp(p / "skin.bmp", 200, 24);  // true colour
  Start();
  Display().LoadSkinEntry(*Entry("Deep"));
  // Both pictures are tried even after the first has failed, so two boxes appear, skin.bmp first.
  // The second reports a missing file because this folder holds no background picture.
  ASSERT_EQ(platform.Messages().size(), 2u);
  EXPECT_EQ(platform.Messages()[0].text,
            "Skin file \"C:\\Plugins\\selvskin\\Deep\\skin.bmp\" is not an 8-bit bitmap!");
  EXPECT_EQ(platform.Messages()[0].caption, "Selvarinth Error!");
  EXPECT_EQ(platform.Messages()[0].icon, MessageIcon::Error);
  EXPECT_EQ(platform.Messages()[1].text,
            "Skin file \"C:\\Plugins\\selvskin\\Deep\\backskin.bmp\" was not found!");
  // A failed load falls back to style 0, Smooth, and the skin bitmap keeps its full 275 x 116
  // size.
  EXPECT_EQ(state->settings.AnalyserBar, 0);
  EXPECT_EQ(state->skinBitmap->Width(), 275);
  EXPECT_EQ(state->skinBitmap->Height(), 116);
}

TEST_F(SkinTest, ChoosingASkinFromAnotherStyleEntersTheSkinStyleWithIt) {
  MakeSkin("Alpha", 200, 10);
  Start();
  // Created after Start, so this skin is not in the menu until PrepareMenuToOpen reads the folder
  // again.
  MakeSkin("Beta", 201, 11);
  Display().ChooseAnalyserStyle(*Display().LedStyleItem);
  Display().PrepareMenuToOpen();
  const int32_t beta = Entry("Beta")->Number;
  // Makes Alpha the remembered skin, so that entering the Skin style by way of the old setting
  // would show 200 and not Beta's 201.
  state->settings.Skin = Entry("Alpha")->Number;
  Display().LoadSkinEntry(*Entry("Beta"));
  EXPECT_EQ(state->settings.AnalyserBar, 3);
  EXPECT_TRUE(Display().SkinStyleItem->Checked());
  EXPECT_TRUE(Entry("Beta")->Checked());
  EXPECT_EQ(state->settings.Skin, beta);
  EXPECT_EQ(state->skinBitmap->Row(50)[100], 201);
  EXPECT_EQ(state->backSkinBitmap->Row(0)[0], 11);
  EXPECT_TRUE(platform.Messages().empty());
}

// A remembered skin whose pictures are gone does not spoil choosing a good
// one from another style: the chosen skin is shown, in the Skin style, and
// no box speaks of the other skin.
TEST_F(SkinTest, ChoosingAGoodSkinOverABrokenRememberedOneShowsIt) {
  SkinDir("Broken");  // its bitmaps are missing
  MakeSkin("Good", 205, 15);
  Start();
  for (MenuItem* style : {Display().SmoothStyleItem, Display().LedStyleItem, Display().WireframeStyleItem}) {
    Display().ChooseAnalyserStyle(*style);
    Display().PrepareMenuToOpen();
    state->settings.Skin = Entry("Broken")->Number;
    // Messages pile up over the rounds of the loop, so only those added after this point belong to
    // the current style.
    const size_t shown = platform.Messages().size();
    Display().LoadSkinEntry(*Entry("Good"));
    const std::string what = style->Name;
    for (size_t m = shown; m < platform.Messages().size(); ++m)
      ADD_FAILURE() << what << ": a box shows " << platform.Messages()[m].text;
    EXPECT_EQ(int{state->settings.AnalyserBar}, 3) << what;
    EXPECT_TRUE(Display().SkinStyleItem->Checked()) << what;
    EXPECT_TRUE(Entry("Good")->Checked()) << what;
    EXPECT_FALSE(Entry("Broken")->Checked()) << what;
    EXPECT_EQ(state->settings.Skin, Entry("Good")->Number) << what;
    EXPECT_EQ(state->skinBitmap->Row(50)[100], 205) << what;
    EXPECT_EQ(state->backSkinBitmap->Row(0)[0], 15) << what;
  }
}

// One missing picture is enough to give up the Skin style. The chosen entry nevertheless stays
// checked and remembered as skin 0; only the style changes.
TEST_F(SkinTest, AMissingBackgroundPictureIsReportedAndFallsBackToSmooth) {
  WriteBmp(SkinDir("Half") / "skin.bmp", 220);
  Start();
  Display().LoadSkinEntry(Display().SkinMenu->Item(0));
  ASSERT_EQ(platform.Messages().size(), 1u);
  const auto& m = platform.Messages()[0];
  EXPECT_EQ(m.text, "Skin file \"C:\\Plugins\\selvskin\\Half\\backskin.bmp\" was not found!");
  EXPECT_EQ(m.caption, "Selvarinth Error!");
  EXPECT_EQ(m.icon, MessageIcon::Error);
  EXPECT_EQ(state->settings.AnalyserBar, 0);
  EXPECT_TRUE(Display().SmoothStyleItem->Checked());
  EXPECT_TRUE(Display().SkinMenu->Item(0).Checked());
  EXPECT_EQ(state->settings.Skin, 0);
}

// The first file has a correct signature but a nonsensical size and far too few bytes for its
// headers, and the second is empty. Both must end in a message and the Smooth style, with the
// bitmap's dimensions intact.
TEST_F(SkinTest, AHostileFileIsRefusedLikeAMissingOne) {
  const auto p = SkinDir("Broken");
  std::ofstream(p / "skin.bmp", std::ios::binary) << "BM\xff\xff\xff\xff garbage";
  std::ofstream(p / "backskin.bmp", std::ios::binary) << "";
  Start();
  Display().LoadSkinEntry(Display().SkinMenu->Item(0));
  ASSERT_EQ(platform.Messages().size(), 2u);
  // The backslash in front is needed: backskin.bmp also ends in skin.bmp, so without it a message
  // about the wrong file would match.
  EXPECT_NE(platform.Messages()[0].text.find("\\skin.bmp\""), std::string::npos);
  EXPECT_NE(platform.Messages()[1].text.find("\\backskin.bmp\""), std::string::npos);
  EXPECT_EQ(state->settings.AnalyserBar, 0);
  EXPECT_EQ(state->skinBitmap->Width(), 275);
  EXPECT_EQ(state->skinBitmap->Height(), 116);
}

// The skin is loaded by Start itself, with no menu choice. The saved index 7 lies past the single
// entry, so it is replaced by 0 in the settings as well.
TEST_F(SkinTest, StartInTheSkinStyleLoadsTheSavedSkin) {
  MakeSkin("Only", 230, 20);
  SetOption("AnalyserBar", "3");
  SetOption("Skin", "7");  // gone: the first skin is taken
  Start();
  EXPECT_EQ(state->settings.AnalyserBar, 3);
  EXPECT_EQ(state->settings.Skin, 0);
  EXPECT_EQ(state->skinBitmap->Row(3)[3], 230);
}

// The skin list depends on whether any skin exists, but the Skin style item is enabled only once
// that style is active. Choosing an entry from the list is therefore the way in. The background
// menu works the other way round and is disabled in the Skin style.
TEST_F(SkinTest, PopupEnablesWhatTheStyleAllows) {
  Start();
  Display().PrepareMenuToOpen();
  EXPECT_FALSE(Display().SkinMenu->Enabled);
  EXPECT_FALSE(Display().SkinStyleItem->Enabled);
  EXPECT_TRUE(Display().BackgroundMenu->Enabled);
  EXPECT_FALSE(Display().FontMenu->Enabled);

  MakeSkin("Alpha", 200, 10);
  Display().PrepareMenuToOpen();
  EXPECT_TRUE(Display().SkinMenu->Enabled);
  EXPECT_FALSE(Display().SkinStyleItem->Enabled);  // skins exist but the style is not Skin
  Display().LoadSkinEntry(Display().SkinMenu->Item(0));
  Display().PrepareMenuToOpen();
  EXPECT_TRUE(Display().SkinStyleItem->Enabled);
  EXPECT_FALSE(Display().BackgroundMenu->Enabled);
  EXPECT_TRUE(Display().SkinMenu->Item(0).Checked());
}

class FontListTest : public RunFixture {
 protected:
  // Must be called before Start, which is when the list is read.
  void SetFont(std::string_view key, std::string_view value) {
    posix::WriteIniString(Ini(), "SelvarinthFonts", key, value);
  }
  // Reads the file and not the menu, so after EndRun it shows what was really saved. The marker
  // tells an absent key from one with an empty value.
  std::string SavedFont(std::string_view key) {
    return posix::ReadIniValue(Ini(), "SelvarinthFonts", key).value_or("<missing>");
  }
};

// The count sets the number of entries and each key is read by its index. Font1 is absent, so its
// place is filled with Arial and Font2 keeps index 2, which the Font option refers to. Start also
// passes the remembered font on to the banner.
TEST_F(FontListTest, EntriesComeFromTheSectionWithArialForAMissingKey) {
  SetFont("FontCount", "3");
  SetFont("Font0", "Verdana");
  SetFont("Font2", "Courier New");
  SetOption("Font", "2");
  Start();
  const MenuItem& fonts = *Display().FontMenu;
  ASSERT_EQ(fonts.Count(), 3u);
  EXPECT_EQ(fonts.Item(0).Caption, "Verdana");
  EXPECT_EQ(fonts.Item(1).Caption, "Arial");
  EXPECT_EQ(fonts.Item(2).Caption, "Courier New");
  EXPECT_TRUE(fonts.Item(2).Checked());
  EXPECT_EQ(state->trueTextFontName, "Courier New");
  EXPECT_TRUE(state->flags.BannerFontChanged);
}

TEST_F(FontListTest, LongNamesKeepTheirFirst31Characters) {
  const std::string name(40, 'N');
  SetFont("FontCount", "1");
  SetFont("Font0", name);
  Start();
  EXPECT_EQ(Display().FontMenu->Item(0).Caption, std::string(31, 'N'));
  // Saving happens at the end of the run, so the file has to be read after this call. The
  // 40-character name is replaced there by its 31-character form.
  EndRun(*plugin);
  EXPECT_EQ(SavedFont("Font0"), std::string(31, 'N'));
}

TEST_F(FontListTest, ARememberedFontPastTheListChoosesNothing) {
  SetFont("FontCount", "2");
  SetOption("Font", "5");
  // Set before Start so that the check below can tell an untouched name from one replaced by a
  // default. Index 5 is past the two entries, so nothing is selected.
  state->trueTextFontName = "Earlier";
  Start();
  EXPECT_EQ(Display().FontMenu->Count(), 2u);
  EXPECT_EQ(state->trueTextFontName, "Earlier");
  EXPECT_FALSE(state->flags.BannerFontChanged);
}

// Font2 lies beyond the count of 2, so it is neither listed nor rewritten. Its value must survive,
// which means saving must not clear the section first.
TEST_F(FontListTest, SavingWritesTheEntriesAndKeepsLongerListsKeys) {
  SetFont("FontCount", "2");
  SetFont("Font0", "A");
  SetFont("Font1", "B");
  SetFont("Font2", "C");
  Start();
  EndRun(*plugin);
  EXPECT_EQ(SavedFont("FontCount"), "2");
  EXPECT_EQ(SavedFont("Font1"), "B");
  EXPECT_EQ(SavedFont("Font2"), "C");
}

// A damaged count (the largest integer) once made the start of a run read
// two billion entries; the list is read with at most 1000, and those are
// the ones saved again at the end.
TEST_F(FontListTest, AHugeCountReadsTheMostEntriesTheListTakes) {
  SetFont("FontCount", "2147483647");
  SetFont("Font0", "Verdana");
  Start();
  const MenuItem& fonts = *Display().FontMenu;
  ASSERT_EQ(fonts.Count(), 1000u);
  EXPECT_EQ(fonts.Item(0).Caption, "Verdana");
  // Only Font0 has a key, so the remaining places up to index 999 hold Arial. The save then
  // replaces the damaged count with 1000.
  EXPECT_EQ(fonts.Item(999).Caption, "Arial");
  EndRun(*plugin);
  EXPECT_EQ(SavedFont("FontCount"), "1000");
}

TEST_F(FontListTest, ChoosingAFontSetsTheBannersFont) {
  SetFont("FontCount", "2");
  SetFont("Font0", "A");
  SetFont("Font1", "B");
  Start();
  // Cleared after Start so that the flag checked below can only come from the choice itself.
  state->flags.BannerFontChanged = false;
  Display().ChooseTrueTextFont(Display().FontMenu->Item(1));
  EXPECT_EQ(state->trueTextFontName, "B");
  EXPECT_EQ(state->settings.Font, 1);
  EXPECT_TRUE(state->flags.BannerFontChanged);
  // The entries act as a radio group: checking the new font takes the mark off the other.
  EXPECT_TRUE(Display().FontMenu->Item(1).Checked());
  EXPECT_FALSE(Display().FontMenu->Item(0).Checked());
}

}  // namespace
}  // namespace selv
