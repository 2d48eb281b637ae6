// Loading a plug-in DLL and finding its module.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "VisRecords.h"

namespace vishost {

// The address range of a loaded image; kept after unload to recognise pointers into it.
struct ImageRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  bool Contains(const void* p) const {
    auto a = reinterpret_cast<uintptr_t>(p);
    return a >= begin && a < end;
  }
};

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { Unload(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads the DLL, gets the header and the module `index`, and checks the module's callbacks.
  // On failure the DLL is unloaded again and `error` says why.
  bool Load(const std::string& path, int index, bool needConfig, std::string& error);
  void Unload();
  // For a library that another thread has already freed: forgets it without freeing it again.
  void Forget() { handle_ = nullptr; header_ = nullptr; module_ = nullptr; }

  HMODULE handle() const { return handle_; }
  VisHeader* header() const { return header_; }
  VisModule* module() const { return module_; }
  const ImageRange& image() const { return image_; }
  const std::string& fullPath() const { return fullPath_; }

 private:
  bool Fail(std::string& error, std::string message);

  HMODULE handle_ = nullptr;
  VisHeader* header_ = nullptr;
  VisModule* module_ = nullptr;
  ImageRange image_;
  std::string fullPath_;
};

// The system's text for an error code, without the trailing line break.
std::string SystemErrorText(DWORD code);

}  // namespace vishost
