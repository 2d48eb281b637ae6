// The port's contract checks against the Win32 adapter, under Wine (or on
// Windows): one line a check, "ok NAME" or "FAILED NAME: what", then the
// counts; exit code 0 when every check was kept.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/win32/Win32Platform.h"
#include "tests/port/PortContract.h"

namespace {

using selv::portcontract::Contract;
using selv::portcontract::Contracts;

// The first call has no output buffer and only returns the length in UTF-16 units; the second
// fills a string of that size. The byte count is passed explicitly, so no terminating zero is
// counted: the five bytes of "ab" and U+65E5 give n = 3. An empty text gives an empty string.
std::wstring Wide(std::string_view utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// A fresh folder under the system's temporary folder per check, and real
// windows of this process as the host's.
class Win32Fixture final : public selv::portcontract::PortFixture {
 public:
  explicit Win32Fixture(int number) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Process id and check number keep runs and checks apart, as in "selv-port-1234-0\". The
    // closing backslash lets the other methods append a name directly.
    folder_ = std::string(temp) + "selv-port-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(number) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  ~Win32Fixture() override {
    for (HWND window : windows_) DestroyWindow(window);
    Remove(folder_);
  }

  selv::Platform& Port() override { return platform_; }
  std::string Folder() override { return folder_; }
  bool MakeFile(std::string_view name, std::string_view bytes) override {
    std::ofstream out(folder_ + std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  }
  bool MakeFolder(std::string_view name) override {
    const std::string path = folder_ + std::string(name);
    // Only the last part of the path is created, so a parent has to be made first ("skins" before
    // "skins\beta"). A folder already there counts as made.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
  }
  std::string FileBytes(std::string_view name) override {
    std::ifstream in(folder_ + std::string(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  selv::NativeHandle HostWindowWithCaption(std::string_view caption) override {
    // The wide call keeps the caption independent of the ANSI code page. Without WS_VISIBLE the
    // window stays hidden.
    HWND window = CreateWindowExW(0, L"STATIC", Wide(caption).c_str(), WS_POPUP, 0, 0, 100, 50, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    windows_.push_back(window);
    return window;
  }
  void RunLoop(uint32_t ms, const std::function<bool()>& done) override {
    const DWORD start = GetTickCount();
    while (!done()) {
      // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. The
      // break below keeps `ms - passed` above zero.
      const DWORD passed = GetTickCount() - start;
      if (passed >= ms) break;
      // Sleeps until a message, timers included, or the end of the time left. The queue is then
      // emptied, because messages already seen but left in it would not end the next wait.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }

 private:
  // `folder` must end with a backslash. Contents go first, since RemoveDirectoryA only takes an
  // empty folder.
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        // Following these would recurse into the same folder or climb to its parent.
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(folder + name + "\\");
        } else {
          DeleteFileA((folder + name).c_str());
        }
      } while (FindNextFileA(find, &data));
      // An open search handle could keep the folder from being removed.
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }

  selv::win32::Win32Platform platform_;
  std::string folder_;
  std::vector<HWND> windows_;
};

}  // namespace

int main() {
  selv::win32::SetLibraryInstance(GetModuleHandleA(nullptr));
  int passed = 0, failed = 0, number = 0;
  for (const Contract& contract : Contracts()) {
    std::vector<std::string> faults;
    {
      // The inner scope destroys the fixture, with its windows and folder, before the result is
      // printed and the next check starts.
      Win32Fixture fixture(number++);
      contract.check(fixture, faults);
    }
    if (faults.empty()) {
      std::printf("ok %s\n", contract.name);
      ++passed;
    } else {
      // A check with three faults prints three lines but adds one to `failed`.
      for (const std::string& fault : faults) std::printf("FAILED %s: %s\n", contract.name, fault.c_str());
      ++failed;
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
