/*
 * Builds the check lines of stage "package" from the package report alone: the installed names
 * come from the record and the package's code page, and a second line on DLLs appears only when
 * imports were read. That line's status rests on ForeignDlls, while its evidence joins the texts
 * of ImportWarnings.
 */
#include "saverpack/check/screensaver_facts.h"

#include "saverpack/screensaver/installed_names.h"
#include "saverpack/screensaver/screensaver_imports.h"

namespace saverpack {

std::vector<CheckLine> ScreensaverFacts(const PackageReport& report, PackageCodePage& code_page) {
  std::vector<CheckLine> lines;
  const std::vector<InstalledName> names = InstalledNames(report.record, code_page.number());
  std::string evidence = InstalledNamesText(names, code_page);
  if (NamesDiffer(names)) {
    evidence += "; a name of at most 8 letters and digits stays the same everywhere";
  }
  lines.push_back({"package", "installed names", CheckStatus::kOk, evidence});
  // Both the flag and a present imports value are needed; otherwise no DLL line is added, so the
  // result holds one line or two.
  if (report.imports_read && report.imports) {
    const std::vector<std::string> foreign = ForeignDlls(*report.imports);
    std::string found;
    for (const std::string& warning : ImportWarnings(report.imports)) {
      found += (found.empty() ? "the screensaver " : "\nthe screensaver ") + warning;
    }
    lines.push_back({"package", "the screensaver needs only DLLs Windows has",
                     foreign.empty() ? CheckStatus::kOk : CheckStatus::kFailed, found});
  }
  return lines;
}

}  // namespace saverpack
