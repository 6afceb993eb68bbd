// The uninstallers a package writes, as the authoring tool needs them to
// sign them at build time (pack/signing.h) and to match stored signatures
// with them in a report (inspect/package_inspector.h). Both are made with the
// core's own code: the short-name rule and WriteUninstallerPackage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/check_block.h"
#include "package/setup_record.h"
#include "platform/file_system.h"

namespace saverpack {

// One uninstaller the installer may write from a package: its record and
// how a report names it ("as built", "short name", with the language table
// it records after a comma when the package has several: "as built, table
// 2", "short name, English"; ", system folder" ends the label of one whose
// screensaver went into the system folder).
struct UninstallerVariant {
  scrsetup::SetupRecord record;
  std::string label;
};

// The uninstallers the installer writes from the package in `package`
// ending at `package_end` with `record`, the screensaver's name read in
// `code_page` (none: bytes as they are): `record` itself first and, when
// the rule changes it, the record after the short-name rule; each once for
// every language table the run may record (lang/language_choice.h) when
// the package has several; and, when the package asks for the system
// folder (`folder`), each once more with the record's SystemFolderMark set,
// as an installation that may write there makes it. nullopt when the
// language block cannot be read.
std::optional<std::vector<UninstallerVariant>> UninstallerVariants(
    scrsetup::File& package, int64_t package_end, const scrsetup::SetupRecord& record,
    std::optional<int> code_page, scrsetup::ScreensaverFolder folder);

// The bytes of the uninstaller the installer writes from the package in
// `package` ending at `package_end` with `record` in memory, unsigned;
// nullopt when the package cannot be read.
std::optional<std::string> UninstallerBytes(scrsetup::File& package, int64_t package_end,
                                            const scrsetup::SetupRecord& record);

}  // namespace saverpack
