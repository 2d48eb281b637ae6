// The system's load and unload notices for the library.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    selv::win32::SetLibraryInstance(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
