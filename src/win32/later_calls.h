// Calls that some Windows versions the stub starts on lack: the program
// looks them up when it needs them instead of importing them, since one
// missing import keeps a program from starting at all. The stub files'
// check lists every such call and fails when one is imported.
#pragma once

namespace scrsetup::win32 {

// The address of `name` in `module` (a DLL the program has loaded, such as
// "advapi32.dll"), or nullptr where the system lacks it.
void* LaterCallAddress(const char* module, const char* name);
// The same in a system DLL the program may not have loaded yet (such as
// "dwmapi.dll"), which is loaded from the system folder and stays loaded.
void* LaterCallLoadingAddress(const char* module, const char* name);
// The same in kernel32.dll.
void* LaterKernelCallAddress(const char* name);

// As the call's own type: LaterCall<BOOL(WINAPI*)(DWORD)>(...).
template <typename Call>
Call LaterCall(const char* module, const char* name) {
  return reinterpret_cast<Call>(LaterCallAddress(module, name));
}
template <typename Call>
Call LaterCallLoading(const char* module, const char* name) {
  return reinterpret_cast<Call>(LaterCallLoadingAddress(module, name));
}
template <typename Call>
Call LaterKernelCall(const char* name) {
  return reinterpret_cast<Call>(LaterKernelCallAddress(name));
}

}  // namespace scrsetup::win32
