#include "tests/port/PortContract.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace selv::portcontract {

namespace {

using Faults = std::vector<std::string>;

// "WHAT: SEEN, not EXPECTED".
std::string Fault(std::string_view what, std::string_view seen, std::string_view expected) {
  std::string fault(what);
  fault.append(": ").append(seen).append(", not ").append(expected);
  return fault;
}

void ExpectText(Faults& faults, std::string_view what, std::string_view seen, std::string_view expected) {
  if (seen == expected) return;
  std::string quotedSeen = "\"", quotedExpected = "\"";
  quotedSeen.append(seen).append("\"");
  quotedExpected.append(expected).append("\"");
  faults.push_back(Fault(what, quotedSeen, quotedExpected));
}

void ExpectNumber(Faults& faults, std::string_view what, long long seen, long long expected) {
  if (seen != expected) faults.push_back(Fault(what, std::to_string(seen), std::to_string(expected)));
}

// A profile string comes back cut to its buffer (one place for the
// terminating zero), and so does the default of a key that is not there.
void ProfileStringsAreCutToTheBuffer(PortFixture& f, Faults& faults) {
  Platform& port = f.Port();
  const std::string file = f.Folder() + "cut.ini";
  port.WriteProfileString("Section", "Key", "abcdefghij", file);
  ExpectText(faults, "the whole value", port.ReadProfileString("Section", "Key", "", file, 64), "abcdefghij");
  ExpectText(faults, "a buffer of 5", port.ReadProfileString("Section", "Key", "", file, 5), "abcd");
  ExpectText(faults, "a buffer of 1", port.ReadProfileString("Section", "Key", "", file, 1), "");
  ExpectText(faults, "the default in a buffer of 4",
             port.ReadProfileString("Section", "Missing", "default", file, 4), "def");
  ExpectNumber(faults, "a number", port.ReadProfileInt("Section", "Number", -7, file), -7);
  port.WriteProfileString("Section", "Number", "-42", file);
  ExpectNumber(faults, "a negative number written", port.ReadProfileInt("Section", "Number", 0, file), -42);
}

// A write replaces the file with one that keeps every other line as it was:
// the key changes where it stands, a new key ends its section.
void WritesKeepTheRestOfTheFile(PortFixture& f, Faults& faults) {
  Platform& port = f.Port();
  if (!f.MakeFile("keep.ini", "[Other]\r\nA=1\r\n[S]\r\nK=old\r\nZ=2\r\n[T]\r\nX=3\r\n")) {
    faults.push_back("cannot make keep.ini");
    return;
  }
  const std::string file = f.Folder() + "keep.ini";
  port.WriteProfileString("S", "K", "new", file);
  ExpectText(faults, "a key changed", f.FileBytes("keep.ini"),
             "[Other]\r\nA=1\r\n[S]\r\nK=new\r\nZ=2\r\n[T]\r\nX=3\r\n");
  port.WriteProfileString("S", "N", "5", file);
  ExpectText(faults, "a key added", f.FileBytes("keep.ini"),
             "[Other]\r\nA=1\r\n[S]\r\nK=new\r\nZ=2\r\nN=5\r\n[T]\r\nX=3\r\n");
  const ProfileEntry entries[] = {{"Z", "9"}, {"M", "8"}};
  port.WriteProfileStrings("T", entries, file);
  ExpectText(faults, "two keys of another section", f.FileBytes("keep.ini"),
             "[Other]\r\nA=1\r\n[S]\r\nK=new\r\nZ=2\r\nN=5\r\n[T]\r\nX=3\r\nZ=9\r\nM=8\r\n");
}

// A window's caption comes back in UTF-8, cut on a character's end to the
// buffer, and zero-terminated; the length in bytes is returned.
void WindowTextIsCutOnACharacterBoundary(PortFixture& f, Faults& faults) {
  // "ab" and U+65E5, three bytes in UTF-8.
  const std::string caption = "ab\xE6\x97\xA5";
  NativeHandle window = f.HostWindowWithCaption(caption);
  Platform& port = f.Port();
  for (const auto& [capacity, expected] : {std::pair<size_t, std::string_view>{64, caption},
                                           {6, caption},
                                           {5, "ab"},
                                           {3, "ab"},
                                           {2, "a"},
                                           {1, ""}}) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof(buffer));
    const size_t length = port.WindowText(window, buffer, capacity);
    const std::string what = "a buffer of " + std::to_string(capacity);
    ExpectNumber(faults, what + ", the length", static_cast<long long>(length),
                 static_cast<long long>(expected.size()));
    if (length < capacity && buffer[length] != '\0') faults.push_back(what + ": not zero-terminated");
    ExpectText(faults, what, std::string_view(buffer, length < capacity ? length : 0), expected);
  }
  char untouched = 'x';
  ExpectNumber(faults, "a buffer of 0", static_cast<long long>(port.WindowText(window, &untouched, 0)), 0);
  if (untouched != 'x') faults.push_back("a buffer of 0 was written to");
}

// A folder's entries come in the order of their names compared without
// case, as the system lists a folder of its own disks, each once, folders
// with the directory bit; "." and "..", where listed, first.
void FoldersAreListedInNameOrder(PortFixture& f, Faults& faults) {
  for (const char* folder : {"skins", "skins\\beta", "skins\\Alpha", "skins\\gamma", "skins\\Delta two"}) {
    if (!f.MakeFolder(folder)) faults.push_back(std::string("cannot make ") + folder);
  }
  if (!f.MakeFile("skins\\charlie.bmp", "BM") || !f.MakeFile("skins\\Echo.txt", "text")) {
    faults.push_back("cannot make the files");
  }
  std::string listed;
  for (const FolderEntry& entry : f.Port().ListFolder(f.Folder() + "skins\\*")) {
    if (entry.name == "." || entry.name == "..") continue;
    listed += entry.name + ((entry.attributes & kAttributeDirectory) != 0 ? "/" : "") + ";";
  }
  ExpectText(faults, "the listing", listed, "Alpha/;beta/;charlie.bmp;Delta two/;Echo.txt;gamma/;");
}

// Text is measured and drawn in a face's own metrics: an empty text has no
// width, a wide letter is wider than a narrow one, four letters are four
// times one, and the ink of a line lies in the cell's rows.
void TextIsMeasuredInTheFacesMetrics(PortFixture& f, Faults& faults) {
  std::unique_ptr<TextPicture> text = f.Port().CreateTextPicture();
  if (!text) {
    faults.push_back("no text picture");
    return;
  }
  constexpr int32_t kPoints = 16;
  text->Prepare(400, 60, "Arial", kPoints);
  ExpectNumber(faults, "the picture's width", text->Width(), 400);
  ExpectNumber(faults, "the picture's height", text->Height(), 60);
  ExpectNumber(faults, "an empty text's width", text->TextWidth(""), 0);
  const int32_t wide = text->TextWidth("W");
  const int32_t narrow = text->TextWidth("i");
  if (!(narrow > 0 && wide > narrow)) {
    faults.push_back("W is " + std::to_string(wide) + " pixels wide and i " + std::to_string(narrow));
  }
  // 16 points at 96 pixels an inch are 21 pixels: a capital is narrower.
  if (wide < 8 || wide > 2 * kPoints) faults.push_back("W is " + std::to_string(wide) + " pixels wide");
  ExpectNumber(faults, "four W", text->TextWidth("WWWW"), 4 * wide);

  text->Clear();
  text->DrawText(10, 5, "Hg");
  int32_t top = -1, bottom = -1, left = -1;
  for (int32_t y = 0; y < text->Height(); ++y) {
    const uint8_t* row = text->Row(y);
    for (int32_t x = 0; x < text->Width(); ++x) {
      if (row[x] == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      if (left < 0 || x < left) left = x;
    }
  }
  if (top < 0) {
    faults.push_back("\"Hg\" drew no ink");
    return;
  }
  // The cell starts at row 5; the ink lies within about a line's height of
  // it, beginning on or right of its left edge.
  if (top < 5 || bottom > 5 + 2 * kPoints) {
    faults.push_back("the ink of \"Hg\" lies on rows " + std::to_string(top) + " to " +
                     std::to_string(bottom));
  }
  if (left < 10 || left > 10 + kPoints / 2)
    faults.push_back("the ink of \"Hg\" begins at " + std::to_string(left));
}

// The display window's events, with its timer's ticks counted.
class TickCounter final : public WindowEvents {
 public:
  int ticks = 0;
  void TimerTimer() override { ++ticks; }
  void FormPaint() override {}
  void FormResize() override {}
  void FormMouseDown(MouseButton, Point) override {}
  void FormMouseMove(Point) override {}
  void FormMouseUp(MouseButton, Point) override {}
  void FormKeyDown(uint16_t, bool) override {}
  void ContextMenu(Point) override {}
  void MenuCommand(std::string_view) override {}
  void WMWindowPosChanging(WindowPos&) override {}
  void HostFrameArrived(const HostFrame&) override {}
};

// The window's timer ticks at its interval while the loop runs, not sooner;
// a stopped timer does not tick; setting it again replaces it, so a new
// short interval is not held back by the long one before.
void TimersTickAtTheirIntervalUntilStopped(PortFixture& f, Faults& faults) {
  Platform& port = f.Port();
  TickCounter counter;
  std::unique_ptr<DisplayWindow> window = port.CreateDisplayWindow(counter);
  if (window == nullptr) {
    faults.push_back("no display window");
    return;
  }
  constexpr uint32_t kInterval = 20;
  constexpr uint32_t kWait = 10000;
  auto threeTicks = [&] { return counter.ticks >= 3; };

  const uint32_t start = port.TickCount();
  window->SetTimer(true, kInterval);
  f.RunLoop(kWait, threeTicks);
  const uint32_t elapsed = port.TickCount() - start;
  if (counter.ticks < 3) {
    faults.push_back("a 20 ms timer ticked " + std::to_string(counter.ticks) + " times in 10 s");
  } else if (elapsed < 2 * kInterval) {
    faults.push_back("a 20 ms timer ticked 3 times in " + std::to_string(elapsed) + " ms");
  }

  window->SetTimer(false, kInterval);
  counter.ticks = 0;
  f.RunLoop(10 * kInterval, [] { return false; });
  ExpectNumber(faults, "ticks of a stopped timer in 200 ms", counter.ticks, 0);

  window->SetTimer(true, 60000);
  window->SetTimer(true, kInterval);
  f.RunLoop(kWait, threeTicks);
  if (counter.ticks < 3)
    faults.push_back("a timer set to 20 ms after 60 s ticked " + std::to_string(counter.ticks) +
                     " times in 10 s");
  window->SetTimer(false, kInterval);
}

}  // namespace

const std::vector<Contract>& Contracts() {
  static const std::vector<Contract> contracts = {
      {"ProfileStringsAreCutToTheBuffer", ProfileStringsAreCutToTheBuffer},
      {"WritesKeepTheRestOfTheFile", WritesKeepTheRestOfTheFile},
      {"WindowTextIsCutOnACharacterBoundary", WindowTextIsCutOnACharacterBoundary},
      {"FoldersAreListedInNameOrder", FoldersAreListedInNameOrder},
      {"TextIsMeasuredInTheFacesMetrics", TextIsMeasuredInTheFacesMetrics},
      {"TimersTickAtTheirIntervalUntilStopped", TimersTickAtTheirIntervalUntilStopped},
  };
  return contracts;
}

}  // namespace selv::portcontract
