#include "win32/win32_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "win32/later_calls.h"
#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

using QueryImageCall = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);

// The tool-help calls, looked up: Windows NT 4.0 has none (there no process
// is listed, so none is ended), and a program importing them would not start.
struct ToolHelp {
  using Snapshot = HANDLE(WINAPI*)(DWORD, DWORD);
  using ProcessStep = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
  using ModuleStep = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);
  Snapshot snapshot;
  ProcessStep first, next;
  ModuleStep first_module;

  ToolHelp() {
    snapshot = LaterKernelCall<Snapshot>("CreateToolhelp32Snapshot");
    first = LaterKernelCall<ProcessStep>("Process32First");
    next = LaterKernelCall<ProcessStep>("Process32Next");
    first_module = LaterKernelCall<ModuleStep>("Module32First");
  }
  bool Complete() const { return snapshot && first && next && first_module; }
};

// QueryFullProcessImageNameA, from Windows Vista on; looked up so older
// systems still start.
QueryImageCall QueryImageName() {
  return LaterKernelCall<QueryImageCall>("QueryFullProcessImageNameA");
}

// The process's image path, "" when it cannot be had: by the process
// itself where the system can tell it, else its first module (which a
// process of another word size does not show).
std::string ImagePath(DWORD id, QueryImageCall query, const ToolHelp& tools) {
  char path[MAX_PATH * 2];
  if (query) {
    ScopedKernelHandle process(OpenProcess(0x1000 /* QUERY_LIMITED_INFORMATION */, FALSE, id));
    DWORD size = sizeof(path);
    if (process.valid() && query(process.get(), 0, path, &size)) return std::string(path, size);
    return "";
  }
  ScopedFileHandle modules(tools.snapshot(TH32CS_SNAPMODULE, id));
  MODULEENTRY32 module;
  module.dwSize = sizeof(module);
  if (!modules.valid() || !tools.first_module(modules.get(), &module)) return "";
  return module.szExePath;
}

}  // namespace

std::vector<RunningProcess> Win32Processes::List() {
  std::vector<RunningProcess> list;
  const ToolHelp tools;
  if (!tools.Complete()) return list;
  ScopedFileHandle snapshot(tools.snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return list;
  const QueryImageCall query = QueryImageName();
  const DWORD own = GetCurrentProcessId();
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof(entry);
  for (BOOL more = tools.first(snapshot.get(), &entry); more;
       more = tools.next(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == own) continue;
    list.push_back({entry.th32ProcessID, ImagePath(entry.th32ProcessID, query, tools)});
  }
  return list;
}

bool Win32Processes::End(uint32_t id) {
  ScopedKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
  return process.valid() && TerminateProcess(process.get(), 0);
}

}  // namespace scrsetup::win32
