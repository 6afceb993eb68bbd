/*
 * Reads, changes and hands off the current user's screen saver selection. SelectionNames compares
 * both paths in ComparablePath's form rather than as written.
 */
#include "install/screensaver_selection.h"

#include <memory>

#include "install/own_installation.h"

namespace scrsetup {
namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kSelectionValue[] = "SCRNSAVE.EXE";

}  // namespace

bool SelectionNames(const RunContext& context, const std::string& file) {
  std::unique_ptr<RegistryKey> key = context.platform.registry.Open(RegistryRoot::kCurrentUser,
                                                                   kDesktopKey);
  std::string selected;
  // A missing key, a value that is not a string, or an empty selection all count as not naming the
  // file. An empty selection therefore never matches an empty path.
  return key && key->ReadString(kSelectionValue, &selected) == ValueRead::kString &&
         !selected.empty() && ComparablePath(context, selected) == ComparablePath(context, file);
}

void OpenWithInstallVerb(Shell& shell, const std::string& file) {
  shell.Execute("install", file, "", ShowCommand::kShowNoActivate, ShellOwner::kNone);
}

void ChangeSelection(Registry& registry, const std::string& file) {
  std::unique_ptr<RegistryKey> key = registry.Open(RegistryRoot::kCurrentUser, kDesktopKey);
  // A key that cannot be opened leaves the selection as it is, and failed writes or deletes are
  // ignored.
  if (!key) return;
  if (file.empty()) {
    (void)key->DeleteValue(kSelectionValue);
  } else {
    (void)key->WriteString(kSelectionValue, file);
  }
}

}  // namespace scrsetup
