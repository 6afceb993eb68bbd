// Where an installation puts the screensaver file: into the system folder
// the Screen Saver settings list, or beside the uninstaller in the
// installation folder.
//
// The settings list the .scr files of the system folder (and the one
// selected at the moment). A 64-bit program, and any program on 32-bit
// Windows, lists System32; on 64-bit Windows a 32-bit program, such as the
// 32-bit stub and the screensavers it carries, is shown SysWOW64 under that
// name, so its screensavers go into SysWOW64, asked for by name
// (GetSystemWow64Directory): a path that names the same file for 32-bit and
// 64-bit programs alike, never one that depends on the redirection.
#pragma once

#include <string>

#include "install/run_context.h"

namespace scrsetup {

// The system folder this program's screensavers are listed from, ending
// with "\": Wow64SystemFolder where the system names one, else
// SystemFolder. "" when the system names neither.
[[nodiscard]] std::string ListedSystemFolder(FileSystem& files, const PathRules& paths);

// Where this run puts the screensaver: ListedSystemFolder when the package
// asks for the system folder (its check block's ScreensaverFolder), its
// scope is the machine's and the process is an administrator or
// LocalSystem; "" for the installation folder, as every package without
// that field installs. The choice is logged when the package asked for the
// system folder.
[[nodiscard]] std::string ScreensaverSystemFolder(const RunContext& context);

}  // namespace scrsetup
