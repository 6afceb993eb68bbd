/*
 * Builds and deletes an installation's shell links, composing each link path from a special
 * folder, the title and translated words, so that creation and removal share the same name
 * helpers. Creation asks the shell for the folder once, makes the group's folder chain, then
 * writes each link, skipping any whose path would exceed kMaxPathLength; every result is dropped.
 * Removal runs over the common folders first and then the user's, and only the user's lookup
 * decides the result. AddMissingFolders recurses towards the root and collects the missing folders
 * parents first, and CreateFolderChain then makes them in that order.
 */
#include "install/shell_links.h"

#include "install/target_file.h"
#include "lang/english_texts.h"
#include "lang/text.h"
#include "platform/run_flags.h"

namespace scrsetup {
namespace {

// The longest path Windows accepts, without its terminating NUL.
constexpr size_t kMaxPathLength = 259;

// With the English table and title "Aurora" this gives "Preview Aurora"; creation and removal both
// call it, so changing it changes which link removal looks for.
std::string PreviewLinkName(const LanguageTable& language, const std::string& title) {
  return language.Translate(kTextPreview) + " " + title;
}

std::string UninstallLinkName(const LanguageTable& language, const std::string& title) {
  return language.Translate(kTextUninstall) + " " + title;
}

std::string SelectLinkName(const LanguageTable& language, const std::string& title) {
  // The translated text holds a placeholder that FillPlaceholder replaces with the title: with the
  // German table of the tests, "%s als Bildschirmschoner verwenden" becomes "Aurora als
  // Bildschirmschoner verwenden".
  return FillPlaceholder(language.Translate(kTextSelectLink), kTextSelectLink, title);
}

// The folder's path with a trailing "\", or "" when it has no path;
// nullopt when it cannot be located.
std::optional<std::string> SpecialFolderPrefix(Platform& platform, SpecialFolder folder) {
  std::optional<std::string> path = platform.shell.SpecialFolderPath(folder, ShellOwner::kNone);
  // An absent or empty path is returned unchanged, so callers can tell "cannot be located"
  // (nullopt) from "no path" (""); only a real path gets the backslash.
  if (!path || path->empty()) return path;
  return PathRules(platform.system).WithTrailingBackslash(*path);
}

// Writes the link `link_name` + ".lnk" in the folder `folder_path` (the
// special folder's path as the shell reported it).
bool WriteLinkIn(Shell& shell, const std::string& folder_path, const std::string& link_name,
                 const std::string& target) {
  // The limit covers the whole link path, folder and ".lnk" included: under "C:\L" a name of 250
  // characters makes 259 and is written, while 251 is refused.
  std::string link_path = folder_path + "\\" + link_name + ".lnk";
  if (link_path.size() > kMaxPathLength) return false;
  // No arguments are passed, and the target serves as its own icon source.
  return shell.WriteShortcut(link_path, target, {}, target);
}

}  // namespace

bool CreateShortcut(Shell& shell, const std::string& target, const std::string& link_name,
                    SpecialFolder folder) {
  // The shell's path is used as reported; WriteLinkIn inserts the "\" itself, so
  // SpecialFolderPrefix is not wanted here.
  std::optional<std::string> folder_path = shell.SpecialFolderPath(folder, ShellOwner::kNone);
  if (!folder_path) return false;
  return WriteLinkIn(shell, *folder_path, link_name, target);
}

void AddMissingFolders(FileSystem& files, const PathRules& paths, const std::string& folder,
                       std::vector<std::string>& missing) {
  // The trailing "\" is dropped first, so "C:\a\b\c\" and "C:\a\b\c" name the same folder and
  // FolderPart yields the parent.
  std::string path(paths.WithoutTrailingBackslash(folder));
  // Recursion stops at an existing folder or at a path under 3 characters such as "C:". For
  // "C:\a\b\c" with only "C:\a" present, the calls stop at "C:\a" and push "C:\a\b", then
  // "C:\a\b\c".
  if (path.size() < 3 || files.FolderExists(path)) return;
  const std::string parent(paths.FolderPart(path));
  // A path that is its own parent cannot be shortened further; stopping here keeps the recursion
  // from repeating forever.
  if (parent == path) return;
  AddMissingFolders(files, paths, parent, missing);
  // The push comes after the recursive call returns, so every parent precedes its children in
  // `missing`.
  missing.push_back(std::move(path));
}

bool CreateFolderChain(FileSystem& files, const PathRules& paths, const std::string& folder) {
  std::vector<std::string> missing;
  AddMissingFolders(files, paths, folder, missing);
  // The first folder that cannot be made ends the loop, and the parents already made stay in
  // place.
  for (const std::string& path : missing) {
    if (!files.MakeFolder(path)) return false;
  }
  return true;
}

namespace {

// Removes the group's links and the group when empty from the programs
// folder `programs`; false when it cannot be located.
bool RemoveProgramGroupIn(Platform& platform, SpecialFolder folder, const LanguageTable& language,
                          const std::string& title) {
  std::optional<std::string> programs = SpecialFolderPrefix(platform, folder);
  if (!programs) return false;
  // A folder with no path holds nothing to delete, which counts as success.
  if (programs->empty()) return true;
  // The Readme link is removed whether or not the installation wrote it; removing an absent file
  // is ignored.
  const std::string group = *programs + title + "\\";
  (void)platform.files.RemoveFile(group + PreviewLinkName(language, title) + ".lnk");
  (void)platform.files.RemoveFile(group + language.Translate(kTextReadme) + ".lnk");
  (void)platform.files.RemoveFile(group + UninstallLinkName(language, title) + ".lnk");
  (void)platform.files.RemoveFile(group + SelectLinkName(language, title) + ".lnk");
  (void)platform.files.RemoveEmptyFolder(*programs + title);
  return true;
}

// Removes the preview link from the desktop folder `folder`; false when it
// cannot be located.
bool RemoveDesktopPreviewShortcutIn(Platform& platform, SpecialFolder folder,
                                    const LanguageTable& language, const std::string& title) {
  std::optional<std::string> desktop = SpecialFolderPrefix(platform, folder);
  if (!desktop) return false;
  if (!desktop->empty()) {
    (void)platform.files.RemoveFile(*desktop + PreviewLinkName(language, title) + ".lnk");
  }
  return true;
}

}  // namespace

LinkFolders InstallationLinkFolders(Session& session, InstallScope scope) {
  // Only a machine-scope run as LocalSystem uses the common folders; a machine-scope run by a
  // person, and every user-scope run, use the user's own.
  return scope == InstallScope::kMachine && session.IsLocalSystem() ? kCommonLinkFolders
                                                                    : kUserLinkFolders;
}

void CreateDesktopPreviewShortcut(Platform& platform, LinkFolders folders,
                                  const LanguageTable& language, const std::string& title,
                                  const std::string& screensaver_path) {
  (void)CreateShortcut(platform.shell, screensaver_path, PreviewLinkName(language, title),
                       folders.desktop);
}

bool RemoveDesktopPreviewShortcut(Platform& platform, const LanguageTable& language,
                                  const std::string& title) {
  (void)RemoveDesktopPreviewShortcutIn(platform, kCommonLinkFolders.desktop, language, title);
  // The common folder's outcome is dropped, so only a user Desktop that cannot be located yields
  // false.
  return RemoveDesktopPreviewShortcutIn(platform, kUserLinkFolders.desktop, language, title);
}

void CreateProgramGroupShortcuts(Platform& platform, LinkFolders folders,
                                 const LanguageTable& language, const std::string& title,
                                 const std::string& uninstaller_path,
                                 const std::string& screensaver_path, bool has_readme,
                                 bool select_link) {
  std::optional<std::string> programs =
      platform.shell.SpecialFolderPath(folders.programs, ShellOwner::kNone);
  // Without a Programs folder no link is written and nothing is reported.
  if (!programs) return;
  std::string programs_folder(TrimControls(*programs));
  // The emptiness test and the folder chain use the path with control characters trimmed.
  if (programs_folder.empty()) return;
  const PathRules paths(platform.system);
  // Best-effort: a link whose folder is missing is simply not written.
  (void)CreateFolderChain(platform.files, paths,
                          paths.WithTrailingBackslash(programs_folder) + title + "\\");

  // The links go into the Programs folder found above: asking the
  // shell again for each link costs a lookup of a few milliseconds apiece.
  const std::string group = title + "\\";
  (void)WriteLinkIn(platform.shell, *programs, group + PreviewLinkName(language, title),
                    screensaver_path);
  // The readme link targets ReadmeFileName inside the screensaver's folder, e.g. "C:\S\Aurora
  // Readme.txt" for "C:\S\a.scr".
  if (has_readme) {
    (void)WriteLinkIn(platform.shell, *programs, group + language.Translate(kTextReadme),
                      std::string(paths.FolderPart(screensaver_path)) +
                          ReadmeFileName(language, title));
  }
  (void)WriteLinkIn(platform.shell, *programs, group + UninstallLinkName(language, title),
                    uninstaller_path);
  // The selecting link is built without WriteLinkIn because it needs kSelectSwitch as arguments
  // and the screensaver, not its target, as icon.
  const std::string select = *programs + "\\" + group + SelectLinkName(language, title) + ".lnk";
  // Without `select_link`, removal is tried even when no such link exists, which clears one left
  // by an earlier installation.
  if (!select_link) {
    (void)platform.files.RemoveFile(select);
  } else if (select.size() <= kMaxPathLength) {
    (void)platform.shell.WriteShortcut(select, uninstaller_path, kSelectSwitch, screensaver_path);
  }
}

bool RemoveProgramGroup(Platform& platform, const LanguageTable& language,
                        const std::string& title) {
  (void)RemoveProgramGroupIn(platform, kCommonLinkFolders.programs, language, title);
  // As for the desktop, only the user's Programs folder decides the result.
  return RemoveProgramGroupIn(platform, kUserLinkFolders.programs, language, title);
}

}  // namespace scrsetup
