#include "backends/win32/Win32Platform.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "backends/win32/DibPicture.h"
#include "backends/win32/GdiText.h"
#include "backends/win32/ProfileWrite.h"
#include "backends/win32/Win32Dialog.h"
#include "backends/win32/Win32Window.h"
#include "platform/FolderOrder.h"
#include "platform/Utf8.h"

namespace selv::win32 {

namespace {

// The UTF-16 units as UTF-8 into buffer, cut before the first character
// that does not fit in capacity - 1 bytes, and zero-terminated; a surrogate
// without its other half is U+FFFD. Returns the bytes written.
size_t Utf16ToUtf8(const wchar_t* units, size_t count, char* buffer, size_t capacity) {
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t code = static_cast<uint16_t>(units[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && static_cast<uint16_t>(units[i + 1]) >= 0xDC00 &&
        static_cast<uint16_t>(units[i + 1]) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint16_t>(units[i + 1]) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    char bytes[4] = {};
    const size_t n = EncodeUtf8(code, bytes);
    if (length + n > capacity - 1) break;
    for (size_t k = 0; k < n; ++k) buffer[length++] = bytes[k];
  }
  buffer[length] = '\0';
  return length;
}

}  // namespace

namespace {

HINSTANCE g_instance = nullptr;

// The system's text functions want zero-terminated strings.
std::string Z(std::string_view s) { return std::string(s); }

// Collects each family's face name once; vertical ("@") faces are left out.
int CALLBACK CollectFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM names) {
  auto& list = *reinterpret_cast<std::vector<std::string>*>(names);
  const std::string face = font->lfFaceName;
  if (!face.empty() && face[0] != '@' && std::find(list.begin(), list.end(), face) == list.end())
    list.push_back(face);
  return 1;
}

}  // namespace

void SetLibraryInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE LibraryInstance() { return g_instance; }

Win32Platform::Win32Platform() {
  InitializeCriticalSection(&mailboxLock_);
  InitializeCriticalSection(&invokeCallerLock_);
  InitializeCriticalSection(&invokeLock_);
  invokeDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  char flag[2] = {};
  automationAllowed_ =
      GetEnvironmentVariableA(kAutomationVariable, flag, sizeof(flag)) == 1 && flag[0] == '1';
}

Win32Platform::~Win32Platform() {
  if (invokeDone_ != nullptr) CloseHandle(invokeDone_);
  DeleteCriticalSection(&invokeLock_);
  DeleteCriticalSection(&invokeCallerLock_);
  DeleteCriticalSection(&mailboxLock_);
}

std::string Win32Platform::ModuleFileName(NativeHandle module) {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, MAX_PATH);
  return std::string(buffer, n < MAX_PATH ? n : MAX_PATH - 1);
}

int32_t Win32Platform::ReadProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                                      std::string_view file) {
  return static_cast<int32_t>(
      GetPrivateProfileIntA(Z(section).c_str(), Z(key).c_str(), defaultValue, FileToRead(file).c_str()));
}

std::string Win32Platform::ReadProfileString(std::string_view section, std::string_view key,
                                             std::string_view defaultValue, std::string_view file,
                                             size_t bufferSize) {
  if (bufferSize == 0) return {};
  std::string buffer(bufferSize, '\0');
  const DWORD n =
      GetPrivateProfileStringA(Z(section).c_str(), Z(key).c_str(), Z(defaultValue).c_str(), buffer.data(),
                               static_cast<DWORD>(bufferSize), FileToRead(file).c_str());
  buffer.resize(n < bufferSize ? n : bufferSize - 1);
  return buffer;
}

void Win32Platform::WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                                       std::string_view file) {
  const ProfileEntry entry{Z(key), Z(value)};
  WriteProfileStrings(section, std::span<const ProfileEntry>(&entry, 1), file);
}

std::string Win32Platform::FallbackFor(const std::string& file) {
  std::string folder = UserDataFolder();
  if (folder.empty()) return {};
  if (folder.back() != '\\') folder += '\\';
  const std::string fallback = folder + "Selvarinth\\" + file.substr(file.find_last_of("\\/") + 1);
  // A fallback that cannot be rewritten has none of its own.
  if (fallback.size() >= MAX_PATH ||
      CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, fallback.c_str(), -1, file.c_str(), -1) == CSTR_EQUAL)
    return {};
  return fallback;
}

std::string Win32Platform::FileToRead(std::string_view file) {
  std::string path(file);
  if (!ProfileFileUnsafe(path)) return path;
  const std::string fallback = FallbackFor(path);
  return !fallback.empty() && FileExists(fallback) ? fallback : path;
}

void Win32Platform::WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                                        std::string_view file) {
  const std::string path(file);
  ProfileWrite result = WriteProfileStringsSafely(Z(section), entries, path);
  if (result == ProfileWrite::kWritten) return;
  // A file that cannot be rewritten without losing what it holds is left
  // as it is, and the settings go to a file of their own in the user's
  // folder, where the reads of that file find them as long as it stays so.
  std::string target = path;
  if (result == ProfileWrite::kUnsafe) {
    const std::string fallback = FallbackFor(path);
    if (!fallback.empty() && MakeFoldersFor(fallback)) {
      result = WriteProfileStringsSafely(Z(section), entries, fallback);
      target = fallback;
    }
  }
  // Each file is told once.
  if (std::find(toldFiles_.begin(), toldFiles_.end(), path) != toldFiles_.end()) return;
  toldFiles_.push_back(path);
  const std::string text =
      result == ProfileWrite::kWritten
          ? "Selvarinth: " + path +
                " cannot be rewritten without losing what it holds; the settings are kept in " + target + "\n"
          : "Selvarinth: the settings were not saved: cannot write " + target + "\n";
  OutputDebugStringA(text.c_str());
}

bool Win32Platform::WindowRect(NativeHandle window, Rect& rect) {
  HWND hwnd = static_cast<HWND>(window);
  RECT r;
  if (hwnd == nullptr || !IsWindow(hwnd) || !GetWindowRect(hwnd, &r)) return false;
  rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

size_t Win32Platform::WindowText(NativeHandle window, char* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  buffer[0] = '\0';
  HWND hwnd = static_cast<HWND>(window);
  if (hwnd == nullptr || !IsWindow(hwnd)) return 0;
  // The caption as UTF-16: a Unicode window's own characters; an ANSI
  // window's text read in the system's ANSI code page, as the system shows it.
  constexpr int kCaptionUnits = 256;
  wchar_t wide[kCaptionUnits];
  int units = 0;
  if (IsWindowUnicode(hwnd)) {
    units = GetWindowTextW(hwnd, wide, kCaptionUnits);
  } else {
    char ansi[kCaptionUnits];
    const int n = GetWindowTextA(hwnd, ansi, kCaptionUnits);
    if (n > 0) units = MultiByteToWideChar(CP_ACP, 0, ansi, n, wide, kCaptionUnits - 1);
  }
  return Utf16ToUtf8(wide, units > 0 ? static_cast<size_t>(units) : 0, buffer, capacity);
}

Size Win32Platform::ScreenSize() {
  return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Point Win32Platform::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return Point{p.x, p.y};
}

bool Win32Platform::LeftButtonHeld() {
  // The top bit of the asynchronous state: read as a signed 16-bit number the
  // button is up when it is above -32767.
  return static_cast<SHORT>(GetAsyncKeyState(VK_LBUTTON)) <= -32767;
}

uint32_t Win32Platform::TickCount() { return GetTickCount(); }

int32_t Win32Platform::RandomInt(int32_t range) { return random_.Next(range); }

std::vector<FolderEntry> Win32Platform::ListFolder(std::string_view pattern) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(Z(pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    // Hidden and system entries are not listed.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    entries.push_back(FolderEntry{data.cFileName, data.dwFileAttributes});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  // In the port's order (other file systems, and a Unix folder under Wine,
  // list in an order of their own).
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return FolderOrderBefore(a.name, b.name); });
  return entries;
}

bool Win32Platform::ReadFileBytes(std::string_view path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileA(Z(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok =
      GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= maxBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                           read == bytes.size());
  }
  CloseHandle(file);
  return ok;
}

std::unique_ptr<Picture8> Win32Platform::CreatePicture(int32_t width, int32_t height) {
  return std::make_unique<DibPicture>(width, height);
}

std::unique_ptr<DisplayWindow> Win32Platform::CreateDisplayWindow(WindowEvents& events) {
  return std::make_unique<Win32Window>(*this, events);
}

std::unique_ptr<DialogWindow> Win32Platform::CreateDialogWindow(ConfigDialog& dialog) {
  return std::make_unique<Win32Dialog>(*this, dialog);
}

std::vector<std::string> Win32Platform::ScreenFontNames() {
  if (!screenFontsTaken_) {
    screenFontsTaken_ = true;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
      LOGFONTA all{};
      all.lfCharSet = DEFAULT_CHARSET;
      EnumFontFamiliesExA(screen, &all, CollectFace, reinterpret_cast<LPARAM>(&screenFonts_), 0);
      ReleaseDC(nullptr, screen);
    }
  }
  return screenFonts_;
}

void Win32Platform::ShellOpen(std::string_view target) {
  HWND owner = dialog_ != nullptr ? dialog_ : window_.load();
  if (owner != nullptr && GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) owner = nullptr;
  // The target is the one file argument: nothing of it is read as a command line.
  ShellExecuteA(owner, "open", Z(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::unique_ptr<TextPicture> Win32Platform::CreateTextPicture() { return std::make_unique<GdiText>(); }

void Win32Platform::PostKeyDown(NativeHandle window, uint16_t virtualKey) {
  HWND hwnd = static_cast<HWND>(window);
  if (hwnd != nullptr && IsWindow(hwnd)) PostMessageA(hwnd, WM_KEYDOWN, virtualKey, 0);
}

void Win32Platform::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  const UINT type = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
  HWND owner = window_.load();
  if (owner != nullptr && windowThread_.load() != GetCurrentThreadId()) owner = nullptr;
  MessageBoxExA(owner, Z(text).c_str(), Z(caption).c_str(), type, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT));
}

void Win32Platform::TerminateApplication() { PostQuitMessage(0); }

bool Win32Platform::OnWindowThread() {
  const DWORD thread = windowThread_.load();
  return thread == 0 || thread == GetCurrentThreadId();
}

void Win32Platform::ForwardHostFrame(const HostFrame& frame) {
  HWND window = window_.load();
  if (window == nullptr) return;
  EnterCriticalSection(&mailboxLock_);
  const bool alreadyPosted = mailboxFull_;
  mailbox_ = frame;
  mailboxFull_ = true;
  LeaveCriticalSection(&mailboxLock_);
  // One message stands for the latest frame however many arrive meanwhile.
  if (!alreadyPosted && !PostMessageA(window, kMessageHostFrame, 0, 0)) {
    EnterCriticalSection(&mailboxLock_);
    mailboxFull_ = false;
    LeaveCriticalSection(&mailboxLock_);
  }
}

bool Win32Platform::TakeForwardedFrame(HostFrame& frame) {
  EnterCriticalSection(&mailboxLock_);
  const bool full = mailboxFull_;
  if (full) frame = mailbox_;
  mailboxFull_ = false;
  LeaveCriticalSection(&mailboxLock_);
  return full;
}

bool Win32Platform::InvokeOnWindowThread(void (*fn)(void*), void* context) {
  HWND window = window_.load();
  if (window == nullptr || invokeDone_ == nullptr) return false;
  EnterCriticalSection(&invokeCallerLock_);
  EnterCriticalSection(&invokeLock_);
  const WPARAM serial = ++invokeSerial_;
  invokeFn_ = fn;
  invokeContext_ = context;
  invokeState_ = InvocationState::kWaiting;
  ResetEvent(invokeDone_);
  LeaveCriticalSection(&invokeLock_);

  DWORD_PTR result = 0;
  // A thread that stopped pumping must not hang the caller for ever.
  SendMessageTimeoutA(window, kMessageInvoke, serial, 0, SMTO_NORMAL, 5000, &result);

  EnterCriticalSection(&invokeLock_);
  const InvocationState state = invokeState_;
  // Not begun: it never will be, whenever the message arrives.
  if (state == InvocationState::kWaiting) invokeState_ = InvocationState::kCancelled;
  LeaveCriticalSection(&invokeLock_);
  // Begun as the wait ended: it is seen to its end, so that the caller never works on the state
  // alongside it.
  if (state == InvocationState::kRunning) WaitForSingleObject(invokeDone_, INFINITE);
  LeaveCriticalSection(&invokeCallerLock_);
  return state == InvocationState::kRunning || state == InvocationState::kDone;
}

void Win32Platform::RunInvocation(WPARAM serial) {
  EnterCriticalSection(&invokeLock_);
  const bool mine = serial == invokeSerial_ && invokeState_ == InvocationState::kWaiting;
  if (mine) invokeState_ = InvocationState::kRunning;
  void (*fn)(void*) = invokeFn_;
  void* context = invokeContext_;
  LeaveCriticalSection(&invokeLock_);
  if (!mine) return;
  fn(context);
  EnterCriticalSection(&invokeLock_);
  invokeState_ = InvocationState::kDone;
  LeaveCriticalSection(&invokeLock_);
  SetEvent(invokeDone_);
}

void Win32Platform::AttachWindow(HWND window, DWORD thread) {
  windowThread_ = thread;
  window_ = window;
}

void Win32Platform::DetachWindow(HWND window) {
  if (window_.load() != window) return;
  window_ = nullptr;
  windowThread_ = 0;
  EnterCriticalSection(&mailboxLock_);
  mailboxFull_ = false;
  LeaveCriticalSection(&mailboxLock_);
}

}  // namespace selv::win32

// Where settings can go, the monitors, and keeping the library loaded.
namespace selv::win32 {

namespace {

// The question a Winamp host answers with its settings folder.
constexpr UINT kHostIpcMessage = WM_USER;
constexpr LPARAM kAskIniDirectory = 335;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  auto& rects = *reinterpret_cast<std::vector<Rect>*>(list);
  const Rect r{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
  // The primary monitor first.
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    rects.insert(rects.begin(), r);
  } else {
    rects.push_back(r);
  }
  return TRUE;
}

}  // namespace

std::vector<Rect> Win32Platform::Monitors() {
  std::vector<Rect> rects;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&rects));
  return rects.empty() ? Platform::Monitors() : rects;
}

bool Win32Platform::FolderWritable(std::string_view folder) {
  // A file made there and gone again when closed: the only sure test, for a
  // read-only share as for a protected folder.
  const std::string probe =
      std::string(folder) + "selvarinth-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file =
      CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  CloseHandle(file);
  return true;
}

std::string Win32Platform::HostSettingsFolder(NativeHandle host) {
  HWND hwnd = static_cast<HWND>(host);
  // The answer is the address of the host's own text, which only means
  // something in this process.
  DWORD process = 0;
  if (hwnd == nullptr || !IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, &process) == 0 ||
      process != GetCurrentProcessId())
    return {};
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(hwnd, kHostIpcMessage, 0, kAskIniDirectory, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000,
                          &answer) == 0 ||
      answer == 0)
    return {};
  const char* text = reinterpret_cast<const char*>(answer);
  // A host that answers something else than a text must not bring us down.
  if (IsBadStringPtrA(text, MAX_PATH)) return {};
  const size_t length = strnlen(text, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(text, length);
}

std::string Win32Platform::UserDataFolder() {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

bool Win32Platform::FileExists(std::string_view path) {
  const DWORD attributes = GetFileAttributesA(Z(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::MakeFoldersFor(std::string_view file) {
  const std::string path(file);
  const size_t last = path.rfind('\\');
  if (last == std::string::npos) return false;
  // Each folder on the way, from the drive's first one on.
  for (size_t at = path.find('\\', 3); at != std::string::npos && at <= last; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  const DWORD attributes = GetFileAttributesA(path.substr(0, last).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Win32Platform::KeepLibraryLoaded() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&AddMonitor), &self);
  // Called from another thread, the window's own did not answer: the window
  // is let go as soon as that thread looks at its messages again. Both
  // requests are queued without waiting for the thread; the hide comes
  // first (a sent notification goes before every posted message, paint and
  // timer), then the window's thread destroys the window. Until then, and
  // for ever on a thread that never pumps again, the library's code stays
  // for it.
  HWND window = window_.load();
  if (window == nullptr || windowThread_.load() == GetCurrentThreadId()) return;
  ShowWindowAsync(window, SW_HIDE);
  PostMessageA(window, kMessageRelease, 0, 0);
}

}  // namespace selv::win32
