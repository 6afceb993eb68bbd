// The user's screen saver selection: the path Windows starts, kept in
// HKEY_CURRENT_USER\Control Panel\Desktop as "SCRNSAVE.EXE". Only the
// selection of the user who runs the installation or removal is seen.
#pragma once

#include <string>

#include "install/run_context.h"

namespace scrsetup {

// Whether the selection names `file` (both in long form, letter case
// aside). Asked while the file still exists: a short form is spelled out
// only then.
[[nodiscard]] bool SelectionNames(const RunContext& context, const std::string& file);

// Hands `file` to the shell's "install" verb, which selects it and opens
// the Screen Saver settings, nothing waiting for them: what an installation
// does last, and what an uninstaller's "-select" does again.
void OpenWithInstallVerb(Shell& shell, const std::string& file);

// Selects `file` in place of the one the selection named ("" clears it, as
// the Screen Saver settings do for "(None)": the value is deleted).
void ChangeSelection(Registry& registry, const std::string& file);

}  // namespace scrsetup
