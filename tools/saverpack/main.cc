// saverpack: builds and inspects Screensaver Setup packages.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "saverpack/host/host_file.h"
#include "saverpack/host/interrupt_cleanup.h"
#include "saverpack/catalogue/catalogue.h"
#include "saverpack/check/package_check.h"
#include "saverpack/command_line.h"
#include "saverpack/host/host_program.h"
#include "saverpack/pack/build_warnings.h"
#include "saverpack/pack/package_builder.h"
#include "saverpack/pack/ini_file.h"
#include "saverpack/inspect/package_inspector.h"
#include "saverpack/inspect/report_format.h"
#include "saverpack/winget/winget_manifest.h"
#include "scrsetup_version.h"

namespace {

// Every failure path ends here: the message goes to stderr under the program's name, and the
// failure's own exit code is returned to main.
int Fail(const saverpack::Failure& failure) {
  saverpack::WriteText(stderr, "saverpack: " + failure.message + "\n");
  return failure.exit_code;
}

// Prints `text` on stdout; a failure when it cannot be written completely.
int Print(const std::string& text) {
  // A short write is itself a failure, so a closed pipe gives kExitBadInput instead of a silent
  // success.
  if (!saverpack::WriteText(stdout, text)) {
    return Fail({saverpack::kExitBadInput, "cannot write to standard output"});
  }
  return 0;
}

// Builds from the command line, or from an INI file with the command
// line's options laid over it.
int Build(const saverpack::ParsedCommandLine& parsed) {
  // Starts from the command line's options; when an INI file is given, it is read together with
  // the command line's settings into this copy.
  saverpack::BuildOptions options = parsed.build;
  if (parsed.ini_file) {
    if (auto failure = saverpack::BuildOptionsFromIniFile(*parsed.ini_file,
                                                              parsed.build_settings, options)) {
      return Fail(*failure);
    }
    // Checked only after the INI file is read, because the output path may come from that file.
    if (saverpack::SameFile(*parsed.ini_file, options.output)) {
      return Fail({saverpack::kExitBadInput,
                   "-o '" + options.output + "' is the package file '" + *parsed.ini_file +
                       "'; the package would replace it. Write it elsewhere"});
    }
  }
  // A command from a package file runs as the caller: it is shown first.
  if (options.sign_command && !options.sign_origin.empty()) {
    saverpack::WriteText(stderr, "saverpack: " + options.sign_origin + ": sign runs, as you: " +
                                     *options.sign_command + "\n");
  }
  // Notes are printed whether or not the build failed; warnings are printed only after a success.
  std::vector<std::string> notes;
  std::optional<saverpack::Failure> failure = saverpack::BuildPackage(options, &notes);
  for (const std::string& note : notes) saverpack::WriteText(stderr, "saverpack: note: " + note + "\n");
  if (failure) return Fail(*failure);
  for (const std::string& warning : saverpack::BuildWarnings(options)) {
    saverpack::WriteText(stderr, "saverpack: warning: " + warning + "\n");
  }
  return 0;
}

// Prints the report; then fails when it lists problems, and with --verify
// unless the check block matches.
int Inspect(const saverpack::InspectOptions& options) {
  // The code page is opened before the package is read, so a bad --codepage fails without touching
  // the package.
  saverpack::PackageCodePage code_page;
  if (auto failure = saverpack::PackageCodePage::Open(options.code_page, code_page)) {
    return Fail(*failure);
  }
  saverpack::PackageReport report;
  if (auto failure = saverpack::InspectPackageFile(options.package, report)) {
    return Fail(*failure);
  }
  saverpack::JudgeRecordNames(report, options.code_page);
  // The whole report is printed before any failure, so a damaged package is still shown; a failed
  // print returns at once.
  if (int status = Print(options.json ? saverpack::FormatReportJson(report, code_page)
                                      : saverpack::FormatReportText(report, code_page))) {
    return status;
  }
  // --verify is judged first: a check block that does not match fails here even when Problems is
  // empty.
  if (options.verify) {
    if (std::optional<std::string> problem = saverpack::VerifyFailure(report)) {
      return Fail({saverpack::kExitBadInput, "'" + options.package + "': " + *problem});
    }
  }
  // With two problems the message ends "(2 problems, listed under Problems)", and the exit status
  // is kExitBadInput.
  if (!report.problems.empty()) {
    return Fail({saverpack::kExitBadInput,
                 "'" + options.package + "': the package is damaged; the installer would refuse "
                 "it (" + std::to_string(report.problems.size()) +
                 (report.problems.size() == 1 ? " problem" : " problems") +
                 ", listed under Problems)"});
  }
  return 0;
}

// Tries the package; exit status 0 when every check holds, 1 when one fails.
int Check(const saverpack::CheckOptions& options) {
  saverpack::CheckReport report;
  // Progress lines go to stderr, which keeps stdout for the report alone.
  auto progress = [](const std::string& line) { saverpack::WriteText(stderr, "saverpack check: " + line + "\n"); };
  if (auto failure = saverpack::CheckPackage(options, progress, report)) return Fail(*failure);
  if (int status = Print(options.json ? saverpack::FormatCheckJson(report)
                                      : saverpack::FormatCheckText(report))) {
    return status;
  }
  // A check that ran but did not pass exits with kExitBadInput, the same status Fail uses for bad
  // input.
  return report.Passed() ? 0 : saverpack::kExitBadInput;
}

int Run(const saverpack::ParsedCommandLine& parsed) {
  using saverpack::Command;
  // A parse failure wins over any command, so nothing runs on a command line that did not parse.
  if (parsed.failure) return Fail(*parsed.failure);
  switch (parsed.command) {
    case Command::kHelp:
      return Print(saverpack::HelpText(parsed.help_topic));
    case Command::kVersion:
      return Print("saverpack " SCRSETUP_VERSION "\n");
    case Command::kBuild:
      return Build(parsed);
    case Command::kInit:
      if (auto failure = saverpack::WriteIniFileTemplate(parsed.init_file)) {
        return Fail(*failure);
      }
      return 0;
    case Command::kInspect:
      return Inspect(parsed.inspect);
    case Command::kWinget:
      if (auto failure = saverpack::WriteWingetManifest(parsed.winget)) return Fail(*failure);
      return 0;
    case Command::kCheck:
      return Check(parsed.check);
    case Command::kLanguages:
      return Print(saverpack::CatalogueListing());
  }
  // Reached only for a Command value outside the cases listed above.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A build stopped by Ctrl-C leaves no temporary or work file behind.
  saverpack::RemoveFilesOnInterrupt();
  // given owns the strings that the views below point into, so it must live until Run returns.
  const std::vector<std::string> given = saverpack::ProgramArguments(argc, argv);
  std::vector<std::string_view> arguments(given.begin(), given.end());
  return Run(saverpack::ParseCommandLine(arguments));
}
