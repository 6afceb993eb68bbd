// The macros a package's default folder may begin with: the installer
// replaces them with the folder they name on the machine it runs on.
#pragma once

#include <array>
#include <string_view>

namespace scrsetup {

// The Program Files folder of the installation's scope (the user's own
// programs folder for a per-user installation).
inline constexpr std::string_view kProgramFilesMacro = "<Program Files>";
// The Windows folder.
inline constexpr std::string_view kWindowsMacro = "<Windows>";

inline constexpr std::array<std::string_view, 2> kFolderMacros = {kProgramFilesMacro, kWindowsMacro};

}  // namespace scrsetup
