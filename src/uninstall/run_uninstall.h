// The uninstall sequence, run when the program's own file is an
// UninstallerPackage: confirm, remove the screensaver file, its settings,
// the per-user leftovers the package lists (leftover_removal.h) and its
// readme, hand the uninstaller's own file to a hidden temporary copy
// started with "-delfile", remove the uninstall entry (in whichever root
// holds the one naming this uninstaller) and the shortcuts, and end the
// program without ever showing the wizard. In QuietMode nothing is asked
// and the copy shows no closing message.
#pragma once

#include "install/run_context.h"
#include "install/run_result.h"
#include "platform/file_system.h"
#include "platform/wizard_window.h"

namespace scrsetup {

// The name's start of the temporary copy the uninstaller deletes itself
// through: "<temporary folder>\Vornexuninst<random number>.exe".
inline constexpr char kTemporaryCopyPrefix[] = "Vornexuninst";

// Runs the uninstallation. Before the screensaver file is deleted, the
// processes running from it are ended (held_file.h). The uninstall entry
// is removed only once the file is gone or scheduled. One installation or
// removal of a title runs at a time (title_lock_name.h).
//
// Its result (run_result.h): kDone, removed or not confirmed (nothing
// done); kDoneAtRestart, removed, the screensaver file, still held once the
// processes running from it were ended, scheduled for deletion at the next
// restart; kFileKept, the file held and its deletion not even schedulable:
// reported, nothing removed, the entry and the uninstaller stay for another
// try; kFailed, another run of the title held its lock: reported with the
// access-denied message (none in SilentMode), nothing removed; kDamaged,
// not a sound uninstaller (the signature before PackageEnd, the record
// signature) or a step failed on the way (a remembered file name that is
// not text, a shell folder that cannot be located): the caller reports a
// corrupted file, what was removed stays removed.
//
// With SelectMode ("-select", the installation's selecting link,
// shell_links.h) nothing is asked or removed: the screensaver file its
// installation wrote, proven as a removal proves it, is handed to the
// "install" verb again (a file it cannot prove its own, or one that is
// gone, is left alone), and the program ends with kDone; kDamaged as
// for a removal. Its lock keeps a removal from taking the file meanwhile.
[[nodiscard]] RunResult RunUninstall(File& own_file, const RunContext& context,
                                     WizardWindow& window);

}  // namespace scrsetup
