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

// One installation: the values the steps share.
class Installation {
 public:
  Installation(const RunContext& context, InstallerWindow& wizard)
      : context_(context),
        wizard_(wizard),
        files_(context.platform.files),
        paths_(context.Paths()),
        preview_(context.flags.PreviewOnlyMode) {}

  InstallResult Run();

 private:
  // The Progress page, Next hidden, the bar at 0.
  void ShowProgressPage();
  // Creates and checks the destination folder and ends its text with "\".
  // The message of a folder error, or nullopt.
  [[nodiscard]] std::optional<std::string_view> PrepareFolder();
  // Settles the screensaver's file name, checks that an earlier file of
  // that name can be replaced, and creates the payload's temporary file.
  // The message of a target error, or nullopt.
  [[nodiscard]] std::optional<std::string_view> SettleTargetName();
  // Reports a folder or target error, returns to the Directory page.
  InstallResult ErrorExit(std::string_view message);
  // The copy block: payload, readme, uninstaller, each complete before any
  // is moved into place; then the "install" verb.
  [[nodiscard]] CopyOutcome CopyBlock();
  // Copies the payload with the window disabled and the wait cursor shown,
  // then compares it with the check block.
  [[nodiscard]] CopyOutcome CopyPayload(File& source);
  // The copy loop from `position` (the payload's start), chunk by chunk: each
  // chunk is added to `check`, decoded as the check block's Payload field
  // says and written (not in PreviewOnlyMode), and shown. kFailed on a
  // failed or overlong read, a short write, missing memory, or a payload
  // that ends before its length; kDamaged when it does not decode to the
  // bytes the field describes.
  [[nodiscard]] CopyOutcome CopyPayloadChunks(File& source, int64_t position,
                                              PayloadCheck& check);
  // Does the window work `pacer` finds due for the bar at `percent`.
  void ShowCopyProgress(ProgressPacer& pacer, int percent);
  // Writes the readme, unless another file than the earlier installation's
  // readme has its name: that one stays and no readme is written.
  [[nodiscard]] bool WriteReadme();
  [[nodiscard]] bool WriteUninstaller(File& source);
  // Moves the written files into place, each file it replaces first moved
  // aside; false when one cannot be moved, every file then back as it was.
  [[nodiscard]] bool CommitFiles();
  // Deletes the files CommitFiles moved aside.
  void DropSetAside();
  // After a folder or copy error: removes what this run made.
  void Discard();
  // The uninstall entry and the shortcuts the record asks for.
  void Register();
  // Remembers the installed file and moves on, or reports a failed copy.
  InstallResult Finish(CopyOutcome outcome);
  std::string UninstallerPath() const;

  const RunContext& context_;
  InstallerWindow& wizard_;
  FileSystem& files_;
  const PathRules paths_;
  const bool preview_;
  std::string folder_;          // the destination folder, ending with "\"
  // Where the screensaver goes, ending with "\": folder_, or the system
  // folder (in_system_folder_).
  std::string screensaver_folder_;
  bool in_system_folder_ = false;
  std::string name_;            // the screensaver's file name in it
  std::string installed_path_;  // the full path of the installed screensaver
  std::vector<std::string> created_folders_;  // by this run, parents first
  std::vector<std::string> made_files_;       // moved into place where no file stood
  std::optional<EarlierInstallation> earlier_;
  std::optional<RegistryRoot> entry_root_;  // where this run's entry went
  EntryKeyNames entry_keys_;                // under which key
  // Files replaced by CommitFiles, each with the name it was moved aside to.
  std::vector<std::pair<std::string, std::string>> set_aside_;
  bool restart_needed_ = false;
  std::unique_ptr<StagedFile> payload_;
  std::unique_ptr<StagedFile> readme_;
  std::unique_ptr<StagedFile> uninstaller_;
  uint64_t payload_bytes_ = 0;  // installed
};

InstallResult Installation::Run() {
  // Held to the end: a second run of this title meanwhile would write a
  // numbered copy beside this one.
  const std::unique_ptr<HeldTitleLock> lock = preview_ ? nullptr : LockTitle(context_);
  if (!preview_ && !lock) return ErrorExit(kTextAccessDenied);
  if (!preview_) {
    // Found before anything is written: this run's entry replaces its entry.
    earlier_ = FindEarlierInstallation(context_);
    if (earlier_) LogEarlierInstallation(context_, *earlier_);
  }
  ShowProgressPage();
  std::optional<std::string_view> error = PrepareFolder();
  if (!error) error = SettleTargetName();
  if (error) {
    Discard();
    return ErrorExit(*error);
  }
  const CopyOutcome outcome = CopyBlock();
  if (outcome != CopyOutcome::kCopied) {
    Discard();
  } else if (!preview_) {
    DropSetAside();
    Register();
    const std::string uninstaller = UninstallerPath();
    restart_needed_ =
        ReplaceEarlierInstallation(context_, earlier_,
                                   NewInstallation{folder_, uninstaller, installed_path_,
                                                   entry_root_, entry_keys_}) ==
        FileRemoval::kScheduled;
  }
  return Finish(outcome);
}

void Installation::ShowProgressPage() {
  WizardWindow& controls = wizard_.Controls();
  wizard_.SelectPage(kProgressPage);
  controls.SetVisible(Control::btnNext, false);
  controls.SetProgress(0, 100);
}

std::optional<std::string_view> Installation::PrepareFolder() {
  WizardWindow& controls = wizard_.Controls();
  std::string directory = controls.Text(Control::edDirectory);
  if (!preview_) {
    if (!directory.empty() &&
        !CreateFolderChain(files_, paths_, directory, &created_folders_)) {
      return kTextCannotCreateFolder;
    }
    if (!files_.FolderExists(directory)) return kTextInvalidFolder;
  }
  if (!paths_.EndsWithBackslash(directory)) {
    directory += '\\';
    controls.SetText(Control::edDirectory, directory);
  }
  folder_ = directory;
  return std::nullopt;
}

std::optional<std::string_view> Installation::SettleTargetName() {
  const std::string system_folder = ScreensaverSystemFolder(context_);
  in_system_folder_ = !system_folder.empty();
  screensaver_folder_ = in_system_folder_ ? system_folder : folder_;
  const std::string requested =
      screensaver_folder_ +
      std::string(paths_.FileNamePart(FieldText(context_.record.ScreensaverFile)));
  std::string target_path = requested;
  // Only the earlier installation's own files are replaced, its screensaver
  // where it lies in the screensaver's folder, its uninstaller in this
  // folder; a name any other file holds is numbered instead.
  ReplaceableFiles own;
  if (earlier_) {
    own.screensaver = earlier_->screensaver;
    if (SameFolder(context_, earlier_->folder, folder_)) own.uninstaller = earlier_->uninstaller;
  }
  ChooseTargetFileName(files_, paths_, context_.language, own, target_path, screensaver_folder_,
                       folder_);
  name_ = std::string(paths_.FileNamePart(target_path));
  installed_path_ = files_.FullPath(screensaver_folder_ + name_);
  if (in_system_folder_ && target_path != requested) {
    // A file of that name the earlier installation does not show to be its own.
    context_.log.Line(log_words::kScreensaver, log_words::kNumbered, {requested, name_});
  }
  if (preview_) return std::nullopt;
  // An earlier file is opened for writing without being truncated: one that
  // is read-only or in use could not be replaced after the copy. A
  // screensaver running from it is ended first.
  if (files_.FileExists(target_path) && !files_.OpenForUpdate(target_path) &&
      (EndProcessesRunningFrom(context_, target_path) == 0 || !files_.OpenForUpdate(target_path))) {
    return kTextAccessDenied;
  }
  payload_ = std::make_unique<StagedFile>(files_, target_path);
  if (!payload_->Create()) return kTextAccessDenied;
  return std::nullopt;
}

InstallResult Installation::ErrorExit(std::string_view message) {
  ReportFailure(context_, context_.Translate(message));
  wizard_.SelectPage(kDirectoryPage);
  return InstallResult::kBackToDirectoryPage;
}

CopyOutcome Installation::CopyBlock() {
  std::unique_ptr<File> source =
      files_.OpenForReading(files_.ProgramPath(), ShareMode::kRead);
  if (!source) return CopyOutcome::kFailed;
  const CopyOutcome copied = CopyPayload(*source);
  if (copied != CopyOutcome::kCopied) return copied;

  Platform& platform = context_.platform;
  if (preview_) {
    platform.dialogs.ShowMessage(kPreviewNotice, context_.Title(), MessageButtons::kOk,
                                 MessageIcon::kInformation);
    return CopyOutcome::kCopied;
  }
  if (!WriteReadme() || !WriteUninstaller(*source) || !CommitFiles()) {
    return CopyOutcome::kFailed;
  }
  if (context_.flags.QuietMode) {
    // Nothing opens: the system's screensaver and its settings stay as they were.
    context_.log.Line(log_words::kVerb, log_words::kSkipped,
                      {"install", screensaver_folder_ + name_});
  } else {
    OpenWithInstallVerb(platform.shell, screensaver_folder_ + name_);
  }
  return CopyOutcome::kCopied;
}

CopyOutcome Installation::CopyPayload(File& source) {
  const int64_t position = StubLength(context_.PackageEnd, context_.record);
  if (!source.Seek(position)) return CopyOutcome::kFailed;
  Application& app = context_.platform.app;
  WizardWindow& controls = wizard_.Controls();
  app.SetWaitCursor(true);
  controls.SetWindowEnabled(false);
  PayloadCheck check(context_.check);
  const CopyOutcome copied = CopyPayloadChunks(source, position, check);
  controls.SetWindowEnabled(true);
  app.SetWaitCursor(false);
  if (copied != CopyOutcome::kCopied) return copied;
  return check.Matches() ? CopyOutcome::kCopied : CopyOutcome::kDamaged;
}

CopyOutcome Installation::CopyPayloadChunks(File& source, int64_t position,
                                            PayloadCheck& check) {
  // Position and size of the own file are kept here rather than asked of
  // the file every round: nothing else moves it while the loop runs.
  int64_t remaining = PayloadLength(context_.record);
  const int64_t size = source.Size();
  if (remaining < 0 || size < 0) return CopyOutcome::kFailed;
  const PayloadCoding& coding = context_.check.block.payload;
  PayloadDecoder decoder(coding);
  TargetSink sink(preview_ ? nullptr : &payload_->file());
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
  if (!HasReadme(context_.record)) return true;
  const std::string path = folder_ + ReadmeFileName(context_.language, context_.Title());
  if (files_.FileExists(path) &&
      !(earlier_ && SameFolder(context_, earlier_->folder, folder_) &&
        IsOwnReadme(files_, path, earlier_->readme))) {
    context_.log.Line(log_words::kFile, log_words::kKept, {path});
    return true;
  }
  // The readme block in CR LF lines, as the wizard shows it: the text the
  // uninstaller carries, which tells its readme from a file of that name.
  readme_ = std::make_unique<StagedFile>(files_, path);
  if (!readme_->Create()) return false;
  const std::string text = wizard_.Controls().Text(Control::edReadme);
  return readme_->file().Write(text.data(), static_cast<int64_t>(text.size())) ==
         static_cast<int64_t>(text.size());
}

bool Installation::WriteUninstaller(File& source) {
  uninstaller_ = std::make_unique<StagedFile>(
      files_, folder_ + UninstallerFileName(context_.language, paths_, name_));
  if (!uninstaller_->Create()) return false;
  SetupRecord record = context_.record;
  record.UninstallLanguage = context_.recorded_language;
  // Set in every uninstaller: a setup record's byte is never taken along.
  record.SystemFolderMark = in_system_folder_ ? kScreensaverInSystemFolder : 0;
  return WriteUninstallerPackage(source, context_.PackageEnd, record, uninstaller_->file(),
                                 context_.check.signature_store);
}

bool Installation::CommitFiles() {
  bool complete = true;
  for (StagedFile* staged : {payload_.get(), readme_.get(), uninstaller_.get()}) {
    if (!staged) continue;
    const std::string& path = staged->final_path();
    const bool replacing = files_.FileExists(path);
    if (replacing) {
      std::string aside = AsideName(files_, path);
      if (aside.empty() || !files_.MoveReplacing(path, aside)) {
        complete = false;
        break;
      }
      set_aside_.emplace_back(path, std::move(aside));
    }
    if (!staged->Commit()) {
      complete = false;
      break;
    }
    if (!replacing) made_files_.push_back(path);  // Discard deletes these
  }
  if (complete) return true;
  // Back as it was: each replaced file's new version out, the earlier one in.
  for (auto pair = set_aside_.rbegin(); pair != set_aside_.rend(); ++pair) {
    (void)files_.RemoveFile(pair->first);
    (void)files_.MoveReplacing(pair->second, pair->first);
  }
  set_aside_.clear();
  return false;
}

void Installation::DropSetAside() {
  for (const auto& [path, aside] : set_aside_) {
    // A file still held (a screensaver shown meanwhile) goes at the next restart.
    if (!files_.RemoveFile(aside) && files_.FileExists(aside)) {
      (void)files_.DeleteAtRestart(aside);
    }
  }
  set_aside_.clear();
}

void Installation::Discard() {
  payload_.reset();
  readme_.reset();
  uninstaller_.reset();
  for (const std::string& path : made_files_) (void)DeleteIfExists(files_, path);
  for (auto folder = created_folders_.rbegin(); folder != created_folders_.rend(); ++folder) {
    (void)files_.RemoveEmptyFolder(*folder);
  }
}

std::string Installation::UninstallerPath() const {
  return files_.FullPath(folder_ + UninstallerFileName(context_.language, paths_, name_));
}

void Installation::Register() {
  const SetupRecord& record = context_.record;
  Platform& platform = context_.platform;
  const std::string title = context_.Title();
  const std::string screensaver_path = screensaver_folder_ + name_;
  if (record.AddUninstallEntry) {
    const std::string location(
        paths_.WithoutTrailingBackslashUnlessRoot(files_.FullPath(folder_)));
    UninstallEntryDetails details{files_.FullPath(screensaver_path), location,
                                  static_cast<uint32_t>((payload_bytes_ + 1023) / 1024),
                                  context_.check.block.facts, FieldText(record.WebAddress)};
    entry_keys_ = ChooseEntryKeys(context_, earlier_, UninstallerPath());
    entry_root_ = WriteUninstallEntry(platform.registry, context_.check.block.scope, title,
                                      entry_keys_, UninstallerPath(), details);
  }
  const LinkFolders links = InstallationLinkFolders(platform.session, context_.check.block.scope);
  if (record.CreateProgramGroup) {
    // Kept out of the listed folder although the package asked for it: the
    // group gets the link that selects the screensaver again.
    const bool select_link =
        context_.check.block.screensaver_folder == ScreensaverFolder::kSystem && !in_system_folder_;
    CreateProgramGroupShortcuts(platform, links, context_.language, title, UninstallerPath(),
                                screensaver_path, HasReadme(record), select_link);
  }
  if (record.CreateDesktopShortcut) {
    CreateDesktopPreviewShortcut(platform, links, context_.language, title, screensaver_path);
  }
}

InstallResult Installation::Finish(CopyOutcome outcome) {
  if (outcome == CopyOutcome::kCopied) {
    if (!preview_) {
      // The installation is complete without it; only a later reinstallation
      // into this folder would pick a numbered name.
      (void)WriteRememberedFileName(context_.platform.registry, context_.Title(),
                                    installed_path_);
    }
    if (!HasReadme(context_.record)) wizard_.SelectPage(kFinishedPage);
  } else if (outcome == CopyOutcome::kDamaged) {
    context_.log.Line(log_words::kPackage, log_words::kDamaged,
                      {files_.ProgramPath(), "payload"});
    ReportFailure(context_, context_.Translate(kTextCorrupted));
    wizard_.Controls().Close();
  } else {
    ReportFailure(context_, context_.TranslateWithTitle(kTextInstallFailed), wizard_.Caption());
    wizard_.Controls().Close();
  }
  if (context_.flags.SilentMode) context_.platform.app.Terminate();
  switch (outcome) {
    case CopyOutcome::kCopied:
      return restart_needed_ ? InstallResult::kInstalledRestart : InstallResult::kInstalled;
    case CopyOutcome::kDamaged: return InstallResult::kDamaged;
    case CopyOutcome::kFailed: break;
  }
  return InstallResult::kFailed;
}

}  // namespace

InstallResult InstallScreensaver(const RunContext& context, InstallerWindow& wizard) {
  return Installation(context, wizard).Run();
}

}  // namespace scrsetup
