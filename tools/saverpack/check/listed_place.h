// Where `check` saw the screensaver go, judged as the Screen Saver settings
// see it: they list the .scr files of the system folder of the
// screensaver's kind (System32; SysWOW64 for a 32-bit screensaver on 64-bit
// Windows) and, besides, only the one selected at the moment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "saverpack/check/check_report.h"
#include "saverpack/check/installation_trace.h"

namespace saverpack {

// The folder the settings list a screensaver of the package from on the
// prefix whose drive C: is `drive_c`: "C:\windows\syswow64\" for an x86
// package where the prefix has SysWOW64, else "C:\windows\system32\"
// (lower case, ending with "\").
std::string ListedFolder(bool x86, const FileTree& drive_c);

// Whether `path` (under drive C:, "/" between names, as FileTree holds it)
// lies in windows\system32 or windows\syswow64; letter case does not count.
bool InSystemFolder(std::string_view path);

// What a stage's installation was to do with the screensaver.
struct PlaceExpectation {
  bool asked_system = false;  // the package asks for the system folder
  bool may_write = false;     // a machine-scope installation by an administrator
};

// The check line "where the screensaver went" of `stage`: the first of
// `installed` (Windows paths of the .scr files the installation added),
// whether the list shows it (in `listed_folder`) and whether the entry's
// DisplayIcon (`recorded`, "" without one) names that very path. Failed
// when no screensaver was installed, when the path recorded is another, or
// when the package asked for the system folder and the installation could
// write there but put it elsewhere; a warning for a package that keeps it
// in the installation folder (listed only while selected) where it could
// have gone into the list.
CheckLine JudgeScreensaverPlace(const std::string& stage, const std::vector<std::string>& installed,
                                const std::string& listed_folder, PlaceExpectation expected,
                                const std::string& recorded);

}  // namespace saverpack
