// The uninstaller's removal of per-user leftovers (package/leftovers.h):
// each file or folder its language block lists under the application data
// of the user who runs the removal, with all a folder holds.
//
// Nothing is followed out of the user's folder: a folder on the way to a
// leftover that is a link (symbolic link, junction) ends that leftover's
// removal, and a link among what is removed is removed itself, never what
// it points to. A listed text that names no leftover is refused as the
// authoring tool refuses it. Best effort: what cannot be removed is
// logged ("leftover kept") and stays; the removal's result is the same.
#pragma once

#include "install/run_context.h"
#include "platform/file_system.h"

namespace scrsetup {

// Removes the leftovers the uninstaller `own_file` lists, logging each.
void RemoveLeftovers(File& own_file, const RunContext& context);

}  // namespace scrsetup
