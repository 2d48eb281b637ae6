// The one boundary between the portable core and the operating system.
//
// The core asks for services by what it needs (a host window's rectangle, a
// private-profile read, a window placed in the top-most band, ...). The
// adapters in backends/ implement it: win32 with the real Windows services,
// headless for tests and the offline renderer, gtk for the live desktop
// window. No Windows type crosses this header; window and module handles
// travel as opaque pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selv {

using NativeHandle = void*;

// The popup menu's model lives in the core (window/Menu.h); the platform
// shows it and reports the item chosen.
class MenuItem;
// So does the configuration dialog's (dialog/ConfigDialog.h); the platform shows
// it as real controls and routes their events back to it.
class ConfigDialog;

// One key of a settings section and the text it is to hold.
struct ProfileEntry {
  std::string key;
  std::string value;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour: red, green, blue, 0..255 each.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One colour-table entry of an 8-bit picture: red, green, blue, flags.
struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// An 8-bit picture with a replaceable 256-entry colour table, rows top first.
class Picture8 {
 public:
  virtual ~Picture8() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Bytes of row y (0 = top); Width() bytes are valid.
  virtual uint8_t* Row(int32_t y) = 0;
  virtual const uint8_t* Row(int32_t y) const = 0;
  virtual void SetColourTable(const PaletteEntry (&colours)[256]) = 0;
  virtual const PaletteEntry* ColourTable() const = 0;
  // Text in the picture's default font and colours, cell background filled.
  virtual void DrawTextOpaque(int32_t x, int32_t y, std::string_view text) = 0;
  // The pixels DrawTextOpaque(x, y, text) would fill, cut to the picture.
  virtual Rect TextBox(int32_t x, int32_t y, std::string_view text) = 0;
};

// Rows of the picture's width, `frameStride` bytes apart, copied into the
// picture's rows.
inline void CopyIntoPicture(Picture8& picture, const uint8_t* frame, size_t frameStride) {
  const size_t width = picture.Width() > 0 ? static_cast<size_t>(picture.Width()) : 0;
  for (int32_t y = 0; y < picture.Height(); ++y)
    std::memcpy(picture.Row(y), frame + static_cast<size_t>(y) * frameStride, width);
}

// A picture of one byte a pixel that text is drawn into with a named font:
// 0 where there is no ink, non-zero where there is. Empty (0 x 0) until
// Prepare is called. Texts are UTF-8 (platform/Utf8.h): each character is
// drawn with its own glyph, from another installed font where the chosen
// one has none, and a byte that is not UTF-8 as its Windows-1252 character.
class TextPicture {
 public:
  virtual ~TextPicture() = default;
  // Gives the picture the size (contents then undefined) and chooses the
  // font: the face name (empty: the platform's default face) at the size in
  // points, white ink on a transparent background. A face name that no
  // installed font matches gives the platform's closest or default face.
  virtual void Prepare(int32_t width, int32_t height, std::string_view faceName, int32_t points) = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Every pixel 0.
  virtual void Clear() = 0;
  // Width in pixels of the text in the chosen font.
  virtual int32_t TextWidth(std::string_view text) = 0;
  // Draws the text with its cell's top-left corner at (x, y); ink outside
  // the picture is cut off.
  virtual void DrawText(int32_t x, int32_t y, std::string_view text) = 0;
  virtual const uint8_t* Row(int32_t y) const = 0;
};

// The proposed placement carried by a window-position-changing notice.
struct WindowPos {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
};

enum class MouseButton { Left, Right, Middle };

// The host's per-frame input: what it wrote into the module record.
struct HostFrame {
  uint8_t spectrum[2][576] = {};
  int32_t nCh = 0;
};

// What the display window tells the core. The platform calls these on the
// thread that owns the window.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void FormPaint() = 0;
  virtual void FormResize() = 0;
  virtual void FormMouseDown(MouseButton button, Point client) = 0;
  virtual void FormMouseMove(Point client) = 0;
  virtual void FormMouseUp(MouseButton button, Point client) = 0;
  // A key-down with its virtual-key code; ctrl tells whether Ctrl is held.
  virtual void FormKeyDown(uint16_t key, bool ctrl) = 0;
  // The system asks for the context menu at a screen point (right-button
  // release or the context-menu key).
  virtual void ContextMenu(Point screen) = 0;
  // A click on the menu item with this component name, as the popup menu
  // would make it (the automation path of scripted runs).
  virtual void MenuCommand(std::string_view name) = 0;
  virtual void TimerTimer() = 0;
  virtual void WMWindowPosChanging(WindowPos& pos) = 0;
  // A host frame that arrived on another thread, handed over to this one.
  virtual void HostFrameArrived(const HostFrame& frame) = 0;
};

// The module's own borderless window.
class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;
  // Replace the extended style by the tool-window style alone.
  virtual void SetToolWindowStyle() = 0;
  // Position, size and stacking band in one call.
  virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height, bool topMost) = 0;
  // Position and size, stacking order kept.
  virtual void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Size only, position and stacking order kept.
  virtual void Resize(int32_t width, int32_t height) = 0;
  // Stacking band only, position and size kept.
  virtual void SetTopMost(bool topMost) = 0;
  virtual void Show() = 0;
  virtual bool IsVisible() const = 0;
  // Screen rectangle of the whole window.
  virtual Rect Bounds() const = 0;
  virtual Size ClientSize() const = 0;
  virtual void SetTimer(bool enabled, uint32_t intervalMs) = 0;
  // Copy the picture to the client area: unscaled at the top-left corner, or
  // stretched to the client size.
  virtual void Present(const Picture8& picture, bool stretch) = 0;
  // The frame, rows of the picture's width `frameStride` bytes apart,
  // copied into the picture, which is then shown as Present shows it. A
  // window that keeps what it shows may do both in one pass.
  virtual void PresentFrame(Picture8& picture, const uint8_t* frame, size_t frameStride, bool stretch) {
    CopyIntoPicture(picture, frame, frameStride);
    Present(picture, stretch);
  }
  // Shows the menu at a screen point and waits; the item chosen, or null.
  virtual MenuItem* TrackPopupMenu(MenuItem& root, Point screen) = 0;
  // Start the system's move loop as a press on the caption would.
  virtual void BeginCaptionDrag() = 0;
  virtual void ReleaseMouseCapture() = 0;
};

// The configuration dialog's window. The model holds every control's state;
// the window shows it and feeds the user's input back into the model's
// input operations, then brings the real controls in line with the model.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  // Shows the dialog centred on the screen and runs its modal loop on the
  // calling thread until the model's ModalResult is set; the dialog is
  // hidden again when this returns. The model's FormActivate and
  // FormDeactivate run as the dialog gains and loses the activation.
  virtual void ShowModal() = 0;
};

enum class MessageIcon { Information, Error };

// A directory entry as the system reports it; attributes are the system's
// bit set (0x10 directory, 0x01 read-only, 0x02 hidden, 0x04 system, ...).
struct FolderEntry {
  std::string name;
  uint32_t attributes = 0;
};
constexpr uint32_t kAttributeDirectory = 0x10;

class Platform {
 public:
  virtual ~Platform() = default;

  // Full file name of a loaded module, at most 259 characters.
  virtual std::string ModuleFileName(NativeHandle module) = 0;

  // Private-profile services with the system's semantics. A file name
  // without a folder lives in the system's default folder for INI files.
  virtual int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                 std::string_view file) = 0;
  // The result is cut to bufferSize - 1 characters.
  virtual std::string ReadProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::string_view file,
                                        size_t bufferSize) = 0;
  virtual void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                                  std::string_view file) = 0;
  // Several keys of one section, written in this order: the file ends as
  // one WriteProfileString per entry would leave it, but a platform may
  // replace it once for all of them (a font list has up to a thousand).
  virtual void WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                                   std::string_view file) {
    for (const ProfileEntry& entry : entries) WriteProfileString(section, entry.key, entry.value, file);
  }

  // Another window (the host's main window). False when it cannot be read.
  virtual bool WindowRect(NativeHandle window, Rect& rect) = 0;
  // Its caption into buffer in UTF-8, cut to at most capacity - 1 bytes
  // that end on a character's end, and zero-terminated; returns the length
  // in bytes (0 when it cannot be read).
  virtual size_t WindowText(NativeHandle window, char* buffer, size_t capacity) = 0;

  // The primary screen's size in pixels.
  virtual Size ScreenSize() = 0;
  // The rectangles of the monitors attached, the primary first. A platform
  // with one screen has just that one.
  virtual std::vector<Rect> Monitors() {
    const Size screen = ScreenSize();
    return {Rect{0, 0, screen.width, screen.height}};
  }
  virtual Point CursorPos() = 0;
  virtual bool LeftButtonHeld() = 0;
  virtual uint32_t TickCount() = 0;
  // Uniform random integer in 0..range-1 (range > 0).
  virtual int32_t RandomInt(int32_t range) = 0;

  virtual std::vector<FolderEntry> ListFolder(std::string_view pattern) = 0;

  // Where settings can go when the library's folder cannot be written. A
  // platform that does not say otherwise writes every folder, and offers
  // neither a host's settings folder nor a user's data folder.
  // Whether a file can be created in the folder (with its backslash).
  virtual bool FolderWritable(std::string_view /*folder*/) { return true; }
  // The host's own settings folder, as the host answers when asked; empty
  // when it does not know the question.
  virtual std::string HostSettingsFolder(NativeHandle /*host*/) { return {}; }
  // The user's folder for application data; empty when there is none.
  virtual std::string UserDataFolder() { return {}; }
  virtual bool FileExists(std::string_view /*path*/) { return false; }
  // Creates the folders that lead to the file; true when they exist after.
  virtual bool MakeFoldersFor(std::string_view /*file*/) { return false; }
  // A file's bytes, or false when it cannot be read or is larger than maxBytes.
  virtual bool ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) = 0;

  virtual std::unique_ptr<Picture8> CreatePicture(int32_t width, int32_t height) = 0;
  // Null when the platform offers no font service.
  virtual std::unique_ptr<TextPicture> CreateTextPicture() = 0;
  virtual std::unique_ptr<DisplayWindow> CreateDisplayWindow(WindowEvents& events) = 0;
  virtual std::unique_ptr<DialogWindow> CreateDialogWindow(ConfigDialog& dialog) = 0;

  // The face names of the font families installed when the library was
  // loaded, taken once (later calls return the same list).
  virtual std::vector<std::string> ScreenFontNames() = 0;

  // Asks the system shell to open the target (a web address, or "mailto:"
  // and an address) with the verb "open", shown normally. The target is
  // one argument, never part of a command line; the result is ignored.
  virtual void ShellOpen(std::string_view target) = 0;

  // Modal message box with one OK button; returns when it is closed.
  virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;

  // Post a key-down message with the virtual-key code to another window.
  virtual void PostKeyDown(NativeHandle window, uint16_t virtualKey) = 0;

  // Post a quit message to the calling thread's queue.
  virtual void TerminateApplication() = 0;

  // Keeps the library loaded until the process ends, whatever the host
  // unloads: for a window that could not be released.
  virtual void KeepLibraryLoaded() = 0;

  // True when the caller runs on the thread that owns the display window
  // (or when there is no window).
  virtual bool OnWindowThread() = 0;
  // From any thread: hand a host frame to the window's thread, which passes
  // the latest one to WindowEvents::HostFrameArrived. Frames that arrive
  // faster than the window thread takes them are coalesced.
  virtual void ForwardHostFrame(const HostFrame& frame) = 0;
  // From any thread: run fn(context) on the window's thread and wait for it.
  // False when that thread did not answer (gone or hung).
  virtual bool InvokeOnWindowThread(void (*fn)(void*), void* context) = 0;
};

}  // namespace selv
