// The uninstallers a package writes, as the authoring tool needs them to
// sign them at build time (pack/signing.h) and to match stored signatures
// with them in a report (inspect/package_inspector.h). Both are made with the
// core's own code: the short-name rule and WriteUninstallerPackage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/setup_record.h"
#include "platform/file_system.h"

namespace saverpack {

// The records of the uninstallers the installer writes from a package
// with `record`, the screensaver's name read in `code_page` (none: bytes
// as they are): `record` itself and, when the rule changes it, the record
// after the short-name rule.
std::vector<scrsetup::SetupRecord> UninstallerRecords(const scrsetup::SetupRecord& record,
                                                      std::optional<int> code_page);

// The bytes of the uninstaller the installer writes from the package in
// `package` ending at `package_end` with `record` in memory, unsigned;
// nullopt when the package cannot be read.
std::optional<std::string> UninstallerBytes(scrsetup::File& package, int64_t package_end,
                                            const scrsetup::SetupRecord& record);

}  // namespace saverpack
