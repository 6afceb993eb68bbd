#include "wizard/tscr_setup.h"

#include "install/earlier_installation.h"
#include "package/name_rules.h"

#include "install/failure_report.h"
#include "lang/english_texts.h"
#include "lang/language_choice.h"
#include "lang/text.h"
#include "package/record_problems.h"
#include "package/short_name.h"
#include "package/windows_version.h"
#include "wizard/destination_folder.h"
#include "wizard/unshown_wizard_window.h"
#include "wizard/wizard_colours.h"
#include "wizard/wizard_keys.h"
#include "uninstall/run_uninstall.h"

namespace scrsetup {
namespace {

constexpr std::array<std::string_view, kPageCount> kEnglishPageTitles = {
    kTitleLicense, kTitleDirectory, kTitleReady, kTitleProgress, kTitleReadme, kTextFinish,
};

constexpr std::array<std::string_view, kPageCount> kEnglishPageDescriptions = {
    kDescriptionReadFirst, kDescriptionDirectory, kDescriptionReady,
    kDescriptionProgress,  kDescriptionReadFirst, kDescriptionFinished,
};

}  // namespace

TSCRSetup::TSCRSetup(Platform& platform, const RunFlags& flags, RunLog& log)
    : platform_(platform), flags_(flags), log_(log), record_(EmptyRecord()) {
  // A silent run makes its window once it knows which one it needs (MakeWindow).
  if (!flags_.SilentMode) window_ = platform_.app.CreateWizardWindow(*this);
  if (window_) window_->SetColours(ChooseWizardColours(platform_.system.UserColourSettings()));
}

void TSCRSetup::MakeWindow(PackageKind kind) {
  if (window_) return;
  // A silent installation shows neither its window nor a message owned by
  // it: it keeps the controls' texts in memory and builds nothing. An
  // uninstaller started with -silent still asks the user, over the real
  // (hidden) window; a quiet one asks nothing and makes no window either.
  if (kind == PackageKind::kSetup || flags_.QuietMode) {
    window_ = std::make_unique<UnshownWizardWindow>(platform_.app);
  } else {
    window_ = platform_.app.CreateWizardWindow(*this);
    window_->SetColours(ChooseWizardColours(platform_.system.UserColourSettings()));
  }
}

TSCRSetup::~TSCRSetup() = default;

void TSCRSetup::FormCreate() {
  const std::string own_path = platform_.files.ProgramPath();
  bool loaded = false;
  PackageKind kind = PackageKind::kSetup;
  {
    std::unique_ptr<File> own_file = platform_.files.OpenForReading(own_path, ShareMode::kReadWrite);
    if (!own_file) {
      ReportFailure(Context(), "Cannot open file \"" + own_path + "\".");
      EndRun(RunResult::kDamaged);
      return;
    }
    std::optional<PackageLocation> location = LocatePackage(*own_file);
    if (location) {
      PackageEnd_ = location->PackageEnd;
      kind = location->kind;
      MakeWindow(kind);
      loaded = LoadPackage(*own_file, kind);
    }
  }  // the own file is closed here, after a failure too
  if (!loaded) {
    ReportCorruptedPackage();
    return;
  }
  if (kind == PackageKind::kSetup) PrepareDestination();
}

bool TSCRSetup::LoadPackage(File& own_file, PackageKind kind) {
  if (!ReadRecord(own_file, PackageEnd_, record_)) return Damaged("record");
  // Checked before any block is used: a damaged language table would
  // otherwise already speak to the user.
  if (kind == PackageKind::kSetup && !CheckPackageTail(own_file)) return false;  // says what
  // A name Windows cannot hold, or one that climbs out of its folder, is
  // damage, whoever built the package.
  if (FindRecordNameFault(record_, platform_.system)) return Damaged("names");
  if (ShortNameRuleApplies(WindowsVersionClass(platform_.system.QueryVersion()))) {
    // A rewritten name that no longer fits its field is a damaged package,
    // never an overrun.
    if (!ApplyShortNameRule(Context().Paths(), record_)) return Damaged("short-name");
  }
  std::optional<std::string> language_text = ReadLanguageText(own_file, PackageEnd_, record_);
  if (!language_text) return Damaged("language-block");
  // One table for the whole run, chosen before any text is shown; an
  // uninstaller speaks the one its installation recorded.
  const uint8_t recorded =
      kind == PackageKind::kUninstaller ? record_.UninstallLanguage : kLanguageNotRecorded;
  const std::optional<std::string_view> section =
      RecordedLanguageSection(*language_text, recorded, platform_.system.AnsiCodePage(),
                              platform_.system.UserUILanguage());
  recorded_language_ = RecordLanguage(*language_text, section);
  language_.LoadLanguageTable(section ? std::string_view(*language_text) : std::string_view(),
                              section.value_or(""));
  LangRenameControls();
  LogStart(kind, section && !language_text->empty() ? *section : std::string_view("English"));
  // Block sizes that do not add up would make the payload and the blocks be
  // read from the wrong places: a truncated screensaver reported as installed.
  // A setup package's payload is copied from PackageEnd - PayloadSize and its
  // uninstaller from the Stub before it: both must lie inside the file.
  if (!FindRecordProblems(record_, PackageEnd_, kind).None()) return Damaged("block-sizes");

  if (kind == PackageKind::kUninstaller) {
    const RunResult result = RunUninstall(own_file, Context(), *window_);
    SetResult(result);
    return result != RunResult::kDamaged || Damaged("uninstaller");
  }
  std::optional<SetupTexts> texts = ReadSetupTexts(own_file, PackageEnd_, record_);
  if (!texts) return Damaged("text-blocks");
  texts_ = std::move(*texts);
  PrepareWizard();
  return true;
}

bool TSCRSetup::CheckPackageTail(File& own_file) {
  check_ = ReadCheckBlock(own_file, PackageEnd_, record_);
  // A package whose record says a block follows, without one, was cut off:
  // only packages of earlier tools install unchecked.
  if (check_.state == CheckBlockState::kAbsent) {
    return !MarksCheckBlock(record_) || Damaged("check-block-missing");
  }
  if (check_.state == CheckBlockState::kDamaged) return Damaged("check-block");
  const std::optional<uint32_t> stub_crc = check_.block.stub_crc;
  if (MarksCheckBlock(record_) && !stub_crc) return Damaged("stub-check-missing");
  if (stub_crc && StubCrc(own_file, StubLength(PackageEnd_, record_)) != *stub_crc) {
    return Damaged("stub");
  }
  return TailCrc(own_file, PackageEnd_, record_) == check_.block.tail_crc ||
         Damaged("blocks-or-record");
}

void TSCRSetup::LangRenameControls() {
  WizardWindow& w = *window_;
  w.SetText(Control::Label1, T(kTextDirectoryPage));
  w.SetText(Control::Label2, T(kTextLicensePage));
  w.SetText(Control::Label3, T(kTextReadmePage));
  w.SetText(Control::Label4, T(kTextFinishedPage));
  w.SetText(Control::Label5, T(kTextReadyPage));
  for (int page = 0; page < kPageCount; ++page) {
    PageTitles_[page] = T(kEnglishPageTitles[page]);
    PageDescriptions_[page] = T(kEnglishPageDescriptions[page]);
  }
  // The Finished page's title is its button's word, read without its mark.
  DropMnemonic(PageTitles_[kFinishedPage]);
  // A screen reader names the progress bar by the step it shows.
  w.SetText(Control::ProgressBar, PageTitles_[kProgressPage]);
}

void TSCRSetup::PrepareWizard() {
  WizardWindow& w = *window_;
  if (texts_.readme) {
    // Kept as shown: the installation writes the readme as the wizard shows it.
    *texts_.readme = WithCrLfLines(*texts_.readme);
    w.SetText(Control::edReadme, *texts_.readme);
  }
  if (texts_.license) {
    w.SetText(Control::edLicense, WithCrLfLines(*texts_.license));
    SelectPage(kLicensePage);
  } else {
    SelectPage(record_.SkipFolderPage ? kReadyPage : kDirectoryPage);
  }
  caption_ = Context().Title() + " " + T(kTextSetup);
  w.SetCaption(caption_);
  const std::string web_address = FieldText(record_.WebAddress);
  if (web_address.empty()) {
    w.SetVisible(Control::Link, false);
  } else {
    w.SetText(Control::Link, web_address);
  }
}

void TSCRSetup::PrepareDestination() {
  // "-silent FOLDER" is used as given: a folder that cannot be written then
  // fails the installation rather than moving it elsewhere.
  // Without one, an earlier installation of this title is replaced where it is.
  const bool folder_given = flags_.SilentMode && !flags_.SilentFolder.empty();
  std::optional<EarlierInstallation> earlier;
  if (!folder_given) earlier = FindEarlierInstallation(Context());
  window_->SetText(Control::edDirectory,
                   folder_given ? flags_.SilentFolder
                   : earlier    ? std::string(Context().Paths().WithoutTrailingBackslashUnlessRoot(
                                   earlier->folder))
                                : DefaultDestination(platform_, record_, check_.block.scope,
                                                     !flags_.PreviewOnlyMode));
  if (!flags_.SilentMode) return;
  SelectPage(kDirectoryPage);
  btnOKClick();
}

void TSCRSetup::SelectPage(WizardPage page) {
  page_ = page;
  window_->ShowPage(page);
  NotebookPageChanged();
}

bool TSCRSetup::LicenseInUse() const { return LicenseModeEnabled(record_) && record_.LicenseSize != 0; }

void TSCRSetup::NotebookPageChanged() {
  WizardWindow& w = *window_;
  w.SetText(Control::lbTitle, PageTitles_[page_]);
  w.SetText(Control::lbDescription, PageDescriptions_[page_]);
  LabelKeyedControls();
  w.SetVisible(Control::btnNext, true);
  switch (page_) {
    case kLicensePage:
      w.SetVisible(Control::btnBack, false);
      break;
    case kDirectoryPage:
    case kReadyPage:
      w.SetEnabled(Control::btnNext, true);
      w.SetVisible(Control::btnBack, LicenseInUse());
      break;
    case kProgressPage:
    case kReadmePage:
    case kFinishedPage:
      w.SetVisible(Control::btnBack, false);
      w.SetEnabled(Control::btnCancel, false);
      break;
  }
  w.Focus(FocusOnPage(page_));
}

void TSCRSetup::LabelKeyedControls() {
  const std::span<const KeyedControl> keyed = PageKeyedControls(page_);
  std::array<std::string, kMostKeyedControls> texts;
  for (size_t i = 0; i < keyed.size(); ++i) texts[i] = T(keyed[i].english);
  PlacePageMnemonics(std::span(texts).first(keyed.size()), keyed, platform_.system);
  for (size_t i = 0; i < keyed.size(); ++i) {
    PutAround(keyed[i], texts[i]);
    window_->SetText(keyed[i].control, texts[i]);
  }
}

bool TSCRSetup::btnOKClick() {
  // The folder as the user left it in the Directory page's box.
  const std::string folder = window_->Text(Control::edDirectory);
  const RunResult result = InstallScreensaver(
      Context(), *this, InstallRequest{folder, texts_.readme});
  SetResult(result);
  return result != RunResult::kBackToDirectoryPage;
}

void TSCRSetup::btnNextClick() {
  if ((page_ == kDirectoryPage || page_ == kReadyPage) && !btnOKClick()) return;
  const WizardPage page = page_;
  if (page == kLicensePage && record_.SkipFolderPage) {
    SelectPage(kReadyPage);
  } else if (page == kFinishedPage) {
    window_->Close();
  } else {
    SelectPage(static_cast<WizardPage>(page + 1));
  }
}

void TSCRSetup::btnBackClick() {
  if (page_ == kReadyPage) {
    SelectPage(kLicensePage);
  } else if (page_ != kLicensePage) {
    SelectPage(static_cast<WizardPage>(page_ - 1));
  }
}

void TSCRSetup::btnCancelClick() { window_->Close(); }

void TSCRSetup::btnBrowseClick() {
  std::string folder = window_->Text(Control::edDirectory);
  if (BrowseForFolder(platform_.shell, Context().Paths(), folder, T(kTextBrowseDialog))) {
    window_->SetText(Control::edDirectory, folder);
  }
}

void TSCRSetup::rbAcceptClick() {
  if (!LicenseModeEnabled(record_)) return;
  const bool accepted = window_->IsChecked(Control::rbAccept);
  window_->SetEnabled(Control::btnNext, accepted);
  if (accepted) window_->Focus(Control::btnNext);
}

void TSCRSetup::LinkClick() {
  platform_.shell.Execute("", FieldText(record_.WebAddress), "", ShowCommand::kNormal,
                          ShellOwner::kWizard);
}

bool TSCRSetup::Damaged(std::string_view what) {
  damage_ = what;
  return false;
}

void TSCRSetup::ReportCorruptedPackage() {
  log_.Line(log_words::kPackage, log_words::kDamaged, {platform_.files.ProgramPath(), damage_});
  ReportFailure(Context(), T(kTextCorrupted));
  EndRun(RunResult::kDamaged);
}

void TSCRSetup::SetResult(RunResult result) {
  if (flags_.SilentMode) exit_code_ = SilentExitCode(result);
}

void TSCRSetup::EndRun(RunResult result) {
  SetResult(result);
  platform_.app.Terminate();
}

void TSCRSetup::EscapePressed() {
  for (Control button : {Control::btnCancel, Control::btnBack, Control::btnNext}) {
    if (window_->CanClick(button)) {
      ClickButton(button);
      return;
    }
  }
}

void TSCRSetup::EnterPressed(Control focused) {
  const Control button = EnterClicks(focused);
  if (button == focused || window_->CanClick(button)) ClickButton(button);
}

void TSCRSetup::SpacePressed(Control focused) {
  if (SpaceClicks(focused)) ClickButton(focused);
}

void TSCRSetup::ClickButton(Control button) {
  switch (button) {
    case Control::btnNext:
      btnNextClick();
      break;
    case Control::btnBack:
      btnBackClick();
      break;
    case Control::btnCancel:
      btnCancelClick();
      break;
    case Control::btnBrowse:
      btnBrowseClick();
      break;
    case Control::Link:
      LinkClick();
      break;
    default:
      break;
  }
}

void TSCRSetup::LogStart(PackageKind kind, std::string_view language) {
  const char* mode = flags_.QuietMode         ? "quiet"
                     : flags_.SilentMode      ? "silent"
                     : flags_.PreviewOnlyMode ? "preview"
                                              : "wizard";
  log_.Line(log_words::kStart,
            kind == PackageKind::kSetup ? log_words::kInstall : log_words::kUninstall,
            {"package=" + platform_.files.ProgramPath(),
             "version=" + check_.block.facts.display_version, std::string("mode=") + mode,
             "user=" + platform_.session.UserName(),
             "administrator=" + std::string(platform_.session.IsAdministrator() ? "yes" : "no"),
             // An uninstaller carries no check block: its scope is its entry's root.
             "scope=" + std::string(kind == PackageKind::kSetup ? ScopeText(check_.block.scope)
                                                                 : ""),
             "language=" + std::string(language),
             "codepage=" + std::to_string(platform_.system.AnsiCodePage())});
}

void TSCRSetup::FormDestroy() { language_.FreeLanguageTable(); }

}  // namespace scrsetup
