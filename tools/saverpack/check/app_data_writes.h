// What the screensaver wrote under its user's application data while
// `check` ran it, and whether the removal took it: a screensaver's own
// settings are the package's to remove (--remove-on-uninstall), not the
// installation's, so what stays of them is a warning with the fix, never a
// failure of the removal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "saverpack/check/check_report.h"

namespace saverpack {

// Whether `path` (under drive C:, "/" between names, as FileTree holds it)
// lies in a user's roaming or local application data
// ("users/NAME/AppData/Roaming/...", ".../AppData/Local/..."), outside the
// folders the system and every program share there (package/leftovers.h:
// the temporary folder, "Microsoft", ...); letter case does not count.
bool InUserAppData(std::string_view path);

// The leftover a package would list for `path` (as above): the variable
// and the first name under it, "%APPDATA%\Aurora"; empty for a path not
// InUserAppData.
std::string SuggestedLeftover(std::string_view path);

// The check line of the files the screensaver wrote there (`written`) of
// which `left` stayed after the removal, for a package that lists `listed`
// leftovers: ok when nothing stays; a warning naming what stays and, for a
// package that lists none, the --remove-on-uninstall that would take it.
CheckLine JudgeAppDataWrites(const std::string& stage, const std::vector<std::string>& written,
                             const std::vector<std::string>& left, size_t listed);

}  // namespace saverpack
