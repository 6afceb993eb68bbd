// An earlier installation of the same title, which a new one replaces
// rather than sits beside: the wizard starts in its folder, a silent run
// without a folder installs there, and an installation into another folder
// removes it once the new one is in place, so one set of files and one
// uninstall entry remain.
#pragma once

#include <optional>
#include <string>

#include "install/held_file.h"
#include "install/own_installation.h"
#include "install/run_context.h"
#include "install/uninstall_entry.h"
#include "platform/registry.h"

namespace scrsetup {

// An installation of this title proven ours (own_installation.h).
struct EarlierInstallation {
  std::string folder;       // its folder, ending with "\"
  std::string uninstaller;  // its uninstaller: exists, one of ours, of this title
  std::string screensaver;  // the screensaver file it wrote (may be gone); "" when
                            // none can be shown to be its own
  std::optional<std::string> readme;  // the readme text it wrote, if any
  std::optional<RegistryRoot> root;   // where an entry naming it is, if any
  std::string version;                // that entry's DisplayVersion, "" when unknown
};

// The installation of this title found on the machine. Where to look comes
// from the uninstall entries of the title (the UninstallString under its
// own key and the one beside another program's, under the package scope's
// root first and then the other), then from the remembered file name (the
// uninstaller beside it); the first place that holds an uninstaller of ours
// of this title (ReadOwnUninstaller) is the installation; the screensaver
// file it stands for is the remembered one or its record's, where it wrote
// it (OwnScreensaverFile). DisplayIcon and InstallLocation are not read. An uninstaller that is not is logged as foreign and
// never followed. nullopt when there is none.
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

// The keys this run's entry goes to (uninstall_entry.h): under each root
// the title's own key when it is free or its entry names `earlier`'s
// uninstaller or `uninstaller` (this run's); else, as another program's
// entry holds it, OwnEntryKey(title), which is logged.
[[nodiscard]] EntryKeyNames ChooseEntryKeys(const RunContext& context,
                                            const std::optional<EarlierInstallation>& earlier,
                                            const std::string& uninstaller);

// What this run installed: its folder, its uninstaller, its screensaver
// file and where its entry went (no root when it wrote none).
struct NewInstallation {
  const std::string& folder;
  const std::string& uninstaller;
  const std::string& screensaver;
  std::optional<RegistryRoot> root;
  const EntryKeyNames& keys;
};

// After this run installed `installed`: removes `earlier` when it lies in
// another folder, as its own uninstaller would (its screensaver file, held
// or not, unless the new installation took it over in the system folder;
// its readme when that holds its text; its uninstaller; the folder when
// empty; the entries naming its uninstaller where the new one did not
// replace them). In the same folder, the files the new installation did
// not replace: its screensaver where the new one went elsewhere (into the
// system folder or out of it), its uninstaller where the new one has
// another name, with the entries naming it. Then any other entry of this
// title naming the new uninstaller. Entries naming anything else stay. The
// outcome for the earlier screensaver file.
[[nodiscard]] FileRemoval ReplaceEarlierInstallation(
    const RunContext& context, const std::optional<EarlierInstallation>& earlier,
    const NewInstallation& installed);

}  // namespace scrsetup
