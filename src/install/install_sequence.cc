#include "install/install_sequence.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "install/earlier_installation.h"
#include "install/failure_report.h"
#include "install/held_file.h"
#include "install/own_installation.h"
#include "install/progress_pacer.h"
#include "install/screensaver_place.h"
#include "install/screensaver_selection.h"
#include "install/settings_key.h"
#include "install/shell_links.h"
#include "install/staged_file.h"
#include "install/target_file.h"
#include "install/title_lock_name.h"
#include "install/uninstall_entry.h"
#include "lang/english_texts.h"
#include "package/crc32.h"
#include "package/package_reader.h"
#include "package/payload_decoder.h"

namespace scrsetup {
namespace {

constexpr int64_t kCopyChunk = 100001;

constexpr char kPreviewNotice[] =
    "After successful installation screensaver setup would open Windows Screen Saver Settings. "
    "This window is not displayed in setup preview mode.";

// By StepFailure: the message of a step that sends the wizard back to the
// Directory page.
constexpr std::string_view kFolderFailureTexts[] = {
    kTextAccessDenied, kTextCannotCreateFolder, kTextInvalidFolder, kTextAccessDenied};

enum class CopyOutcome { kCopied, kFailed, kDamaged };

// The CRC-32 of the payload as it is copied, kept only when the package
// carries a check block to compare it with: only such a package pays for it.
class PayloadCheck {
 public:
  explicit PayloadCheck(const CheckBlockRead& check)
      : checked_(check.state == CheckBlockState::kPresent), expected_(check.block.payload_crc) {}
  void Add(const char* bytes, int64_t count) {
    if (checked_) crc_ = Crc32(crc_, bytes, static_cast<size_t>(count));
  }
  // Whether the bytes added match the check block; true without one.
  bool Matches() const { return !checked_ || crc_ == expected_; }

 private:
  const bool checked_;
  const uint32_t expected_;
  uint32_t crc_ = 0;
};

// Where the installed bytes go: the payload's temporary file, or nowhere in
// PreviewOnlyMode.
class TargetSink : public InstalledBytesSink {
 public:
  explicit TargetSink(File* target) : target_(target) {}
  bool Put(const char* bytes, size_t count) override {
    const auto size = static_cast<int64_t>(count);
    return !target_ || target_->Write(bytes, size) == size;
  }

 private:
  File* const target_;
};

// Reports a folder or target error, returns to the Directory page.
RunResult BackToDirectoryPage(const RunContext& context, InstallerWindow& wizard,
                              std::string_view message) {
  ReportFailure(context, context.Translate(message));
  wizard.SelectPage(kDirectoryPage);
  return RunResult::kBackToDirectoryPage;
}

// One installation: its plan and the executor's state. A failure undoes the
// steps carried out so far in reverse, from the plan itself: the folders
// they made, the files they moved into place (each replaced file back from
// where it was moved aside).
class Installation {
 public:
  Installation(const RunContext& context, InstallerWindow& wizard, const InstallRequest& request)
      : context_(context),
        wizard_(wizard),
        files_(context.platform.files),
        plan_(MakeInstallPlan(context, request)) {}

  // Shows the Progress page and carries the plan out.
  RunResult Run();

 private:
  // The written files, in the order of their commit steps.
  enum Written { kPayload, kReadme, kUninstaller, kWrittenCount };
  // The file a commit step moves into place.
  static Written WrittenBy(InstallStep commit) {
    return static_cast<Written>(static_cast<int>(commit) -
                                static_cast<int>(InstallStep::kCommitPayload));
  }

  // The Progress page, Next hidden, the bar at 0.
  void ShowProgressPage();
  // Carries out the plan's steps in turn, only those that write nothing in
  // PreviewOnlyMode; at a failed step undoes what was done and reports.
  RunResult Execute();
  // Carries out one step; false when it failed.
  [[nodiscard]] bool Carry(InstallStep step);
  // Makes the plan's new folders in turn.
  [[nodiscard]] bool CreateFolders();
  [[nodiscard]] bool FreeTarget(const std::string& path);
  [[nodiscard]] bool Stage(Written file, const std::string& path);
  // Copies the payload with the window disabled and the wait cursor shown,
  // then compares it with the check block.
  [[nodiscard]] CopyOutcome CopyPayload();
  // The copy loop from `position` (the payload's start), chunk by chunk: each
  // chunk is added to `check`, decoded as the check block's Payload field
  // says and written (not in PreviewOnlyMode), and shown. kFailed on a
  // failed or overlong read, a short write, missing memory, or a payload
  // that ends before its length; kDamaged when it does not decode to the
  // bytes the field describes.
  [[nodiscard]] CopyOutcome CopyPayloadChunks(int64_t position, PayloadCheck& check);
  // Does the window work `pacer` finds due for the bar at `percent`.
  void ShowCopyProgress(ProgressPacer& pacer, int percent);
  [[nodiscard]] bool WriteReadme();
  [[nodiscard]] bool WriteUninstaller();
  // Moves a written file into place, a file it replaces first moved aside;
  // when the move fails, that file is back.
  [[nodiscard]] bool Commit(Written file);
  // Deletes the files the commits moved aside.
  void DropReplaced();
  // The uninstall entry naming the uninstaller.
  void WriteEntry();
  // Undoes, in reverse, what the first `count` steps did: files moved into
  // place (each replaced file back), temporaries, folders made (while
  // empty; a failed step's too).
  void Undo(size_t count);
  // Removes the temporaries not moved into place.
  void DropTemporaries();
  // Reports a failed or damaged copy and closes the window.
  RunResult CopyFailed();
  // Moves the wizard on once the plan is carried out.
  RunResult Finish();

  const RunContext& context_;
  InstallerWindow& wizard_;
  FileSystem& files_;
  const InstallPlan plan_;
  std::unique_ptr<File> source_;  // the running package, from the copy on
  std::unique_ptr<StagedFile> staged_[kWrittenCount];
  // Where the file each commit replaced was moved aside to; "" for none.
  std::string aside_[kWrittenCount];
  size_t folders_made_ = 0;  // of the plan's new folders
  std::optional<RegistryRoot> entry_root_;  // where this run's entry went
  EntryKeyNames entry_keys_;                // under which key
  uint64_t payload_bytes_ = 0;              // installed
  bool damaged_ = false;                    // the payload did not match its check
  bool restart_needed_ = false;
};

RunResult Installation::Run() {
  ShowProgressPage();
  return Execute();
}

void Installation::ShowProgressPage() {
  WizardWindow& controls = wizard_.Controls();
  wizard_.SelectPage(kProgressPage);
  controls.SetVisible(Control::btnNext, false);
  controls.SetProgress(0, 100);
}

RunResult Installation::Execute() {
  for (size_t done = 0; done < plan_.step_count; ++done) {
    const StepRule rule = RuleOf(plan_.steps[done]);
    if (plan_.preview && !rule.in_preview) continue;
    if (Carry(plan_.steps[done])) continue;
    Undo(done);
    if (rule.failure == StepFailure::kCopyFailed) return CopyFailed();
    return BackToDirectoryPage(context_, wizard_,
                               kFolderFailureTexts[static_cast<size_t>(rule.failure)]);
  }
  return Finish();
}

bool Installation::Carry(InstallStep step) {
  Platform& platform = context_.platform;
  const std::string title = context_.Title();
  const LinkFolders links = InstallationLinkFolders(platform.session, context_.check.block.scope);
  switch (step) {
    case InstallStep::kCreateFolders: return CreateFolders();
    case InstallStep::kCheckFolder: return files_.FolderExists(plan_.given_folder);
    case InstallStep::kShowFolder:
      wizard_.Controls().SetText(Control::edDirectory, plan_.folder);
      break;
    case InstallStep::kFreeTarget: return FreeTarget(plan_.screensaver);
    case InstallStep::kStagePayload: return Stage(kPayload, plan_.screensaver);
    case InstallStep::kCopyPayload: return CopyPayload() == CopyOutcome::kCopied;
    case InstallStep::kPreviewNotice:
      platform.dialogs.ShowMessage(kPreviewNotice, title, MessageButtons::kOk,
                                   MessageIcon::kInformation);
      break;
    case InstallStep::kWriteReadme: return WriteReadme();
    case InstallStep::kKeepReadme:
      context_.log.Line(log_words::kFile, log_words::kKept, {plan_.readme_file});
      break;
    case InstallStep::kWriteUninstaller: return WriteUninstaller();
    case InstallStep::kCommitPayload:
    case InstallStep::kCommitReadme:
    case InstallStep::kCommitUninstaller: return Commit(WrittenBy(step));
    case InstallStep::kInstallVerb: OpenWithInstallVerb(platform.shell, plan_.screensaver); break;
    case InstallStep::kSkipVerb:
      context_.log.Line(log_words::kVerb, log_words::kSkipped, {"install", plan_.screensaver});
      break;
    case InstallStep::kDropReplaced: DropReplaced(); break;
    case InstallStep::kWriteEntry: WriteEntry(); break;
    case InstallStep::kProgramGroup: {
      // Kept out of the listed folder although the package asked for it: the
      // group gets the link that selects the screensaver again.
      const bool select_link =
          context_.check.block.screensaver_folder == ScreensaverFolder::kSystem &&
          !plan_.in_system_folder;
      CreateProgramGroupShortcuts(
          platform, links, context_.language, title, plan_.uninstaller, plan_.screensaver,
          HasReadme(context_.record), select_link);
      break;
    }
    case InstallStep::kDesktopLink:
      CreateDesktopPreviewShortcut(platform, links, context_.language, title, plan_.screensaver);
      break;
    case InstallStep::kReplaceEarlier:
      restart_needed_ =
          ReplaceEarlierInstallation(context_, plan_.earlier,
                                     NewInstallation{plan_.folder, plan_.uninstaller,
                                                     plan_.installed, entry_root_, entry_keys_}) ==
          FileRemoval::kScheduled;
      break;
    case InstallStep::kRemember:
      // The installation is complete without it; only a later reinstallation
      // into this folder would pick a numbered name.
      (void)WriteRememberedFileName(platform.registry, title, plan_.installed);
      break;
    case InstallStep::kStepCount: break;
  }
  return true;
}

bool Installation::FreeTarget(const std::string& path) {
  // A screensaver running from the file is ended first.
  return files_.OpenForUpdate(path) ||
         (EndProcessesRunningFrom(context_, path) != 0 && files_.OpenForUpdate(path));
}

bool Installation::Stage(Written file, const std::string& path) {
  staged_[file] = std::make_unique<StagedFile>(files_, path);
  return staged_[file]->Create();
}

bool Installation::CreateFolders() {
  for (const std::string& folder : plan_.new_folders) {
    if (!files_.MakeFolder(folder)) return false;
    ++folders_made_;
  }
  return true;
}

CopyOutcome Installation::CopyPayload() {
  source_ = files_.OpenForReading(files_.ProgramPath(), ShareMode::kRead);
  if (!source_) return CopyOutcome::kFailed;
  const int64_t position = StubLength(context_.PackageEnd, context_.record);
  if (!source_->Seek(position)) return CopyOutcome::kFailed;
  Application& app = context_.platform.app;
  WizardWindow& controls = wizard_.Controls();
  app.SetWaitCursor(true);
  controls.SetWindowEnabled(false);
  PayloadCheck check(context_.check);
  CopyOutcome copied = CopyPayloadChunks(position, check);
  controls.SetWindowEnabled(true);
  app.SetWaitCursor(false);
  if (copied == CopyOutcome::kCopied && !check.Matches()) copied = CopyOutcome::kDamaged;
  damaged_ = copied == CopyOutcome::kDamaged;
  return copied;
}

CopyOutcome Installation::CopyPayloadChunks(int64_t position, PayloadCheck& check) {
  File& source = *source_;
  // Position and size of the own file are kept here rather than asked of
  // the file every round: nothing else moves it while the loop runs.
  int64_t remaining = PayloadLength(context_.record);
  const int64_t size = source.Size();
  if (remaining < 0 || size < 0) return CopyOutcome::kFailed;
  const PayloadCoding& coding = context_.check.block.payload;
  PayloadDecoder decoder(coding);
  StagedFile* const target = staged_[kPayload].get();
  TargetSink sink(target ? &target->file() : nullptr);
  ProgressPacer pacer(context_.platform.system.TickCount());
  std::vector<char> buffer(kCopyChunk);
  DecodeStatus status = DecodeStatus::kOk;
  while (remaining > 0 && position < size && status == DecodeStatus::kOk) {
    const int64_t want = std::min(remaining, kCopyChunk);
    const int64_t count = source.Read(buffer.data(), want);
    if (count <= 0 || count > want) return CopyOutcome::kFailed;
    check.Add(buffer.data(), count);
    status = decoder.Feed(buffer.data(), static_cast<size_t>(count), sink);
    position += count;
    remaining -= count;
    // A stored payload's bar measures the whole file, as it always has; a
    // compressed one's the bytes installed.
    ShowCopyProgress(pacer, coding.method == PayloadMethod::kStored
                                ? ProgressPercent(position, size)
                                : ProgressPercent(static_cast<int64_t>(decoder.installed()),
                                                  static_cast<int64_t>(coding.installed_size)));
  }
  // A payload that ends before its declared length cannot be installed.
  if (status == DecodeStatus::kOk && remaining != 0) return CopyOutcome::kFailed;
  if (status == DecodeStatus::kOk) status = decoder.Finish(sink);
  payload_bytes_ = decoder.installed();
  switch (status) {
    case DecodeStatus::kOk: return CopyOutcome::kCopied;
    case DecodeStatus::kDamaged: return CopyOutcome::kDamaged;
    case DecodeStatus::kNoMemory:
    case DecodeStatus::kStopped: break;
  }
  return CopyOutcome::kFailed;
}

void Installation::ShowCopyProgress(ProgressPacer& pacer, int percent) {
  const ProgressPacer::Work work = pacer.After(percent, context_.platform.system.TickCount());
  if (work == ProgressPacer::Work::kNone) return;
  if (work == ProgressPacer::Work::kBarAndMessages) {
    WizardWindow& controls = wizard_.Controls();
    controls.SetProgress(percent, 100);
    controls.RepaintProgress();
  }
  context_.platform.app.ProcessMessages();
}

bool Installation::WriteReadme() {
  // The readme block in CR LF lines, as the wizard shows it: the text the
  // uninstaller carries, which tells its readme from a file of that name.
  if (!Stage(kReadme, plan_.readme_file)) return false;
  const std::string& text = plan_.readme;
  return staged_[kReadme]->file().Write(text.data(), static_cast<int64_t>(text.size())) ==
         static_cast<int64_t>(text.size());
}

bool Installation::WriteUninstaller() {
  if (!Stage(kUninstaller, plan_.uninstaller_file)) return false;
  SetupRecord record = context_.record;
  record.UninstallLanguage = context_.recorded_language;
  // Set in every uninstaller: a setup record's byte is never taken along.
  record.SystemFolderMark = plan_.in_system_folder ? kScreensaverInSystemFolder : 0;
  return WriteUninstallerPackage(*source_, context_.PackageEnd, record,
                                 staged_[kUninstaller]->file(),
                                 context_.check.signature_store);
}

bool Installation::Commit(Written file) {
  const std::string& path = staged_[file]->final_path();
  std::string& aside = aside_[file];
  if (files_.FileExists(path)) {
    aside = AsideName(files_, path);
    if (aside.empty() || !files_.MoveReplacing(path, aside)) return false;
  }
  if (staged_[file]->Commit()) return true;
  // The file it replaced back in its place.
  if (!aside.empty()) (void)files_.MoveReplacing(aside, path);
  aside.clear();
  return false;
}

void Installation::DropReplaced() {
  for (const std::string& aside : aside_) {
    // A file still held (a screensaver shown meanwhile) goes at the next restart.
    if (!aside.empty() && !files_.RemoveFile(aside) && files_.FileExists(aside)) {
      (void)files_.DeleteAtRestart(aside);
    }
  }
}

void Installation::Undo(size_t count) {
  while (count > 0) {
    const InstallStep step = plan_.steps[--count];
    if (step < InstallStep::kCommitPayload || step > InstallStep::kCommitUninstaller) continue;
    const Written file = WrittenBy(step);
    const std::string& path = staged_[file]->final_path();
    if (aside_[file].empty()) {
      (void)DeleteIfExists(files_, path);
    } else {
      // Back as it was: the new version out, the earlier one in.
      (void)files_.RemoveFile(path);
      (void)files_.MoveReplacing(aside_[file], path);
    }
  }
  // The temporaries out of the folders first: the plan's folders precede
  // its files.
  DropTemporaries();
  while (folders_made_ > 0) (void)files_.RemoveEmptyFolder(plan_.new_folders[--folders_made_]);
}

void Installation::DropTemporaries() {
  for (std::unique_ptr<StagedFile>& staged : staged_) staged.reset();
}

void Installation::WriteEntry() {
  const std::string location(
      context_.Paths().WithoutTrailingBackslashUnlessRoot(files_.FullPath(plan_.folder)));
  UninstallEntryDetails details{plan_.installed, location,
                                static_cast<uint32_t>((payload_bytes_ + 1023) / 1024),
                                context_.check.block.facts,
                                FieldText(context_.record.WebAddress)};
  entry_keys_ = ChooseEntryKeys(context_, plan_.earlier, plan_.uninstaller);
  entry_root_ = WriteUninstallEntry(context_.platform.registry, context_.check.block.scope,
                                    context_.Title(), entry_keys_, plan_.uninstaller, details);
}

RunResult Installation::CopyFailed() {
  if (damaged_) {
    context_.log.Line(log_words::kPackage, log_words::kDamaged,
                      {files_.ProgramPath(), "payload"});
    ReportFailure(context_, context_.Translate(kTextCorrupted));
  } else {
    ReportFailure(context_, context_.TranslateWithTitle(kTextInstallFailed), wizard_.Caption());
  }
  wizard_.Controls().Close();
  if (context_.flags.SilentMode) context_.platform.app.Terminate();
  return damaged_ ? RunResult::kDamaged : RunResult::kFailed;
}

RunResult Installation::Finish() {
  if (!HasReadme(context_.record)) wizard_.SelectPage(kFinishedPage);
  if (context_.flags.SilentMode) context_.platform.app.Terminate();
  return restart_needed_ ? RunResult::kDoneAtRestart : RunResult::kDone;
}

}  // namespace

RunResult InstallScreensaver(const RunContext& context, InstallerWindow& wizard,
                             const InstallRequest& request) {
  // Held to the end: a second run of this title meanwhile would write a
  // numbered copy beside this one.
  const bool preview = context.flags.PreviewOnlyMode;
  const std::unique_ptr<HeldTitleLock> lock = preview ? nullptr : LockTitle(context);
  if (!preview && !lock) {
    return BackToDirectoryPage(context, wizard, kTextAccessDenied);
  }
  return Installation(context, wizard, request).Run();
}

}  // namespace scrsetup
