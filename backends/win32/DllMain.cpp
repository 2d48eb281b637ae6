// The system's load and unload notices for the library.
#include <windows.h>

#include "backends/win32/Win32Platform.h"

// The C++ runtime that is linked into the library keeps a pool for exceptions thrown when
// memory runs out (18.5 KB), taken at load from the C library's heap, which the library shares
// with its host, and never given back by itself.
namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    selv::win32::SetLibraryInstance(instance);
    DisableThreadLibraryCalls(instance);
  }
  // Unloaded by the host (not the process ending): the pool goes back, or every load and unload
  // would leave it behind. Nothing of the library runs after this but its static destructors,
  // which throw nothing.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
  return TRUE;
}
