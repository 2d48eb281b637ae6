// The plug-in's header and callbacks as a host sees them, bound to one
// headless platform for the whole test program (the plug-in is one
// instance a process).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/IniFile.h"
#include "dialog/ConfigDialog.h"
#include "plugin/EntryPoints.h"
#include "tools/render/RenderOptions.h"

namespace selv {
namespace {

headless::HeadlessPlatform& EntryPlatform() {
  static headless::HeadlessPlatform platform;
  return platform;
}

winampVisHeader* Header() { return VisHeaderOn(EntryPlatform()); }

TEST(Entry, HeaderAndModuleRecords) {
  winampVisHeader* header = Header();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header, Header());
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "Kavex's Plugs v3.05");
  // The release number the programs, the packages and the installer write
  // is the one the plug-in shows.
  EXPECT_EQ(std::string(header->description), "Kavex's Plugs v" + render::ProgramVersion());
  winampVisModule* module = header->getModule(0);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module, header->getModule(0));
  EXPECT_EQ(header->getModule(1), nullptr);
  EXPECT_EQ(header->getModule(-1), nullptr);
  EXPECT_STREQ(module->description, "Selvarinth");
  EXPECT_EQ(module->latencyMs, 20);
  EXPECT_EQ(module->spectrumNch, 2);
  EXPECT_EQ(module->waveformNch, 0);
  EXPECT_EQ(module->userData, nullptr);
  EXPECT_NE(module->Config, nullptr);
  EXPECT_NE(module->Init, nullptr);
  EXPECT_NE(module->Render, nullptr);
  EXPECT_NE(module->Quit, nullptr);
}

// A program gets the plug-in only on the platform it first asked with; the
// callbacks, Config among them, talk to that platform and no other.
TEST(Entry, TheHeaderIsBoundToTheFirstPlatformAskedWith) {
  winampVisHeader* header = Header();
  ASSERT_NE(header, nullptr);
  headless::HeadlessPlatform other;
  EXPECT_EQ(VisHeaderOn(other), nullptr);
  EXPECT_EQ(Header(), header);

  const size_t before = EntryPlatform().Messages().size();
  winampVisModule* m = header->getModule(0);
  m->Config(m);
  ASSERT_EQ(EntryPlatform().Messages().size(), before + 1);
  EXPECT_EQ(EntryPlatform().Messages().back().caption, "Configure Selvarinth");
  EXPECT_TRUE(other.Messages().empty());
}

// One test walks a whole library lifetime in order, since the entry points
// share the one instance of the process.
TEST(Entry, CallsInAnyOrderDoNothingHarmful) {
  TempDir dir;
  headless::HeadlessPlatform& platform = EntryPlatform();
  platform.SetPluginDir(dir.path);
  platform.SetProfileDir(dir.path);
  platform.SetTick(1'000'000);
  NativeHandle host = reinterpret_cast<NativeHandle>(0x4242);
  platform.HostWindow(host).rect = Rect{500, 400, 775, 516};
  winampVisModule* m = Header()->getModule(0);
  m->hwndParent = host;
  m->hDllInstance = reinterpret_cast<NativeHandle>(0x10000000);
  const std::filesystem::path ini = dir.path / "plugin.ini";

  // Before Init: Render and Quit do nothing, Config only shows its box.
  EXPECT_EQ(m->Render(m), 0);
  m->Quit(m);
  EXPECT_FALSE(std::filesystem::exists(ini));
  EXPECT_EQ(platform.TerminateCount(), 0);
  // The process's one platform may hold the boxes of cases run before.
  const size_t before = platform.Messages().size();
  m->Config(m);
  ASSERT_EQ(platform.Messages().size(), before + 1);
  EXPECT_EQ(platform.Messages()[before].text, "Right-Click on the plugin window!");
  EXPECT_EQ(platform.Messages()[before].caption, "Configure Selvarinth");
  EXPECT_EQ(platform.Messages()[before].icon, MessageIcon::Information);
  EXPECT_FALSE(platform.Window().exists);

  // A run.
  EXPECT_EQ(m->Init(m), 0);
  EXPECT_TRUE(platform.Window().visible);
  m->nCh = 1;
  std::memset(m->spectrumData, 200, sizeof(m->spectrumData));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->Render(m), 0);
  EXPECT_EQ(platform.Window().presents, 3);

  // Init again without Quit starts over with a fresh window; the run that
  // ended without Quit saved nothing.
  EXPECT_EQ(m->Init(m), 0);
  EXPECT_EQ(platform.Window().presents, 0);
  EXPECT_FALSE(std::filesystem::exists(ini));

  m->Quit(m);
  EXPECT_TRUE(std::filesystem::exists(ini));
  EXPECT_EQ(platform.TerminateCount(), 1);
  EXPECT_FALSE(platform.Window().exists);
  EXPECT_EQ(posix::ReadIniValue(ini, "Selvarinth", "x_pos"), "100");

  // After Quit: Render draws nothing, a second Quit changes nothing.
  std::filesystem::remove(ini);
  EXPECT_EQ(m->Render(m), 0);
  m->Quit(m);
  EXPECT_FALSE(std::filesystem::exists(ini));
  EXPECT_EQ(platform.TerminateCount(), 1);
  m->Config(m);
  EXPECT_EQ(platform.Messages().size(), before + 2);

  // The next run starts from the saved settings.
  posix::WriteIniString(ini, "Selvarinth", "DoubleSize", "1");
  EXPECT_EQ(m->Init(m), 0);
  EXPECT_EQ(platform.Window().bounds.Width(), 550);
  m->Quit(m);
}

// A host that renders from the loop the dialog runs in: its frames wait
// until the dialog closes. A Quit while the dialog is open (from the loop
// it runs in) cancels the dialog, saves the settings as they stood before
// it opened, but cannot release the window under the dialog's own loop: the
// library stays loaded.
TEST(Entry, RendersAndQuitWhileTheDialogIsOpen) {
  TempDir dir;
  headless::HeadlessPlatform& platform = EntryPlatform();
  platform.SetPluginDir(dir.path);
  platform.SetProfileDir(dir.path);
  NativeHandle host = reinterpret_cast<NativeHandle>(0x4343);
  platform.HostWindow(host).rect = Rect{500, 400, 775, 516};
  winampVisModule* m = Header()->getModule(0);
  m->hwndParent = host;
  m->hDllInstance = reinterpret_cast<NativeHandle>(0x10000000);
  const std::filesystem::path ini = dir.path / "plugin.ini";
  ASSERT_EQ(m->Init(m), 0);
  ASSERT_EQ(m->Render(m), 0);

  int presentsInside = -1;
  const int presentsBefore = platform.Window().presents;
  platform.SetDialogDriver([&](ConfigDialog& dialog) {
    EXPECT_EQ(m->Render(m), 0);
    EXPECT_EQ(m->Render(m), 0);
    presentsInside = platform.Window().presents;
    dialog.KeyDown(27);
  });
  platform.Events()->MenuCommand("mAbout");
  EXPECT_EQ(presentsInside, presentsBefore) << "no frame is drawn while the dialog is open";
  EXPECT_EQ(platform.Window().presents, presentsBefore + 1) << "the latest held frame is drawn after it";

  bool closedByQuit = false;
  platform.SetDialogDriver([&](ConfigDialog& dialog) {
    dialog.ScrollTo(dialog.TextColourSlider, 100);
    m->Quit(m);
    closedByQuit = dialog.Result() != ModalResult::None;
    // The slider's move was not accepted: what is saved is what the window shows.
    EXPECT_EQ(posix::ReadIniValue(ini, "Selvarinth", "TextColorIndex"), "64");
  });
  const int terminates = platform.TerminateCount();
  platform.Events()->MenuCommand("mAbout");
  platform.SetDialogDriver(nullptr);
  EXPECT_TRUE(closedByQuit);
  EXPECT_TRUE(platform.LibraryKept());
  EXPECT_EQ(platform.TerminateCount(), terminates + 1);
  EXPECT_TRUE(platform.Window().exists) << "the window under the dialog's loop stays";
  EXPECT_EQ(m->Render(m), 0);

  // The next run starts over from what was saved.
  ASSERT_EQ(m->Init(m), 0);
  EXPECT_EQ(posix::ReadIniValue(ini, "Selvarinth", "TextColorIndex"), "64");
  m->Quit(m);
  EXPECT_FALSE(platform.Window().exists);
}

}  // namespace
}  // namespace selv
