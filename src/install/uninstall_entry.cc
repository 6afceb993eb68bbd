/*
 * Writes, reads and deletes a screensaver's entry in the system's list of removable programs
 * through a Registry. Every function reaches the entry by appending its name to the Uninstall key
 * path with EntryKey. WriteUninstallEntry tries the local-machine root first for a machine-scope
 * installation, and the current user otherwise or when that root refuses. WriteEntryUnder judges a
 * root only by whether the key can be created and its first value written. The readers answer with
 * "" or nullopt when the key or value is missing.
 */
#include "install/uninstall_entry.h"

namespace scrsetup {
namespace {

// kUninstallKeys ends in a backslash, so the name is simply appended: "Aurora" becomes
// "...\Uninstall\Aurora".
std::string EntryKey(const std::string& key) {
  return kUninstallKeys + key;
}

// Writes the entry under `root`; false when the root refuses it (the key
// cannot be created or its first value written).
bool WriteEntryUnder(Registry& registry, RegistryRoot root, const std::string& title,
                     const EntryKeyNames& keys, const std::string& uninstaller_path,
                     const UninstallEntryDetails& details) {
  std::unique_ptr<RegistryKey> key = registry.Create(root, EntryKey(keys.For(root)));
  // Only this step decides the root: once DisplayName is written the function returns true
  // whatever the later writes do, so the caller does not move on to the other root.
  if (!key || !key->WriteString(entry_value::kDisplayName, title)) return false;
  // Each write runs only while the ones before it succeeded.
  const auto write_text = [&](const char* name, const std::string& value) {
    // An empty text counts as written, so a fact the package lacks does not stop the writes after
    // it.
    return value.empty() || key->WriteString(name, value);
  };
  // EntryUninstaller strips these quotes again when it reads the command back.
  const std::string command = "\"" + uninstaller_path + "\"";
  (void)(key->WriteString(entry_value::kUninstallString, command) &&
         key->WriteString(entry_value::kQuietUninstallString, command + " -quiet") &&
         key->WriteString("DisplayIcon", details.display_icon) &&
         key->WriteString("InstallLocation", details.install_location) &&
         key->WriteDword("EstimatedSize", details.estimated_size_kb) &&
         key->WriteDword("NoModify", 1) && key->WriteDword("NoRepair", 1) &&
         write_text(entry_value::kDisplayVersion, details.facts.display_version) &&
         write_text(entry_value::kPublisher, details.facts.publisher) &&
         write_text("HelpLink", details.facts.help_link) &&
         write_text("URLInfoAbout", details.web_address));
  return true;
}

}  // namespace

std::string OwnEntryKey(const std::string& title) { return kOwnEntryKeyPrefix + title; }

std::optional<RegistryRoot> WriteUninstallEntry(Registry& registry, InstallScope scope,
                                                const std::string& title,
                                                const EntryKeyNames& keys,
                                                const std::string& uninstaller_path,
                                                const UninstallEntryDetails& details) {
  // A user-scope installation never tries the local-machine root; a machine-scope one falls
  // through to the current user when that root refuses.
  if (scope == InstallScope::kMachine &&
      WriteEntryUnder(registry, RegistryRoot::kLocalMachine, title, keys, uninstaller_path,
                      details)) {
    return RegistryRoot::kLocalMachine;
  }
  if (WriteEntryUnder(registry, RegistryRoot::kCurrentUser, title, keys, uninstaller_path,
                      details)) {
    return RegistryRoot::kCurrentUser;
  }
  return std::nullopt;
}

bool HasUninstallEntry(Registry& registry, RegistryRoot root, const std::string& key) {
  return registry.Open(root, EntryKey(key)) != nullptr;
}

std::string EntryValue(Registry& registry, RegistryRoot root, const std::string& entry,
                       const std::string& name) {
  std::unique_ptr<RegistryKey> key = registry.Open(root, EntryKey(entry));
  std::string value;
  // A value that reads as anything other than text also gives "".
  if (!key || key->ReadString(name, &value) != ValueRead::kString) return "";
  return value;
}

std::optional<std::string> EntryUninstaller(Registry& registry, RegistryRoot root,
                                            const std::string& entry) {
  std::unique_ptr<RegistryKey> key = registry.Open(root, EntryKey(entry));
  std::string command;
  if (!key || key->ReadString(entry_value::kUninstallString, &command) != ValueRead::kString) {
    return std::nullopt;
  }
  if (command.empty() || command.front() != '"') return command;
  const size_t close = command.find('"', 1);
  return command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

void RemoveUninstallEntry(Registry& registry, RegistryRoot root, const std::string& key) {
  (void)registry.DeleteTree(root, EntryKey(key));
}

}  // namespace scrsetup
