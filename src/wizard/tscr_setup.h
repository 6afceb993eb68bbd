// TSCRSetup, the installer's wizard window: it reads the package when it is
// created, then either runs the uninstallation or prepares the wizard (and
// in SilentMode installs at once), and handles the wizard's clicks.
//
// This is the window's logic; the window itself is a WizardWindow from the
// platform, created here and told what to show. The current page is kept
// here: every page change goes through SelectPage, which applies the page
// rules (NotebookPageChanged).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "install/install_sequence.h"
#include "install/run_context.h"
#include "package/check_block.h"
#include "lang/language_table.h"
#include "package/package_reader.h"
#include "package/setup_record.h"
#include "platform/platform.h"
#include "platform/run_flags.h"

namespace scrsetup {

class TSCRSetup : public WizardEvents, public InstallerWindow {
 public:
  // `log` receives the run's start line and the steps' decisions.
  TSCRSetup(Platform& platform, const RunFlags& flags, RunLog& log);
  ~TSCRSetup() override;

  // The creation handler: reads the package and, by its signature, runs the
  // uninstallation or prepares the wizard (and in SilentMode installs).
  void FormCreate();
  // The destruction handler, once the message loop has ended: frees the
  // language table (FreeLanguageTable). The object's own destruction right
  // after would free it as well; nothing else is left to release, every
  // file and key being an RAII object closed by the step that opened it.
  void FormDestroy();

  int exit_code() const { return exit_code_; }
  WizardPage page() const { return page_; }

  // WizardEvents.
  void btnNextClick() override;
  void btnBackClick() override;
  void btnCancelClick() override;
  void btnBrowseClick() override;
  void rbAcceptClick() override;
  void LinkClick() override;
  // Escape clicks the first of Cancel, Back and Next that can be clicked;
  // Enter clicks the focused button or link, or from any other control the
  // default button when it can be clicked (EnterClicks); Space clicks the
  // focused link (SpaceClicks).
  void EscapePressed() override;
  void EnterPressed(Control focused) override;
  void SpacePressed(Control focused) override;

  // InstallerWindow.
  void SelectPage(WizardPage page) override;
  WizardWindow& Controls() override { return *window_; }
  std::string Caption() override { return caption_; }

 private:
  // Makes the window of a silent run, for a package of `kind` (every other
  // run has made its own at creation).
  void MakeWindow(PackageKind kind);
  // The guarded loading steps on the open own file, whose end signature
  // says `kind`: record, a setup package's check block, short-name rule,
  // language table, window texts, record problems. For an uninstaller it
  // then runs the whole uninstallation (RunUninstall) and returns its
  // result; for a setup package it reads the readme and licence and
  // prepares the wizard. False on any failure, which the caller reports as
  // a corrupted file.
  bool LoadPackage(File& own_file, PackageKind kind);
  // Reads a setup package's check block and checks the extra blocks and the
  // record against it; false when the block is damaged or they differ. A
  // package without a block passes unchecked.
  bool CheckPackageTail(File& own_file);
  // Sets every translatable text of the window.
  void LangRenameControls();
  // Fills the memos, picks the first page, sets caption and link label.
  void PrepareWizard();
  // Sets the destination folder (an earlier installation's, unless
  // "-silent FOLDER" gave one; else the default) and, in SilentMode, installs.
  void PrepareDestination();
  // The log's start line, once the package is read.
  void LogStart(PackageKind kind, std::string_view language);
  // Runs the click handler of `button`; nothing for a control that is no
  // button.
  void ClickButton(Control button);
  // Applies the page rules to the current page and puts the focus where
  // the page wants it (FocusOnPage).
  void NotebookPageChanged();
  // Sets the texts of the current page's buttons and radio buttons, each
  // with a mnemonic of its own on the page (PlacePageMnemonics).
  void LabelKeyedControls();
  // Runs the installation step (InstallScreensaver) on the folder in the
  // Directory page's box and the readme text, and sets its result. False when the installation sent the
  // wizard back to the Directory page (a folder error, in any mode): the
  // click that ran it goes no further. True otherwise, whatever the outcome.
  bool btnOKClick();
  // The licence page is in use: licence mode 1 to 3 and a licence block.
  bool LicenseInUse() const;
  std::string T(std::string_view english) const { return language_.Translate(english); }
  void ReportCorruptedPackage();
  // Notes what of the package is damaged, for the log; false.
  bool Damaged(std::string_view what);
  // In SilentMode, sets the exit code of `result` (SilentExitCode), the one
  // place the run's exit code is set.
  void SetResult(RunResult result);
  // Ends the run with `result`.
  void EndRun(RunResult result);
  // What the installation and the uninstallation work with, as read so far.
  RunContext Context() const {
    return RunContext{platform_,   flags_,  language_, record_,
                      PackageEnd_, check_,  log_,      recorded_language_};
  }

  Platform& platform_;
  const RunFlags flags_;
  RunLog& log_;
  std::unique_ptr<WizardWindow> window_;
  LanguageTable language_;
  uint8_t recorded_language_ = 0;  // RecordLanguage of the table loaded
  SetupRecord record_;
  int64_t PackageEnd_ = 0;
  CheckBlockRead check_;
  SetupTexts texts_;
  std::array<std::string, kPageCount> PageTitles_;
  std::array<std::string, kPageCount> PageDescriptions_;
  std::string caption_;
  WizardPage page_ = kLicensePage;
  int exit_code_ = kExitOk;
  // What ReportCorruptedPackage logs as damaged: the end signature, until
  // a later step finds something else.
  std::string_view damage_ = "end-signature";
};

}  // namespace scrsetup
