#include "install/install_plan.h"

#include <utility>

#include "install/own_installation.h"
#include "install/screensaver_place.h"
#include "install/shell_links.h"
#include "install/target_file.h"
#include "package/package_reader.h"

namespace scrsetup {
namespace {

using S = InstallStep;
using F = StepFailure;

// By InstallStep: whether the step runs in PreviewOnlyMode, and what its
// failure means. The copy runs in a preview as a read, to the notice.
constexpr StepRule kPlanStepRules[] = {
    {false, F::kFolderNotCreated},  // kCreateFolders
    {false, F::kFolderInvalid},     // kCheckFolder
    {true, F::kNone},               // kShowFolder
    {false, F::kTargetRefused},     // kFreeTarget
    {false, F::kTargetRefused},     // kStagePayload
    {true, F::kCopyFailed},         // kCopyPayload
    {true, F::kNone},               // kPreviewNotice
    {false, F::kCopyFailed},        // kWriteReadme
    {false, F::kNone},              // kKeepReadme
    {false, F::kCopyFailed},        // kWriteUninstaller
    {false, F::kCopyFailed},        // kCommitPayload
    {false, F::kCopyFailed},        // kCommitReadme
    {false, F::kCopyFailed},        // kCommitUninstaller
    {false, F::kNone},              // kInstallVerb
    {false, F::kNone},              // kSkipVerb
    {false, F::kNone},              // kDropReplaced
    {false, F::kNone},              // kWriteEntry
    {false, F::kNone},              // kProgramGroup
    {false, F::kNone},              // kDesktopLink
    {false, F::kNone},              // kReplaceEarlier
    {false, F::kNone},              // kRemember
};
static_assert(std::size(kPlanStepRules) == static_cast<size_t>(S::kStepCount));

// The readme's step: written, or kept where a file not the earlier
// installation's (in this folder) has its name.
S ReadmeStep(const RunContext& context, const InstallPlan& plan, const std::string& path) {
  FileSystem& files = context.platform.files;
  const std::optional<EarlierInstallation>& earlier = plan.earlier;
  const bool others = files.FileExists(path) &&
                      !(earlier && SameFolder(context, earlier->folder, plan.folder) &&
                        IsOwnReadme(files, path, earlier->readme));
  return others ? S::kKeepReadme : S::kWriteReadme;
}

// Settles the screensaver's place and file name. Only the earlier
// installation's own files are replaced, its screensaver where it lies in
// the screensaver's folder, its uninstaller in this folder; a name any other
// file holds is numbered instead.
void PlaceScreensaver(const RunContext& context, InstallPlan& plan) {
  FileSystem& files = context.platform.files;
  const PathRules paths = context.Paths();
  const std::string system_folder = ScreensaverSystemFolder(context);
  plan.in_system_folder = !system_folder.empty();
  const std::string& screensaver_folder = plan.in_system_folder ? system_folder : plan.folder;
  const std::string requested =
      screensaver_folder +
      std::string(paths.FileNamePart(FieldText(context.record.ScreensaverFile)));
  std::string target = requested;
  ReplaceableFiles own;
  if (plan.earlier) {
    own.screensaver = plan.earlier->screensaver;
    if (SameFolder(context, plan.earlier->folder, plan.folder)) {
      own.uninstaller = plan.earlier->uninstaller;
    }
  }
  ChooseTargetFileName(files, paths, context.language, own, target, screensaver_folder,
                       plan.folder);
  const std::string name(paths.FileNamePart(target));
  if (plan.in_system_folder && target != requested) {
    // A file of that name the earlier installation does not show to be its own.
    context.log.Line(log_words::kScreensaver, log_words::kNumbered, {requested, name});
  }
  plan.screensaver = std::move(target);
  plan.installed = files.FullPath(plan.screensaver);
  plan.uninstaller_file = plan.folder + UninstallerFileName(context.language, paths, name);
  plan.uninstaller = files.FullPath(plan.uninstaller_file);
}

}  // namespace

StepRule RuleOf(InstallStep step) { return kPlanStepRules[static_cast<size_t>(step)]; }

InstallPlan MakeInstallPlan(const RunContext& context, const InstallRequest& request) {
  FileSystem& files = context.platform.files;
  const PathRules paths = context.Paths();
  const SetupRecord& record = context.record;
  InstallPlan plan;
  plan.preview = context.flags.PreviewOnlyMode;
  if (!plan.preview) {
    // Found before anything is written: this run's entry replaces its entry.
    plan.earlier = FindEarlierInstallation(context);
    if (plan.earlier) LogEarlierInstallation(context, *plan.earlier);
  }
  plan.given_folder = request.folder;
  AddMissingFolders(files, paths, request.folder, plan.new_folders);
  if (!plan.new_folders.empty()) plan.Add(S::kCreateFolders);
  plan.Add(S::kCheckFolder);
  plan.folder = request.folder;
  if (!paths.EndsWithBackslash(plan.folder)) {
    plan.folder += '\\';
    plan.Add(S::kShowFolder);
  }
  PlaceScreensaver(context, plan);
  // An earlier file is opened for writing without being truncated: one that
  // is read-only or in use could not be replaced after the copy.
  if (files.FileExists(plan.screensaver)) plan.Add(S::kFreeTarget);
  plan.Add(S::kStagePayload);
  plan.Add(S::kCopyPayload);
  if (plan.preview) plan.Add(S::kPreviewNotice);
  S readme = S::kKeepReadme;
  if (HasReadme(record)) {
    plan.readme_file = plan.folder + ReadmeFileName(context.language, context.Title());
    readme = ReadmeStep(context, plan, plan.readme_file);
    plan.Add(readme);
    if (readme == S::kWriteReadme && request.readme) plan.readme = *request.readme;
  }
  plan.Add(S::kWriteUninstaller);
  plan.Add(S::kCommitPayload);
  if (readme == S::kWriteReadme) plan.Add(S::kCommitReadme);
  plan.Add(S::kCommitUninstaller);
  // In QuietMode nothing opens: the system's screensaver and its settings
  // stay as they were.
  plan.Add(context.flags.QuietMode ? S::kSkipVerb : S::kInstallVerb);
  plan.Add(S::kDropReplaced);
  if (record.AddUninstallEntry) plan.Add(S::kWriteEntry);
  if (record.CreateProgramGroup) plan.Add(S::kProgramGroup);
  if (record.CreateDesktopShortcut) plan.Add(S::kDesktopLink);
  plan.Add(S::kReplaceEarlier);
  plan.Add(S::kRemember);
  return plan;
}

}  // namespace scrsetup
