// What proves files on the machine this program's own.
//
// Uninstall entries, remembered file names and running processes only say
// where to look. An installation is ours when its uninstaller is one of our
// uninstallers (the uninstaller end signature and a sound record) carrying
// the title; it stands for the files its record and its folder name: the
// screensaver file it was written for, the readme of the title holding the
// text it carries, and the uninstaller itself. Nothing else is ever
// replaced, deleted or ended on the strength of what the machine says.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "install/run_context.h"

namespace scrsetup {

// An uninstaller of ours, as read from its file.
struct OwnUninstaller {
  std::string path;    // as found
  std::string folder;  // its folder, ending with "\"
  // The record's screensaver file name (the name part).
  std::string record_file;
  // The readme text its installation wrote, CR LF lines; nullopt when it
  // carries none.
  std::optional<std::string> readme;
  // Its record's SystemFolderMark: its installation put the screensaver
  // into the system folder rather than beside it.
  bool in_system_folder = false;
};

// `path` read as an uninstaller: an OwnUninstaller when the file exists
// and ends in the uninstaller signature with a record that has its record
// signature, no problems (FindRecordProblems) and `title` as its title;
// nullopt for anything else.
[[nodiscard]] std::optional<OwnUninstaller> ReadOwnUninstaller(const RunContext& context,
                                                              const std::string& path,
                                                              const std::string& title);

// ComparablePath (target_file.h) on the machine of `context`.
[[nodiscard]] std::string ComparablePath(const RunContext& context, const std::string& path);

// Whether `screensaver` is the file the installation of `uninstaller`
// wrote: an installation names its uninstaller after the screensaver file
// ("uninstall Aurora1.exe" for Aurora1.scr) and puts both into one folder,
// so the uninstaller that would have been written beside `screensaver` must
// be `uninstaller` (both in long form, letter case aside). A file of the
// same name elsewhere, or a numbered file of another installation, is not.
[[nodiscard]] bool WroteBeside(const RunContext& context, const std::string& uninstaller,
                               const std::string& screensaver);

// Whether `screensaver` is the file the installation of `uninstaller`
// wrote where its mark says it put it: beside the uninstaller
// (WroteBeside), or, `in_system_folder`, in the system folder
// (ListedSystemFolder) under the name the uninstaller is named after
// ("uninstall Aurora1.exe" for Aurora1.scr). A same-named file elsewhere,
// or another name in the system folder, is not.
[[nodiscard]] bool WroteFor(const RunContext& context, const std::string& uninstaller,
                            bool in_system_folder, const std::string& screensaver);

// The screensaver file of the installation of `own`: the first of `hints`
// (a remembered name, an entry's DisplayIcon), then the record's file name
// in its folder (the system folder when it is marked so), that the
// installation wrote (WroteFor). "" when none is; the file itself may be
// gone.
[[nodiscard]] std::string OwnScreensaverFile(const RunContext& context, const OwnUninstaller& own,
                                             std::initializer_list<std::string_view> hints);

// Whether the file `path` is the readme an installation wrote: it holds
// exactly `text`. False without a text, or when the file is missing.
[[nodiscard]] bool IsOwnReadme(FileSystem& files, const std::string& path,
                               const std::optional<std::string>& text);

}  // namespace scrsetup
