/*
 * Works out the install folder by joining the record's default folder and subfolder and then
 * replacing the Windows and Program Files macros with folders taken from the platform.
 * DefaultDestination probes whether this user can write a machine-wide result, and if not it
 * expands the default again for a per-user install. BrowseForFolder stores the shell's choice
 * without a trailing backslash unless it is a root.
 */
#include "wizard/destination_folder.h"

#include "lang/text.h"
#include "package/folder_macros.h"

namespace scrsetup {
namespace {

// A special folder's path; nullopt when the system reports none. Program
// Files is asked for on the wizard's behalf (anything the shell shows on the
// way belongs to the wizard window); the others without an owner.
std::optional<std::string> FolderPath(Platform& platform, SpecialFolder folder) {
  const ShellOwner owner =
      folder == SpecialFolder::kProgramFiles ? ShellOwner::kWizard : ShellOwner::kNone;
  std::optional<std::string> path = platform.shell.SpecialFolderPath(folder, owner);
  // An empty answer counts as none, so callers fall back just as when the system reports nothing.
  if (path && path->empty()) return std::nullopt;
  return path;
}

}  // namespace

std::string ExpandFolderMacros(const PathRules& paths, std::string_view folder,
                               std::string_view subfolder, std::string_view windows_folder,
                               std::string_view program_files_folder) {
  // Only one leading backslash of the subfolder goes, and macros are replaced after joining, so a
  // macro in the subfolder expands too. For example, "<Program Files>" and "\Aurora\" join to
  // "<Program Files>\Aurora\", which becomes "C:\Program Files\Aurora\".
  std::string joined = paths.WithTrailingBackslash(TrimControls(folder));
  subfolder = TrimControls(subfolder);
  // The first byte always starts a character.
  if (!subfolder.empty() && subfolder.front() == '\\') subfolder.remove_prefix(1);
  subfolder = paths.WithoutTrailingBackslash(subfolder);
  joined = paths.WithTrailingBackslash(TrimControls(joined + std::string(subfolder)));
  // Each replacement drops its trailing backslash because the macro is already followed by one in
  // joined. Matching is exact, so "<windows>" stays as written.
  joined = ReplaceAll(joined, kWindowsMacro, paths.WithoutTrailingBackslash(windows_folder));
  return ReplaceAll(joined, kProgramFilesMacro,
                    paths.WithoutTrailingBackslash(program_files_folder));
}

std::string ProgramFilesFolder(Platform& platform, InstallScope scope) {
  // A per-user install tries the system's per-user folder first, then Local AppData plus
  // "Programs", and otherwise falls through to the machine's Program Files.
  if (scope == InstallScope::kUser) {
    std::string own = platform.shell.UserProgramFilesPath();
    if (!own.empty()) return own;
    if (std::optional<std::string> local = FolderPath(platform, SpecialFolder::kLocalAppData)) {
      return PathRules(platform.system).WithTrailingBackslash(*local) + "Programs";
    }
  }
  return FolderPath(platform, SpecialFolder::kProgramFiles).value_or("C:\\Program Files");
}

std::string ExpandFolderMacros(Platform& platform, std::string_view folder,
                               std::string_view subfolder, InstallScope scope) {
  std::string windows_folder = platform.files.WindowsFolder();
  if (windows_folder.empty()) windows_folder = "C:\\Windows";
  return ExpandFolderMacros(PathRules(platform.system), folder, subfolder, windows_folder,
                            ProgramFilesFolder(platform, scope));
}

bool CanWriteFolder(FileSystem& files, const PathRules& paths, std::string_view folder) {
  std::string existing(paths.WithoutTrailingBackslashUnlessRoot(folder));
  // Climbs to the nearest folder that exists and asks whether something can be created there. A
  // parent equal to its child means a root was reached with nothing found, as on a missing drive,
  // and the folder counts as unwritable.
  while (!existing.empty() && !files.FolderExists(existing)) {
    std::string parent(paths.WithoutTrailingBackslashUnlessRoot(paths.FolderPart(existing)));
    if (parent == existing) return false;
    existing = std::move(parent);
  }
  return !existing.empty() && files.CanCreateIn(existing);
}

std::string DefaultDestination(Platform& platform, const SetupRecord& record,
                               InstallScope scope, bool may_probe) {
  const std::string folder = CountedText(record.DefaultFolder);
  const std::string subfolder = CountedText(record.DefaultSubfolder);
  std::string destination = ExpandFolderMacros(platform, folder, subfolder, scope);
  // Per-user destinations and previews are returned unprobed.
  if (scope == InstallScope::kUser || !may_probe ||
      CanWriteFolder(platform.files, PathRules(platform.system), destination)) {
    return destination;
  }
  // If the default uses the Program Files macro anywhere, expanding it again in user scope moves
  // it to the per-user folder. Otherwise the macro replaces the folder part and the subfolder is
  // kept, so "<Windows>" plus "Aurora" becomes the per-user folder plus "Aurora\".
  const bool uses_macro = (folder + subfolder).find(kProgramFilesMacro) != std::string::npos;
  return ExpandFolderMacros(platform, uses_macro ? folder : kProgramFilesMacro, subfolder,
                            InstallScope::kUser);
}

bool BrowseForFolder(Shell& shell, const PathRules& paths, std::string& folder,
                     const std::string& text) {
  std::optional<std::string> chosen = shell.BrowseForFolder(folder, text);
  // A cancelled dialog returns false and leaves folder unchanged.
  if (!chosen) return false;
  folder = paths.WithoutTrailingBackslashUnlessRoot(*chosen);
  return true;
}

}  // namespace scrsetup
