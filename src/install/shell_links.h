// Shell links and folders of an installation: the desktop preview shortcut,
// the Start-menu program group, and the folder chain they live in.
//
// Names are built from the Title and the translated words "Preview",
// "Readme" and "Uninstall", so installation and removal find the same files:
//   desktop:        <Desktop>\<Preview> <Title>.lnk            -> screensaver
//   program group:  <Programs>\<Title>\<Preview> <Title>.lnk   -> screensaver
//                   <Programs>\<Title>\<Readme>.lnk            -> readme file
//                   <Programs>\<Title>\<Uninstall> <Title>.lnk -> uninstaller
//                   <Programs>\<Title>\<Use %s as Screen Saver>.lnk
//                                        -> uninstaller -select (icon: screensaver)
//
// The last, the selecting link, is made only where the package asked for
// the system folder and the run could not write it: the screensaver then
// lies in the installation folder, which the Screen Saver settings do not
// list, and the link is the user's way to choose it again after choosing
// another. It starts the installation's own uninstaller, which hands the
// file it proves its own to the "install" verb (run_uninstall.h): a link
// cannot name a verb, and the uninstaller, unlike the file's path, knows
// which file is its installation's.
#pragma once

#include <string>
#include <vector>

#include "lang/language_table.h"
#include "package/check_block.h"
#include "platform/path_rules.h"
#include "platform/platform.h"

namespace scrsetup {

// Writes the link `link_name` + ".lnk" (the name may hold "\" for a
// subfolder that must exist) in the special folder `folder`, pointing at
// `target` with `target` as icon source. False when the folder cannot be
// located, the link path would not fit the 260-character path limit, or
// the link cannot be written.
[[nodiscard]]
bool CreateShortcut(Shell& shell, const std::string& target, const std::string& link_name,
                    SpecialFolder folder);

// Adds to `missing` the folders missing on the way to `folder` (with or
// without a trailing "\"), parents first; a drive root is never among them.
void AddMissingFolders(FileSystem& files, const PathRules& paths, const std::string& folder,
                       std::vector<std::string>& missing);

// Creates the missing folders of `folder` (AddMissingFolders) in turn. True when every missing
// folder was created or none was missing.
[[nodiscard]]
bool CreateFolderChain(FileSystem& files, const PathRules& paths, const std::string& folder);

// The folders an installation's links go into.
struct LinkFolders {
  SpecialFolder programs;
  SpecialFolder desktop;
};
inline constexpr LinkFolders kUserLinkFolders{SpecialFolder::kPrograms, SpecialFolder::kDesktop};
inline constexpr LinkFolders kCommonLinkFolders{SpecialFolder::kCommonPrograms,
                                                SpecialFolder::kCommonDesktop};

// The running user's own folders; the common ones for a machine-scope
// installation run as LocalSystem (as fleet tools install), whose own
// folders no person sees.
LinkFolders InstallationLinkFolders(Session& session, InstallScope scope);

// The shortcut operations. Creation is best-effort and reports nothing.
// Removal looks in the running user's folders and in the common ones, so an
// installation made by LocalSystem is removed by whoever removes it; it
// returns false only when the user's own folder cannot be located (deleting
// the links never fails visibly).
void CreateDesktopPreviewShortcut(Platform& platform, LinkFolders folders,
                                  const LanguageTable& language, const std::string& title,
                                  const std::string& screensaver_path);
[[nodiscard]]
bool RemoveDesktopPreviewShortcut(Platform& platform, const LanguageTable& language,
                                  const std::string& title);
// With `select_link` the group gets the selecting link; without, a
// selecting link an earlier installation of the title left there goes.
void CreateProgramGroupShortcuts(Platform& platform, LinkFolders folders,
                                 const LanguageTable& language, const std::string& title,
                                 const std::string& uninstaller_path,
                                 const std::string& screensaver_path, bool has_readme,
                                 bool select_link);
[[nodiscard]]
bool RemoveProgramGroup(Platform& platform, const LanguageTable& language,
                        const std::string& title);

}  // namespace scrsetup
