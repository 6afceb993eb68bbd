// What `check` learns of the screensaver from the package alone, before it
// runs anything: the name each Windows version installs it under, and
// whether it needs a DLL that Windows lacks (screensaver/).
#pragma once

#include <vector>

#include "saverpack/check/check_report.h"
#include "saverpack/inspect/package_inspector.h"
#include "saverpack/text/package_code_page.h"

namespace saverpack {

// The check lines of stage "package": "installed names" (ok, the names as
// evidence) and, when the screensaver's imports could be read, whether it
// needs only DLLs Windows has (failed, naming the others and the fix).
std::vector<CheckLine> ScreensaverFacts(const PackageReport& report, PackageCodePage& code_page);

}  // namespace saverpack
