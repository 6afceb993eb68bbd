// The installer's entry point on Windows: restricts where DLLs come from,
// builds the Win32 platform and hands the command line to the portable
// program.
#include <windows.h>

#include "platform/platform.h"
#include "win32/later_calls.h"
#include "win32/win32_application.h"
#include "win32/win32_dialogs.h"
#include "win32/win32_file_system.h"
#include "win32/win32_processes.h"
#include "win32/win32_registry.h"
#include "win32/win32_session.h"
#include "win32/win32_shell.h"
#include "win32/win32_system_info.h"
#include "win32/win32_title_locks.h"
#include "entry/program.h"
#include "package/stub_marker.h"

namespace {

// Every DLL loaded from here on comes from the system folder, never from the
// folder the program was started from (a downloads folder, the temporary
// folder), where a planted DLL would run with the installer's rights. Both
// calls are looked up, so systems that lack them still start.
void LoadDllsFromTheSystemFolderOnly() {
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryCall = BOOL(WINAPI*)(LPCSTR);
  const auto set_default =
      scrsetup::win32::LaterKernelCall<SetDefaultDllDirectoriesCall>("SetDefaultDllDirectories");
  const auto set_directory = scrsetup::win32::LaterKernelCall<SetDllDirectoryCall>("SetDllDirectoryA");
  if (set_default) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The empty text also takes the current folder out of the search order.
  if (set_directory) set_directory("");
}

int RunInstaller(HINSTANCE instance) {
  // The marker is read from the file by saverpack, never by the program:
  // this use keeps it in the read-only data.
  asm volatile("" : : "r"(scrsetup::kStubMarker));
  LoadDllsFromTheSystemFolderOnly();
  using namespace scrsetup;
  win32::Win32Application app(instance);
  auto main_window = [&app] { return app.MainWindow(); };
  win32::Win32FileSystem files;
  win32::Win32Registry registry;
  win32::Win32Shell shell(main_window);
  win32::Win32Dialogs dialogs(main_window);
  win32::Win32SystemInfo system;
  win32::Win32Processes processes;
  win32::Win32Session session;
  win32::Win32TitleLocks locks;
  Platform platform{files, registry, shell, dialogs, system, app, processes, session, locks};
  return RunProgram(platform, GetCommandLineA());
}

}  // namespace

// The program's entry point. The stub is linked without the C runtime's
// start-up files: it has no static constructors, no thread-local data and
// no command-line vector to prepare, and the C library it calls (the
// system's msvcrt.dll) sets itself up when it is loaded.
extern "C" [[noreturn]] void StubEntry() {
  ExitProcess(static_cast<UINT>(RunInstaller(GetModuleHandleA(nullptr))));
}
