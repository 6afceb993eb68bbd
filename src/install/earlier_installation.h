// An earlier installation of the same title, which a new one replaces
// rather than sits beside: the wizard starts in its folder, a silent run
// without a folder installs there, and an installation into another folder
// removes it once the new one is in place, so one set of files and one
// uninstall entry remain.
#pragma once

#include <optional>
#include <string>

#include "install/held_file.h"
#include "install/run_context.h"
#include "platform/registry.h"

namespace scrsetup {

struct EarlierInstallation {
  std::string folder;       // its folder, ending with "\"
  std::string uninstaller;  // its uninstaller (exists)
  std::string screensaver;  // its screensaver file (may be gone)
  std::optional<RegistryRoot> root;  // where its uninstall entry is, if any
  std::string version;               // the entry's DisplayVersion, "" when unknown
};

// The installation of this title found on the machine: the uninstall entry
// of the title, under the package scope's root first and then the other,
// whose uninstaller exists; else the remembered file name, when that file
// and the uninstaller beside it exist. nullopt when there is none.
[[nodiscard]] std::optional<EarlierInstallation> FindEarlierInstallation(
    const RunContext& context);

// Whether two folders are the same, by their long forms, letter case aside.
[[nodiscard]] bool SameFolder(const RunContext& context, const std::string& a,
                              const std::string& b);

// -1, 0 or 1 as version text `a` is older than, equal to or newer than `b`:
// dot-separated parts compared in turn, as numbers where both are digits,
// a missing part counting as 0.
[[nodiscard]] int CompareVersions(const std::string& a, const std::string& b);

// Logs the earlier installation found, and a version older than its own
// being installed over it (allowed: fleets roll back).
void LogEarlierInstallation(const RunContext& context, const EarlierInstallation& earlier);

// After this run installed into `folder` with its entry under `new_root`:
// removes `earlier` when it lies in another folder, as its own uninstaller
// would (screensaver file, held or not; readme; uninstaller; the folder
// when empty; its entry where the new one did not replace it), and any
// stale entry of this title in the other root (its uninstaller gone, or in
// `folder`). The outcome for the earlier screensaver file.
[[nodiscard]] FileRemoval ReplaceEarlierInstallation(
    const RunContext& context, const std::optional<EarlierInstallation>& earlier,
    const std::string& folder, std::optional<RegistryRoot> new_root);

}  // namespace scrsetup
