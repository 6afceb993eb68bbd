// The installation step, run by Install on the Directory or Ready page and,
// in SilentMode, as soon as the wizard has prepared itself.
//
// It makes the run's plan (install_plan.h) and carries it out step by step:
// it checks and creates the destination folder, copies the screensaver out
// of the running file with progress, writes the readme file and the
// uninstaller, moves the three into place, hands the screensaver to the
// shell's "install" verb, registers the installation and remembers the
// installed path. In PreviewOnlyMode it reads the payload with the same
// progress but writes and registers nothing.
//
// The files are written under temporary names and moved into place only
// when all are complete, so a failed reinstallation keeps the earlier one
// whole. A failed step undoes, in reverse, what the steps before it did: no
// file, no folder it created, no registration is left.
#pragma once

#include <string>

#include "install/install_plan.h"
#include "install/run_context.h"
#include "install/run_result.h"
#include "platform/wizard_window.h"

namespace scrsetup {

// What the installation does to the wizard.
class InstallerWindow {
 public:
  virtual ~InstallerWindow() = default;
  // Selects a page and applies its page rules.
  virtual void SelectPage(WizardPage page) = 0;
  // The window's controls.
  virtual WizardWindow& Controls() = 0;
  // The window's caption (caption of the copy-failure message).
  virtual std::string Caption() = 0;
};

// Runs the installation of `request`: takes the title's lock, finds the
// earlier installation, makes the plan (install_plan.h) and carries it out
// step by step; a step that fails undoes, in reverse, what the steps before
// it did. The wizard's btnOKClick hands over to it. An
// earlier installation of the title in another folder is removed once the
// new one is in place (earlier_installation.h). Processes running from an
// earlier screensaver file of the target's name are ended first; only when
// the file stays held is the run a target error. In QuietMode the "install"
// verb is left out.
[[nodiscard]] RunResult InstallScreensaver(const RunContext& context, InstallerWindow& wizard,
                                           const InstallRequest& request);

}  // namespace scrsetup
