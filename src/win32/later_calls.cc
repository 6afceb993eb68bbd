#include "win32/later_calls.h"

#include <windows.h>

namespace scrsetup::win32 {

void* LaterCallAddress(const char* module, const char* name) {
  const HMODULE loaded = GetModuleHandleA(module);
  return loaded ? reinterpret_cast<void*>(GetProcAddress(loaded, name)) : nullptr;
}

// The program's DLL search is restricted to the system folder at start
// (main.cc), so a bare name loads the system's DLL.
void* LaterCallLoadingAddress(const char* module, const char* name) {
  const HMODULE loaded = LoadLibraryA(module);
  return loaded ? reinterpret_cast<void*>(GetProcAddress(loaded, name)) : nullptr;
}

void* LaterKernelCallAddress(const char* name) { return LaterCallAddress("kernel32.dll", name); }

}  // namespace scrsetup::win32
