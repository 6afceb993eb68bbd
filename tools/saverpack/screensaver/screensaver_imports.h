// What the screensaver needs of the system it runs on: the DLLs its import
// and delay-import tables name (the core's ReadPeImports), and which of them
// no Windows installation has. A package installs only the screensaver, so
// such a DLL is missing on the users' machines and Windows refuses to start
// the screensaver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/pe_header.h"

namespace saverpack {

// Whether `dll` (any case) comes with Windows: an API set ("api-ms-win-..."
// or "ext-ms-..."), or a DLL of the system's own (kernel32.dll,
// opengl32.dll, msvcrt.dll, d3d11.dll, ...; a newer one only in the
// versions that have it, which the screensaver's author chose). A run-time library that
// ships with a compiler or a redistributable (libstdc++-6.dll,
// msvcp140.dll, d3dx9_43.dll) is none.
bool IsWindowsDll(std::string_view dll);

// The DLLs of `imports` (both tables, each once, in table order) that are
// no Windows DLLs.
std::vector<std::string> ForeignDlls(const scrsetup::PeImports& imports);

// The screensaver's imports, read from its whole bytes; nullopt when they
// are no Windows program.
std::optional<scrsetup::PeImports> ScreensaverImports(std::string_view bytes);

// What an author is told about `imports`, in sentences without a leading
// name: the DLLs the screensaver needs that Windows lacks, with the fix; a
// table that could not be read whole. Empty when all is well, and for
// nullopt (no Windows program: a placeholder is packed as it is).
std::vector<std::string> ImportWarnings(const std::optional<scrsetup::PeImports>& imports);

}  // namespace saverpack
