#include "backends/headless/HeadlessPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "backends/headless/BuiltInFont.h"
#include "backends/headless/FontText.h"
#include "backends/headless/IniFile.h"
#include "backends/headless/RegularFile.h"
#include "dialog/ConfigDialog.h"
#include "platform/BlockCopy.h"
#include "platform/Utf8.h"
#include "window/Menu.h"

namespace selv::headless {

MemoryPicture::MemoryPicture(int32_t width, int32_t height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

void MemoryPicture::SetColourTable(const PaletteEntry (&colours)[256]) {
  std::memcpy(colours_, colours, sizeof(colours_));
  textColoursKnown_ = false;
  keptValid_ = false;
}

namespace {

// The colour-table entry nearest to a colour, as the system picks one for
// text drawn into an 8-bit picture.
uint8_t NearestEntry(const PaletteEntry (&colours)[256], int red, int green, int blue) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = colours[i].red - red, dg = colours[i].green - green, db = colours[i].blue - blue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

MemoryPicture::Cells MemoryPicture::BoxOf(int32_t x, int32_t y, size_t length) const {
  const int64_t right = int64_t{x} + static_cast<int64_t>(length) * kCellWidth;
  const int64_t bottom = int64_t{y} + kCellHeight;
  return Cells{static_cast<int32_t>(std::clamp<int64_t>(x, 0, width_)),
               static_cast<int32_t>(std::clamp<int64_t>(right, 0, width_)),
               static_cast<int32_t>(std::clamp<int64_t>(y, 0, height_)),
               static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, height_))};
}

Rect MemoryPicture::TextBox(int32_t x, int32_t y, std::string_view text) {
  const Cells box = BoxOf(x, y, text.size());
  return Rect{box.x0, box.y0, box.x1, box.y1};
}

void MemoryPicture::DrawTextOpaque(int32_t x, int32_t y, std::string_view text) {
  // A picture's default canvas writes black text on white.
  if (!textColoursKnown_) {
    ink_ = NearestEntry(colours_, 0, 0, 0);
    paper_ = NearestEntry(colours_, 255, 255, 255);
    textColoursKnown_ = true;
    keptValid_ = false;
  }
  if (text.size() > kKeptTextChars) {
    DrawText(*this, x, y, text, ink_, paper_);
    return;
  }
  const Cells box = BoxOf(x, y, text.size());
  const size_t columns = static_cast<size_t>(box.x1 - box.x0);
  const bool same =
      keptValid_ && keptX_ == x && keptY_ == y && text == std::string_view(keptText_, keptLength_);
  if (!same) DrawText(*this, x, y, text, ink_, paper_);
  for (int32_t r = box.y0; r < box.y1; ++r) {
    uint8_t* row = Row(r) + box.x0;
    uint8_t* kept = keptPixels_ + static_cast<size_t>(r - box.y0) * columns;
    if (same) {
      std::memcpy(row, kept, columns);
    } else {
      std::memcpy(kept, row, columns);
    }
  }
  if (same) return;
  keptValid_ = true;
  keptX_ = x;
  keptY_ = y;
  keptLength_ = text.size();
  if (!text.empty()) std::memcpy(keptText_, text.data(), text.size());
}

// The display window as a record of what it was asked to do. Placement
// changes go through the window-position-changing notice first, as on the
// system, and a change of size raises the resize notice afterwards.
class HeadlessWindow final : public DisplayWindow {
 public:
  HeadlessWindow(HeadlessPlatform& platform, WindowEvents& events) : platform_(platform), events_(events) {
    Model() = WindowModel{};
    Model().exists = true;
    // A fresh window sits at the system's default place with the form's size.
    Model().bounds = Rect{0, 0, 275, 116};
    platform_.events_ = &events_;
  }
  ~HeadlessWindow() override {
    Model().exists = false;
    Model().visible = false;
    Model().timerEnabled = false;
    platform_.events_ = nullptr;
  }

  void SetToolWindowStyle() override { Model().toolWindow = true; }
  void Place(int32_t x, int32_t y, int32_t w, int32_t h, bool topMost) override {
    ++Model().placeCalls;
    Model().topMost = topMost;
    Apply(WindowPos{x, y, w, h}, true, true);
  }
  void MoveTo(int32_t x, int32_t y, int32_t w, int32_t h) override {
    ++Model().moveCalls;
    Apply(WindowPos{x, y, w, h}, true, true);
  }
  void Resize(int32_t w, int32_t h) override {
    const Rect b = Model().bounds;
    Apply(WindowPos{b.left, b.top, w, h}, false, true);
  }
  void SetTopMost(bool topMost) override {
    Model().topMost = topMost;
    const Rect b = Model().bounds;
    Apply(WindowPos{b.left, b.top, b.Width(), b.Height()}, false, false);
  }
  void Show() override {
    if (Model().visible) return;
    const Rect b = Model().bounds;
    Model().visible = true;
    Apply(WindowPos{b.left, b.top, b.Width(), b.Height()}, false, false);
  }
  bool IsVisible() const override { return platform_.window_.visible; }
  Rect Bounds() const override { return platform_.window_.bounds; }
  Size ClientSize() const override {
    return Size{platform_.window_.bounds.Width(), platform_.window_.bounds.Height()};
  }
  void SetTimer(bool enabled, uint32_t intervalMs) override {
    Model().timerEnabled = enabled;
    Model().timerInterval = intervalMs;
  }
  void Present(const Picture8& picture, bool stretch) override {
    WindowModel& m = Model();
    ++m.presents;
    m.lastStretch = stretch;
    m.presentedWidth = picture.Width();
    m.presentedHeight = picture.Height();
    const size_t width = static_cast<size_t>(m.presentedWidth);
    m.presentedPixels.resize(width * static_cast<size_t>(m.presentedHeight));
    const int32_t last = m.presentedHeight - 1;
    if (last > 0 && picture.Row(last) == picture.Row(0) + width * static_cast<size_t>(last)) {
      // Rows one after the other: one copy.
      CopyBlock(m.presentedPixels.data(), picture.Row(0), m.presentedPixels.size());
    } else {
      for (int32_t y = 0; y < m.presentedHeight; ++y) {
        std::memcpy(m.presentedPixels.data() + static_cast<size_t>(y) * width, picture.Row(y), width);
      }
    }
    std::memcpy(m.presentedColours, picture.ColourTable(), sizeof(m.presentedColours));
  }
  MenuItem* TrackPopupMenu(MenuItem& root, Point screen) override {
    ++Model().popups;
    Model().lastPopupAt = screen;
    const std::string choice = std::move(Model().popupChoice);
    Model().popupChoice.clear();
    return choice.empty() ? nullptr : root.Find(choice);
  }
  void BeginCaptionDrag() override { ++Model().captionDrags; }
  void ReleaseMouseCapture() override {}

 private:
  WindowModel& Model() { return platform_.window_; }

  void Apply(WindowPos pos, bool move, bool size) {
    events_.WMWindowPosChanging(pos);
    Rect& b = Model().bounds;
    const Size before{b.Width(), b.Height()};
    if (move) {
      const int32_t w = b.Width(), h = b.Height();
      b = Rect{pos.x, pos.y, pos.x + w, pos.y + h};
    }
    if (size) {
      b.right = b.left + pos.cx;
      b.bottom = b.top + pos.cy;
    }
    if (before != Size{b.Width(), b.Height()}) events_.FormResize();
  }

  HeadlessPlatform& platform_;
  WindowEvents& events_;
};

// The dialog without a display: the driver is its modal loop.
class HeadlessDialog final : public DialogWindow {
 public:
  HeadlessDialog(HeadlessPlatform& platform, ConfigDialog& dialog) : platform_(platform), dialog_(dialog) {}

  void ShowModal() override {
    ++platform_.dialogsShown_;
    dialog_.FormActivate();
    if (platform_.dialogDriver_) platform_.dialogDriver_(dialog_);
    if (dialog_.Result() == ModalResult::None) {
      ++platform_.dialogsLeftOpen_;
      dialog_.CloseBox();
    }
    dialog_.FormDeactivate();
  }

 private:
  HeadlessPlatform& platform_;
  ConfigDialog& dialog_;
};

HeadlessPlatform::HeadlessPlatform() {
  std::error_code ec;
  pluginDir_ = std::filesystem::temp_directory_path(ec);
  profileDir_ = pluginDir_;
}

std::filesystem::path HeadlessPlatform::MapPath(std::string_view windowsPath) const {
  std::string_view rest = windowsPath;
  std::filesystem::path base;
  const std::pair<std::string_view, const std::filesystem::path*> folders[] = {
      {kLibraryFolder, &pluginDir_}, {kHostFolder, &hostDir_}, {kUserDataFolder, &userDataDir_}};
  for (const auto& [folder, dir] : folders) {
    if (!dir->empty() && rest.size() >= folder.size() && rest.substr(0, folder.size()) == folder) {
      base = *dir;
      rest.remove_prefix(folder.size());
      break;
    }
  }
  if (base.empty()) {
    // A bare name lives in the default folder; the core builds no other
    // paths, so anything else names nothing.
    if (rest.find('\\') != std::string_view::npos || rest.find('/') != std::string_view::npos) return {};
    base = profileDir_;
  }
  // The rest is names separated by backslashes. A name that could climb out
  // of the folder ("..", "."), is empty, or holds this system's separator
  // (a name the system would never list) makes the whole path name nothing,
  // so a name read from a folder listing cannot reach another folder.
  std::filesystem::path mapped = base;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t end = std::min(rest.find('\\', start), rest.size());
    const std::string_view name = rest.substr(start, end - start);
    const bool last = end == rest.size();
    if (name.empty() && last) break;  // a folder path ends with its backslash
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return {};
    mapped /= std::string(name);
    start = end + 1;
  }
  return mapped;
}

std::string HeadlessPlatform::ModuleFileName(NativeHandle) { return moduleFileName_.substr(0, 259); }

int32_t HeadlessPlatform::ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                         std::string_view file) {
  return ReadIniInt(SettingsText(MapPath(file)), section, key, defaultValue);
}

std::string HeadlessPlatform::ReadProfileString(std::string_view section, std::string_view key,
                                                std::string_view defaultValue, std::string_view file,
                                                size_t bufferSize) {
  return ReadIniString(SettingsText(MapPath(file)), section, key, defaultValue, bufferSize);
}

const IniText& HeadlessPlatform::SettingsText(const std::filesystem::path& path) {
  // Reading the bytes again is cheap; parsing them is what is saved.
  std::string bytes;
  ReadSettingsFile(path, bytes);
  auto it = readFiles_.find(path);
  if (it == readFiles_.end() || it->second.bytes != bytes) {
    IniText text = IniText::Parse(bytes);
    it = readFiles_.insert_or_assign(path, ReadFile{std::move(bytes), std::move(text)}).first;
  }
  return it->second.text;
}

void HeadlessPlatform::WriteProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view file) {
  const ProfileEntry entry{std::string(key), std::string(value)};
  WriteProfileStrings(section, std::span<const ProfileEntry>(&entry, 1), file);
}

void HeadlessPlatform::WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                                           std::string_view file) {
  const std::filesystem::path path = MapPath(file);
  readFiles_.erase(path);
  if (WriteIniStrings(path, section, entries)) return;
  if (std::find(failedWrites_.begin(), failedWrites_.end(), path) == failedWrites_.end())
    failedWrites_.push_back(path);
}

bool HeadlessPlatform::WindowRect(NativeHandle window, Rect& rect) {
  const auto it = hosts_.find(window);
  if (it == hosts_.end() || !it->second.exists) return false;
  rect = it->second.rect;
  return true;
}

size_t HeadlessPlatform::WindowText(NativeHandle window, char* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  const auto it = hosts_.find(window);
  size_t n = 0;
  if (it != hosts_.end() && it->second.exists) {
    n = Utf8Prefix(it->second.caption, capacity - 1).copy(buffer, capacity - 1);
  }
  buffer[n] = '\0';
  return n;
}

int32_t HeadlessPlatform::RandomInt(int32_t range) { return random_.Next(range); }

std::vector<FolderEntry> HeadlessPlatform::ListFolder(std::string_view pattern) {
  std::vector<FolderEntry> entries;
  // Only the "folder\*" form is used: list everything in the folder.
  std::string_view folder = pattern;
  const size_t star = folder.rfind('*');
  if (star != std::string_view::npos) folder = folder.substr(0, star);
  const std::filesystem::path dir = MapPath(folder);
  if (dir.empty()) return entries;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') continue;  // hidden here, as the system hides them
    // A backslash is legal in a name here but can never be part of one on
    // the system the core is written for: such an entry is not listed.
    if (name.find('\\') != std::string::npos) continue;
    std::error_code typeEc;
    FolderEntry e{name, entry.is_directory(typeEc) ? kAttributeDirectory : 0x20u};
    if (const auto extra = extraAttributes_.find(entry.path()); extra != extraAttributes_.end())
      e.attributes |= extra->second;
    entries.push_back(std::move(e));
  }
  return entries;
}

bool HeadlessPlatform::FolderWritable(std::string_view folder) {
  const std::filesystem::path dir = MapPath(folder);
  if (dir.empty()) return false;
  if (pluginDirReadOnly_ && dir == pluginDir_) return false;
  // Whether a file can really be made there (permissions alone do not tell
  // for every user, nor for a read-only mount).
  const std::filesystem::path probe = dir / (".selvarinth-write-test-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool HeadlessPlatform::FileExists(std::string_view path) {
  const std::filesystem::path file = MapPath(path);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool HeadlessPlatform::MakeFoldersFor(std::string_view file) {
  const std::filesystem::path mapped = MapPath(file);
  if (mapped.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(mapped.parent_path(), ec);
  return std::filesystem::is_directory(mapped.parent_path(), ec);
}

bool HeadlessPlatform::ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  const std::filesystem::path file = MapPath(path);
  return !file.empty() && ReadRegularFile(file, maxBytes, bytes) == FileRead::kRead;
}

std::unique_ptr<Picture8> HeadlessPlatform::CreatePicture(int32_t width, int32_t height) {
  return std::make_unique<MemoryPicture>(width, height);
}

std::unique_ptr<DisplayWindow> HeadlessPlatform::CreateDisplayWindow(WindowEvents& events) {
  return std::make_unique<HeadlessWindow>(*this, events);
}

std::unique_ptr<DialogWindow> HeadlessPlatform::CreateDialogWindow(ConfigDialog& dialog) {
  return std::make_unique<HeadlessDialog>(*this, dialog);
}

std::vector<std::string> HeadlessPlatform::ScreenFontNames() {
  if (!screenFontsTaken_) {
    screenFontsTaken_ = true;
    screenFonts_ = InstalledFamilyNames();
  }
  return screenFonts_;
}

std::unique_ptr<TextPicture> HeadlessPlatform::CreateTextPicture() {
  if (textPictureFactory_) return textPictureFactory_();
  return std::make_unique<FontText>();
}

void HeadlessPlatform::PostKeyDown(NativeHandle window, uint16_t virtualKey) {
  postedKeys_.emplace_back(window, virtualKey);
}

void HeadlessPlatform::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  messages_.push_back(Message{std::string(text), std::string(caption), icon});
  if (messageSink_) messageSink_(messages_.back());
}

void HeadlessPlatform::ForwardHostFrame(const HostFrame& frame) {
  if (events_ != nullptr) events_->HostFrameArrived(frame);
}

bool HeadlessPlatform::InvokeOnWindowThread(void (*fn)(void*), void* context) {
  fn(context);
  return true;
}

}  // namespace selv::headless
