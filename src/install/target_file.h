// Naming the files of an installation: the screensaver file (kept apart
// from a different screensaver's file of the same name), the uninstaller and
// the readme file; and deleting a file only when it is free.
#pragma once

#include <string>

#include "lang/language_table.h"
#include "platform/path_rules.h"
#include "platform/platform.h"

namespace scrsetup {

// The path in long form, letter case aside: how two paths are compared
// everywhere (processes' images, folders, files the installation owns).
[[nodiscard]] std::string ComparablePath(FileSystem& files, const PathRules& paths,
                                         const std::string& path);

// The files an installation into a folder may replace there: those of the
// earlier installation of its title in that folder, proven its own
// (own_installation.h); "" for none.
struct ReplaceableFiles {
  std::string screensaver;
  std::string uninstaller;
};

// Settles the screensaver's target path in `folder` (ending with "\"). A
// name is free when neither the screensaver file nor the uninstaller that
// would be written beside it (UninstallerFileName) is a file, unless that
// file is one of `own` (paths compared in long form, letter case aside).
// The earlier screensaver of `own` is taken when it lies in `folder`, so a
// reinstallation replaces its earlier file; else `target_path` when free;
// else the first free numbered name: the base before the last 4 characters
// is cut so base and number fit 8 characters (Aurora.scr -> Aurora1.scr,
// Longname.scr -> Longnam1.scr, Longna10.scr); the cut drops whole
// characters, never half of a double-byte one. Numbers stop at 9,999,999;
// the last name tried then stays.
void ChooseTargetFileName(FileSystem& files, const PathRules& paths,
                          const LanguageTable& language, const ReplaceableFiles& own,
                          std::string& target_path, const std::string& folder);
// The same for a screensaver in `folder` whose uninstaller goes into
// `uninstaller_folder` (the screensaver in the system folder): a name is
// free when neither the screensaver file in `folder` nor the uninstaller in
// `uninstaller_folder` is a file, unless it is one of `own`.
void ChooseTargetFileName(FileSystem& files, const PathRules& paths,
                          const LanguageTable& language, const ReplaceableFiles& own,
                          std::string& target_path, const std::string& folder,
                          const std::string& uninstaller_folder);

// "uninstall <Name>.exe" with the translated word lowered (A to Z only, in
// single-byte characters): the extension of the whole text becomes ".exe".
std::string UninstallerFileName(const LanguageTable& language, const PathRules& paths,
                                const std::string& name);

// <Title> <Readme>.txt
std::string ReadmeFileName(const LanguageTable& language, const std::string& title);

// Deletes `path` when it exists. True when the file did not exist or was
// deleted; false when it could not be opened for writing (read-only, in
// use) or deleted.
[[nodiscard]] bool DeleteIfExists(FileSystem& files, const std::string& path);

// The progress bar's value for `position` of `size` bytes: the integer
// nearest to 100 * position / size, an exact half going to the even one.
int ProgressPercent(int64_t position, int64_t size);

}  // namespace scrsetup
