// Under which name each Windows version installs the screensaver: the
// authored ScreensaverFile, or what the installer's short-name rule
// (package/short_name.h) makes of it on the versions it applies to; and a
// name that stays the same everywhere when the rule would change it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/setup_record.h"
#include "saverpack/text/package_code_page.h"

namespace saverpack {

// The versions of one Windows version class group and the file name the
// screensaver is installed under there, in the record's bytes.
struct InstalledName {
  std::string_view versions;  // "Windows 95, 98, Me and NT 4.0"
  std::string name;
};

// The installed names of `record`'s ScreensaverFile, one per group of
// version classes (see package/windows_version.h): those without the rule
// first, then those with it. The rule walks the name by the characters of
// `code_page` (none: single bytes).
std::vector<InstalledName> InstalledNames(const scrsetup::SetupRecord& record,
                                          std::optional<int> code_page);

// Whether the rule gives `names` more than one name.
bool NamesDiffer(const std::vector<InstalledName>& names);

// "'a_b.scr' on Windows 95, 98, Me and NT 4.0; 'a_b.scr' on ...": each
// group's name, read in `code_page`, and its versions.
std::string InstalledNamesText(const std::vector<InstalledName>& names,
                               PackageCodePage& code_page);

// A file name every version installs unchanged, made from the letters and
// digits of `file_name`'s base (ASCII only, at most 8, "saver" when it has
// none) and ".scr".
std::string StableFileName(std::string_view file_name);

}  // namespace saverpack
