// The installation as a plan: every step a run takes, made as data from the
// record, the machine's state and the run flags before anything is written,
// then carried out in order by the installation's executor
// (install_sequence.h), which undoes in reverse what it did when a step
// fails.
//
// Making the plan only reads the machine: which folders are missing, the
// screensaver's place and file name (a name held by a file not ours is
// numbered), whether an earlier file of that name stands, whether a readme
// of another's stands where ours would go. In PreviewOnlyMode the plan is
// made the same; the executor then runs only the steps that write nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "install/earlier_installation.h"
#include "install/run_context.h"

namespace scrsetup {

// The steps, in the order a plan holds them; what each acts on is in the
// plan's fields. Each row of kPlanStepRules (install_plan.cc) says how the
// executor treats one.
enum class InstallStep : uint8_t {
  kCreateFolders,     // the folders missing on the way to the destination, parents first
  kCheckFolder,       // the destination (as given) must now be a folder
  kShowFolder,        // the Directory page's text ended with "\" as the plan's folder
  kFreeTarget,        // the earlier file of the screensaver's name opened for writing,
                      // a screensaver running from it ended first
  kStagePayload,      // the screensaver's temporary file created beside its name
  kCopyPayload,       // the package's payload copied into it, decoded and checked,
                      // with progress; in a preview only read
  kPreviewNotice,     // a preview's closing notice
  kWriteReadme,       // the readme text under a temporary name
  kKeepReadme,        // a file not ours has the readme's name: it stays, logged
  kWriteUninstaller,  // the package's stub, blocks and record under a temporary name
  kCommitPayload,     // each written file moved over its name, a file it replaces
  kCommitReadme,      // moved aside first
  kCommitUninstaller,
  kInstallVerb,       // the screensaver handed to the shell's "install" verb
  kSkipVerb,          // QuietMode: the verb left out, logged
  kDropReplaced,      // the files the commits moved aside deleted
  kWriteEntry,        // the uninstall entry naming the uninstaller
  kProgramGroup,      // the program group's links
  kDesktopLink,       // the desktop's preview link
  kReplaceEarlier,    // the earlier installation removed where the new one did not
                      // replace it (earlier_installation.h)
  kRemember,          // the installed file's path remembered in the settings key
  kStepCount
};

// What the installation is given besides the package: the folder as the
// user left it on the Directory page (or "-silent FOLDER" gave it), and the
// readme text the wizard shows (CR LF lines), which the uninstaller carries.
struct InstallRequest {
  const std::string& folder;
  const std::optional<std::string>& readme;
};

struct InstallPlan {
  std::string given_folder;             // the destination as given
  std::vector<std::string> new_folders;  // missing on the way to it, parents first
  std::string folder;                   // the destination, ending with "\"
  bool in_system_folder = false;        // the screensaver goes into the system folder
  std::string screensaver;              // its path: in the folder or the system folder
  std::string installed;                // that path in full, as registered and remembered
  std::string readme_file;              // the readme's path; "" without a readme
  std::string readme;                   // the readme text written, when a step writes one
  std::string uninstaller_file;         // the uninstaller's path, as written
  std::string uninstaller;              // that path in full, as registered
  std::optional<EarlierInstallation> earlier;
  bool preview = false;
  // The steps in order: the first `step_count` of `steps`.
  std::array<InstallStep, static_cast<size_t>(InstallStep::kStepCount)> steps{};
  uint8_t step_count = 0;

  void Add(InstallStep step) { steps[step_count++] = step; }
  std::span<const InstallStep> Steps() const { return std::span(steps).first(step_count); }
};

// How the executor treats a step: whether it runs in PreviewOnlyMode (it
// writes nothing), and what a failure of it means.
enum class StepFailure : uint8_t {
  kNone,              // never fails (or fails silently: links, registrations)
  kFolderNotCreated,  // "Unable to create the directory": back to the Directory page
  kFolderInvalid,     // "Invalid directory": back to the Directory page
  kTargetRefused,     // "Access is denied": back to the Directory page
  kCopyFailed,        // the installation failed: reported, the wizard closes
};
struct StepRule {
  bool in_preview;
  StepFailure failure;
};
[[nodiscard]] StepRule RuleOf(InstallStep step);

// The plan of this run, installing into `request.folder`; it replaces the
// earlier installation of the title (FindEarlierInstallation, logged), which
// is looked for only outside a preview. Logs where the screensaver goes
// (ScreensaverSystemFolder) and a name numbered in the system folder.
[[nodiscard]] InstallPlan MakeInstallPlan(const RunContext& context, const InstallRequest& request);

}  // namespace scrsetup
