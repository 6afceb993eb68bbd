#include "uninstall/run_uninstall.h"

#include <cstring>
#include <optional>
#include <string>

#include "install/held_file.h"
#include "install/own_installation.h"
#include "install/screensaver_selection.h"
#include "install/settings_key.h"
#include "install/shell_links.h"
#include "install/failure_report.h"
#include "install/target_file.h"
#include "install/title_lock_name.h"
#include "install/uninstall_entry.h"
#include "lang/english_texts.h"
#include "lang/text.h"
#include "package/package_reader.h"
#include "uninstall/deferred_deletion.h"
#include "uninstall/leftover_removal.h"

namespace scrsetup {
namespace {

bool IsSoundUninstaller(File& own_file, const RunContext& context) {
  char signature[kSignatureSize];
  return ReadExactly(own_file, context.PackageEnd - kSignatureSize, signature, kSignatureSize) &&
         std::memcmp(signature, UninstallerSignature().data(), kSignatureSize) == 0 &&
         FieldText(context.record.RecordSignature) == kRecordSignature;
}

// The running uninstaller's path in long form.
std::string OwnPath(FileSystem& files) { return files.LongPath(files.FullPath(files.ProgramPath())); }

// Removes the uninstall entry of this installation from whichever root and
// key hold it: an entry of the same title that names another uninstaller
// belongs to another installation, or another program, and stays.
void RemoveOwnUninstallEntries(const RunContext& context) {
  Registry& registry = context.platform.registry;
  const std::string own = ComparablePath(context, OwnPath(context.platform.files));
  const std::string title = context.Title();
  for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
    for (const std::string& key : {title, OwnEntryKey(title)}) {
      std::optional<std::string> named = EntryUninstaller(registry, root, key);
      if (named && ComparablePath(context, *named) == own) RemoveUninstallEntry(registry, root, key);
    }
  }
}

// The installed screensaver file: the remembered path, else the record's
// file name in the uninstaller's own folder (the system folder where the
// record's mark says so), whichever this installation made ("" when
// neither: nothing is deleted). nullopt when the remembered
// value is not text.
std::optional<std::string> InstalledFile(const RunContext& context) {
  FileSystem& files = context.platform.files;
  const PathRules paths = context.Paths();
  std::optional<std::string> remembered =
      ReadRememberedFileName(context.platform.registry, context.Title());
  if (!remembered) return std::nullopt;
  const std::string own_path = OwnPath(files);
  const OwnUninstaller own{own_path, std::string(paths.FolderPart(own_path)),
                           std::string(paths.FileNamePart(FieldText(context.record.ScreensaverFile))),
                           std::nullopt, MarksSystemFolder(context.record)};
  return OwnScreensaverFile(context, own, {*remembered});
}

// Copies the running uninstaller to the temporary folder and starts the copy
// hidden, to delete the uninstaller's file once this process has ended. Its
// closing message says whether the screensaver file waits for a restart.
void StartDeferredDeletion(const RunContext& context, FileRemoval removal) {
  Platform& platform = context.platform;
  FileSystem& files = platform.files;
  const std::string copy_path = files.TempFolder() + "\\" + kTemporaryCopyPrefix +
                                std::to_string(platform.system.Random(9999999)) + ".exe";
  const std::string own_path = files.ProgramPath();
  (void)files.CopyFileReplacing(own_path, copy_path);
  // A quiet removal ends without the closing message. The copy deletes
  // this very file, not a new uninstaller a reinstallation may write there
  // once this run has let go of the title's lock.
  const DeferredDeletion request{
      files.ShortPath(own_path), files.FileIdentity(own_path), context.Title(),
      !context.flags.QuietMode, kApplicationTitle,
      context.TranslateWithTitle(removal == FileRemoval::kScheduled ? kTextRemovedAtRestart
                                                                   : kTextRemoved)};
  platform.shell.Execute("open", copy_path, EncodeDeferredDeletion(request), ShowCommand::kHide,
                         ShellOwner::kWizard);
}

// The readme text this uninstaller's installation wrote; nullopt when it
// carries none or it cannot be read.
std::optional<std::string> OwnReadmeText(File& own_file, const RunContext& context) {
  std::optional<SetupTexts> texts = ReadSetupTexts(own_file, context.PackageEnd, context.record);
  if (!texts || !texts->readme) return std::nullopt;
  return WithCrLfLines(*texts->readme);
}

// Removes the installed file, its settings, the user's leftovers and the
// readme, then the registrations.
RunResult RemoveInstallation(File& own_file, const RunContext& context) {
  Platform& platform = context.platform;
  const SetupRecord& record = context.record;
  const std::string title = context.Title();
  std::optional<std::string> installed = InstalledFile(context);
  if (!installed) return RunResult::kDamaged;
  if (context.flags.PreviewOnlyMode) return RunResult::kDone;

  // Asked before the file goes: the selection may name it by its short form.
  const bool selected = !installed->empty() && SelectionNames(context, *installed);
  const FileRemoval removal =
      installed->empty() ? FileRemoval::kGone : RemoveScreensaverFile(context, *installed);
  if (removal == FileRemoval::kKept) {
    // Shown as the uninstaller's other messages are: in every mode but -quiet.
    if (!context.flags.QuietMode) {
      platform.dialogs.ShowMessage(
          FillPlaceholder(context.Translate(kTextFileInUse), kTextFileInUse, *installed),
          kApplicationTitle, MessageButtons::kOk, MessageIcon::kError);
    }
    return RunResult::kFileKept;
  }
  // Windows is not left starting a missing program: the selection goes back
  // to none.
  if (selected) ChangeSelection(platform.registry, "");
  PurgeSettings(platform.registry, title);
  RemoveLeftovers(own_file, context);
  if (HasReadme(record)) {
    // The readme lies beside the uninstaller, as the installation wrote
    // both; a file of that name with other text is someone else's.
    const std::string readme =
        std::string(context.Paths().FolderPart(platform.files.ProgramPath())) +
        ReadmeFileName(context.language, title);
    if (IsOwnReadme(platform.files, readme, OwnReadmeText(own_file, context))) {
      (void)platform.files.RemoveFile(readme);
    }
  }
  StartDeferredDeletion(context, removal);
  if (record.AddUninstallEntry) RemoveOwnUninstallEntries(context);
  if ((record.CreateProgramGroup && !RemoveProgramGroup(platform, context.language, title)) ||
      (record.CreateDesktopShortcut &&
       !RemoveDesktopPreviewShortcut(platform, context.language, title))) {
    return RunResult::kDamaged;
  }
  return removal == FileRemoval::kScheduled ? RunResult::kDoneAtRestart
                                            : RunResult::kDone;
}

// The "-select" run: the installation's screensaver, where it is still
// there, handed to the "install" verb again.
RunResult SelectAgain(const RunContext& context) {
  std::optional<std::string> installed = InstalledFile(context);
  if (!installed) return RunResult::kDamaged;
  if (!installed->empty() && context.platform.files.FileExists(*installed)) {
    OpenWithInstallVerb(context.platform.shell, *installed);
  }
  return RunResult::kDone;
}

}  // namespace

RunResult RunUninstall(File& own_file, const RunContext& context, WizardWindow& window) {
  if (!IsSoundUninstaller(own_file, context)) return RunResult::kDamaged;
  Platform& platform = context.platform;
  // A quiet removal asks nothing: it was asked for; nor does a selecting run.
  const bool select = context.flags.SelectMode;
  const MessageAnswer answer =
      context.flags.QuietMode || select
          ? MessageAnswer::kYes
          : platform.dialogs.ShowMessage(context.TranslateWithTitle(kTextRemoveQuestion),
                                         context.Title() + " " + context.Translate(kTextUninstall),
                                         MessageButtons::kYesNo, MessageIcon::kQuestion);
  RunResult result = RunResult::kDone;
  if (answer == MessageAnswer::kYes) {
    const std::unique_ptr<HeldTitleLock> lock = LockTitle(context);
    if (!lock) {
      ReportFailure(context, context.Translate(kTextAccessDenied));
      result = RunResult::kFailed;
    } else {
      result = select ? SelectAgain(context) : RemoveInstallation(own_file, context);
    }
  }
  if (result == RunResult::kDamaged) return result;

  platform.app.SetShowMainWindow(false);
  window.HideForExit();
  platform.app.Terminate();
  return result;
}

}  // namespace scrsetup
