/*
 * Loads a plug-in DLL, gets one module from its exported header function and checks the callbacks
 * the host needs. Load drops any earlier plug-in first, and each of its steps relies on the one
 * before. Every failure goes through Fail, so that no handle, header or module stays behind.
 */
#include "PluginLibrary.h"

#include <utility>

namespace vishost {

// The system allocates the text, hence LocalFree, and ends it with a line break, which is trimmed
// to keep the message on one line. A code without a text gives just "error N".
std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length != 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return "error " + std::to_string(code) + (result.empty() ? "" : ": " + result);
}

namespace {

// A module handle is the address the image is mapped at, so its size can be read from the headers
// there, but only while the DLL is loaded.
ImageRange ImageOf(HMODULE handle) {
  auto base = reinterpret_cast<uintptr_t>(handle);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return {base, base + nt->OptionalHeader.SizeOfImage};
}

}  // namespace

// The caller has built `message` before this runs, so GetLastError is read before FreeLibrary can
// change it.
bool PluginLibrary::Fail(std::string& error, std::string message) {
  error = std::move(message);
  Unload();
  return false;
}

bool PluginLibrary::Load(const std::string& path, int index, bool needConfig, std::string& error) {
  Unload();
  char full[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  fullPath_ = length > 0 && length < sizeof full ? std::string(full, length) : path;
  if (GetFileAttributesA(fullPath_.c_str()) == INVALID_FILE_ATTRIBUTES)
    return Fail(error, "the plug-in '" + path + "' does not exist");

  // The plug-in's own folder comes first when its dependencies are looked up.
  handle_ = LoadLibraryExA(fullPath_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle_ == nullptr)
    return Fail(error, "cannot load the plug-in '" + path + "': " + SystemErrorText(GetLastError()));
  image_ = ImageOf(handle_);

  // Through a generic function pointer: the export is cdecl, FARPROC is not.
  auto getHeader = reinterpret_cast<GetHeaderFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(handle_, kHeaderExport)));
  if (getHeader == nullptr) return Fail(error, "the plug-in '" + path + "' does not export " + kHeaderExport);
  header_ = getHeader();
  if (header_ == nullptr) return Fail(error, std::string(kHeaderExport) + " returned no header");
  if (header_->getModule == nullptr) return Fail(error, "the plug-in's header has no getModule");
  module_ = header_->getModule(index);
  if (module_ == nullptr)
    return Fail(error, "the plug-in has no module " + std::to_string(index) + " (getModule returned null)");

  // Names the first missing callback; Config counts only when the caller needs it.
  const char* missing = module_->Init == nullptr                   ? "Init"
                        : module_->Render == nullptr               ? "Render"
                        : module_->Quit == nullptr                 ? "Quit"
                        : needConfig && module_->Config == nullptr ? "Config"
                                                                   : nullptr;
  if (missing != nullptr)
    return Fail(error, "module " + std::to_string(index) + " has no " + missing + " callback");
  return true;
}

// Does nothing harmful when repeated, as the handle is then null. image_ keeps its value.
void PluginLibrary::Unload() {
  if (handle_ != nullptr) FreeLibrary(handle_);
  handle_ = nullptr;
  header_ = nullptr;
  module_ = nullptr;
}

}  // namespace vishost
