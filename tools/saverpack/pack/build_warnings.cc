/*
 * Gathers the warnings `build` prints about a package it can still write: what ImportWarnings
 * finds in the screensaver's imports, the name the short-name rule would install it under, and a
 * missing --uninstall-entry. BuildWarnings calls the two helpers and then checks the switch, all
 * appending to one vector, so the warnings keep that order. Each helper returns quietly when it
 * cannot open, read or compose what it needs, leaving those problems for the build to report.
 */
#include "saverpack/pack/build_warnings.h"

#include <memory>

#include "package/package_reader.h"
#include "saverpack/host/host_file.h"
#include "saverpack/host/host_path.h"
#include "saverpack/pack/build_options.h"
#include "saverpack/pack/package_builder.h"
#include "saverpack/screensaver/installed_names.h"
#include "saverpack/screensaver/screensaver_imports.h"

namespace saverpack {
namespace {

// The most of a screensaver read whole to find its imports.
constexpr int64_t kMaxReadScreensaver = int64_t{512} << 20;

void AddImportWarnings(const BuildOptions& options, std::vector<std::string>& warnings) {
  std::unique_ptr<StdioFile> file = OpenForReading(options.screensaver);
  if (!file) return;
  const int64_t size = file->Size();
  // An empty file, an unknown size (negative) or one above 512 MiB gives no import warnings, so no
  // buffer of that size is ever made.
  if (size <= 0 || size > kMaxReadScreensaver) return;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!scrsetup::ReadExactly(*file, 0, bytes.data(), size)) return;
  for (const std::string& warning : ImportWarnings(ScreensaverImports(bytes))) {
    // Each warning is prefixed with the option's name and the quoted path, e.g. `--screensaver
    // "a.scr" ...`.
    warnings.push_back(std::string(OptionName(BuildOptionId::kScreensaver)) + " " + Quoted(options.screensaver) + " " + warning);
  }
}

void AddNameWarning(const BuildOptions& options, std::vector<std::string>& warnings) {
  PackageCodePage code_page;
  // The record is composed in the package's own code page and transliteration, so InstalledNames
  // sees the texts as the installer will; a failure here (a non-empty result) gives no warning.
  if (PackageCodePage::Open(options.code_page, code_page)) return;
  code_page.set_transliterate(options.transliterate);
  scrsetup::SetupRecord record = scrsetup::EmptyRecord();
  if (ComposeRecord(options, code_page, record)) return;
  const std::vector<InstalledName> names = InstalledNames(record, options.code_page);
  // Only when the installed names differ; StableFileName then suggests a name that stays the same
  // under the rule.
  if (!NamesDiffer(names)) return;
  const std::string file_name = FileNameOf(options.screensaver);
  warnings.push_back(std::string(OptionName(BuildOptionId::kScreensaver)) + " file name " + Quoted(file_name) + " is installed as " +
                     InstalledNamesText(names, code_page) +
                     " (the short-name rule the Screen Saver settings need); rename the file "
                     "to at most 8 letters and digits, e.g. " +
                     Quoted(StableFileName(file_name)) + ", to keep one name everywhere");
}

}  // namespace

std::vector<std::string> BuildWarnings(const BuildOptions& options) {
  std::vector<std::string> warnings;
  AddImportWarnings(options, warnings);
  AddNameWarning(options, warnings);
  if (!options.add_uninstall_entry) {
    warnings.push_back("no --uninstall-entry: the package adds no entry to Apps and Features, so "
                       "`saverpack check` fails it and a catalogue's validation (winget) refuses "
                       "it; build with --uninstall-entry");
  }
  return warnings;
}

}  // namespace saverpack
