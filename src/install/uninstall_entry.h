// The system's uninstall entry for an installed screensaver: the key
// Software\Microsoft\Windows\CurrentVersion\Uninstall\<Title> (or, beside
// another program's entry of that name, ScrSetup.<Title>), under
// HKEY_LOCAL_MACHINE for an installation for every user and under
// HKEY_CURRENT_USER for one for this user alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "package/check_block.h"
#include "platform/registry.h"

namespace scrsetup {

// The key that holds every program's entry, under a root, and the names
// of the entry's values that are read back as well as written.
inline constexpr char kUninstallKeys[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
namespace entry_value {
inline constexpr char kDisplayName[] = "DisplayName";
inline constexpr char kUninstallString[] = "UninstallString";
inline constexpr char kQuietUninstallString[] = "QuietUninstallString";
inline constexpr char kDisplayVersion[] = "DisplayVersion";
inline constexpr char kPublisher[] = "Publisher";
}  // namespace entry_value

// The entry's key is named after the title. When that key already holds
// another program's entry, ours is written under the title with this prefix
// ("ScrSetup.Aurora"), so both programs stay removable.
inline constexpr char kOwnEntryKeyPrefix[] = "ScrSetup.";

// The names the entry of `title` may have under the Uninstall key: the
// title, then kOwnEntryKeyPrefix + title. The functions below take one of
// them as `key`.
[[nodiscard]] std::string OwnEntryKey(const std::string& title);

// The key the entry goes to under each root.
struct EntryKeyNames {
  std::string machine;  // under HKEY_LOCAL_MACHINE
  std::string user;     // under HKEY_CURRENT_USER
  const std::string& For(RegistryRoot root) const {
    return root == RegistryRoot::kLocalMachine ? machine : user;
  }
};

// What the list of programs shows besides the name and the uninstaller.
struct UninstallEntryDetails {
  std::string display_icon;      // the installed screensaver
  std::string install_location;  // the installation folder
  uint32_t estimated_size_kb = 0;
  // "DisplayVersion", "Publisher" and "HelpLink", from the package's check
  // block; each written only when the package gives it.
  PackageFacts facts;
  std::string web_address;  // "URLInfoAbout", written only when set
};

// Writes "DisplayName" = title, "UninstallString" = the uninstaller's path
// in double quotes and "QuietUninstallString" = the same followed by
// " -quiet", then the details ("DisplayIcon", "InstallLocation",
// "EstimatedSize", "NoModify" and "NoRepair" = 1, and the facts and web
// address the package gives).
// A machine-scope package's entry goes under HKEY_LOCAL_MACHINE, unless
// that refuses it (the key cannot be created or its name written): then,
// as a user-scope package's always, under HKEY_CURRENT_USER.
// Best-effort: otherwise the first failed write ends it silently. The root
// the entry went to; nullopt when neither took it.
// The key is `keys.For(root)`.
std::optional<RegistryRoot> WriteUninstallEntry(Registry& registry, InstallScope scope,
                                                const std::string& title,
                                                const EntryKeyNames& keys,
                                                const std::string& uninstaller_path,
                                                const UninstallEntryDetails& details);

// The uninstaller named by the UninstallString of the entry `key`
// under `root`: the text between its leading pair of double quotes, or the
// whole value when it does not start with one. nullopt when there is no
// such entry or value.
[[nodiscard]] std::optional<std::string> EntryUninstaller(Registry& registry, RegistryRoot root,
                                                          const std::string& key);

// Whether the entry `key` exists under `root`.
[[nodiscard]] bool HasUninstallEntry(Registry& registry, RegistryRoot root,
                                     const std::string& key);

// The text value `name` of the entry `key` under `root`; "" when there is
// no such entry or value.
[[nodiscard]] std::string EntryValue(Registry& registry, RegistryRoot root,
                                     const std::string& key, const std::string& name);

// Deletes the entry `key` under `root` with everything under it; failures
// are ignored.
void RemoveUninstallEntry(Registry& registry, RegistryRoot root, const std::string& key);

}  // namespace scrsetup
