#include "win32/win32_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

using QueryImageCall = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);

// QueryFullProcessImageNameA, from Windows Vista on; looked up so older
// systems still start.
QueryImageCall QueryImageName() {
  return reinterpret_cast<QueryImageCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
}

// The process's image path, "" when it cannot be had: by the process
// itself where the system can tell it, else its first module (which a
// process of another word size does not show).
std::string ImagePath(DWORD id, QueryImageCall query) {
  char path[MAX_PATH * 2];
  if (query) {
    ScopedKernelHandle process(OpenProcess(0x1000 /* QUERY_LIMITED_INFORMATION */, FALSE, id));
    DWORD size = sizeof(path);
    if (process.valid() && query(process.get(), 0, path, &size)) return std::string(path, size);
    return "";
  }
  ScopedFileHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id));
  MODULEENTRY32 module;
  module.dwSize = sizeof(module);
  if (!modules.valid() || !Module32First(modules.get(), &module)) return "";
  return module.szExePath;
}

}  // namespace

std::vector<RunningProcess> Win32Processes::List() {
  std::vector<RunningProcess> list;
  ScopedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return list;
  const QueryImageCall query = QueryImageName();
  const DWORD own = GetCurrentProcessId();
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == own) continue;
    list.push_back({entry.th32ProcessID, ImagePath(entry.th32ProcessID, query)});
  }
  return list;
}

bool Win32Processes::End(uint32_t id) {
  ScopedKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
  return process.valid() && TerminateProcess(process.get(), 0);
}

}  // namespace scrsetup::win32
