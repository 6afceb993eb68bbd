/*
 * Tests TSCRSetup against a FakeMachine. Each case builds a package with PackageBuilder (record
 * fields, readme, licence, language table, signature) and hands its bytes and a command line to
 * WizardRun. It then inspects what the machine recorded: dialogs shown, files written, shell
 * requests, window texts, focus and the current page. Loading tests check that every kind of
 * damage ends the run with one corrupted-file report, or in silent mode with no dialog and an exit
 * code. Page, key and text tests follow the wizard through SelectPage, the click handlers, Escape,
 * Enter and Space, while the last tests cover the destination folder and which runs make a window.
 */
#include "wizard/tscr_setup.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fake/wizard_run.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using testing::WizardRun;

// The English report every damaged-package case expects; it is also the key a language table
// translates, as TheCorruptedReportIsTranslatedOnceTheTableIsLoaded shows.
constexpr char kCorrupted[] = "The file is corrupted. Setup can not continue.";

// A package whose licence page is in use: mode 1 lies in the 1-to-3 range LicenseInUse accepts and
// the licence block is not empty. The wizard therefore opens on the License page with Next
// disabled until the agreement is accepted.
PackageBuilder LicensedPackage() {
  PackageBuilder package;
  package.license = "Terms\nof use";
  package.record.LicenseMode = 1;
  return package;
}

// Each damaged byte string runs twice. Interactively it must show exactly one error dialog and
// leave exit_code at kExitOk, because SetResult writes only in SilentMode. Silently it shows
// nothing and ends with kExitPackageUnreadable. In both runs the shell gets no request and no file
// besides the package is written.
TEST(TSCRSetupLoading, AnUnreadablePackageIsReportedOnceAndEndsTheRun) {
  PackageBuilder package;
  // Each variant starts from the builder's final record and spoils one thing, so a refusal can
  // only come from that change.
  SetupRecord damaged_signature = package.FinalRecord();
  // A setup package with this spoiled record signature still loads
  // (ASetupPackageWithADamagedRecordSignatureLoads), so only the uninstaller case below uses this
  // record.
  damaged_signature.RecordSignature[0] = 'X';
  SetupRecord negative_language = package.FinalRecord();
  negative_language.LanguageSize = -1;
  SetupRecord readme_outside = package.FinalRecord();
  // 1 << 30 bytes lies far past the end of the small test package, so loading must refuse the
  // readme rather than read it.
  readme_outside.ReadmeSize = 1 << 30;
  SetupRecord extras_mismatch = package.FinalRecord();
  extras_mismatch.ExtrasSize += 1000;  // would shift the payload's end into the stub
  SetupRecord negative_readme = package.FinalRecord();
  negative_readme.ReadmeSize = -5;
  negative_readme.ExtrasSize = -5;
  // Sizes near the int32 limits: in 32-bit arithmetic the payload length
  // wraps to a positive value, or the payload would start before the file.
  SetupRecord payload_near_min = package.FinalRecord();
  payload_near_min.PayloadSize = INT32_MIN + 100;
  SetupRecord payload_at_max = package.FinalRecord();
  payload_at_max.PayloadSize = INT32_MAX;
  SetupRecord payload_past_start = package.FinalRecord();
  // Adding the stub's length plus one byte moves the payload's start, PackageEnd - PayloadSize,
  // back by that much; the case name records that it then begins before the file.
  payload_past_start.PayloadSize += static_cast<int32_t>(package.stub.size()) + 1;
  SetupRecord readme_2gb = package.FinalRecord();
  // These three sizes, each close to 2^31, add up to far more than int32 can hold. Only a check
  // whose sum does not wrap in 32 bits sees that they exceed the file.
  readme_2gb.ReadmeSize = INT32_MAX - 1000;
  readme_2gb.ExtrasSize = INT32_MAX - 1000;
  readme_2gb.PayloadSize = INT32_MAX;
  // The same contents under the uninstaller signature, so LocatePackage reports kUninstaller.
  // Unlike a setup package, its spoiled record signature must be refused.
  PackageBuilder uninstaller = package;
  uninstaller.signature = UninstallerSignature();

  // name feeds SCOPED_TRACE; bytes is the whole package given to WizardRun.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no signature", std::string(4000, 'x')},
      {"shorter than a signature", "Vornex"},
      {"record outside the file", "tiny Vornex.sig"},
      {"negative language size", package.BytesWithRecord(negative_language)},
      {"readme outside the file", package.BytesWithRecord(readme_outside)},
      {"block sizes that do not add up", package.BytesWithRecord(extras_mismatch)},
      {"negative readme size", package.BytesWithRecord(negative_readme)},
      {"payload size near INT32_MIN", package.BytesWithRecord(payload_near_min)},
      {"payload size INT32_MAX", package.BytesWithRecord(payload_at_max)},
      {"payload starting before the file", package.BytesWithRecord(payload_past_start)},
      {"readme block of 2 GB", package.BytesWithRecord(readme_2gb)},
      {"uninstaller with a damaged record signature",
       uninstaller.BytesWithRecord(damaged_signature)},
  };
  for (const Case& c : cases) {
    for (bool silent : {false, true}) {
      FakeMachine machine;
      WizardRun run(machine, c.bytes, silent ? "setup.exe -silent" : "setup.exe");
      SCOPED_TRACE(std::string(c.name) + (silent ? " (silent)" : ""));
      EXPECT_TRUE(machine.app.terminated);
      // SilentExitCode turns kDamaged into kExitPackageUnreadable; an interactive run keeps the
      // initial kExitOk.
      EXPECT_EQ(run.setup().exit_code(), silent ? kExitPackageUnreadable : kExitOk);
      if (silent) {
        // A silent run reports damage only through its exit code and the log, never a dialog.
        EXPECT_TRUE(machine.dialogs.shown.empty());
      } else {
        ASSERT_EQ(machine.dialogs.shown.size(), 1u);
        EXPECT_EQ(machine.dialogs.shown[0].text, kCorrupted);
        EXPECT_EQ(machine.dialogs.shown[0].caption, "Screensaver Setup");
        EXPECT_EQ(machine.dialogs.shown[0].icon, MessageIcon::kError);
      }
      EXPECT_TRUE(machine.shell.requests.empty());
      EXPECT_EQ(machine.files.AllFiles().size(), 1u);  // only the package itself
    }
  }
}

// A block that lies inside the file but cannot be read is a damaged package
// too, whichever block it is.
TEST(TSCRSetupLoading, AFailedBlockReadIsReportedAsCorrupted) {
  // Readme, licence and language table lie one after another in the extras area, in the order the
  // offsets below assume.
  PackageBuilder package = LicensedPackage();
  package.readme = "Read me";
  package.language = "Setup\r\nNext=Weiter";
  const std::string bytes = package.Bytes();
  // The extras start ExtrasSize bytes before the tail, which runs from the record's start to the
  // end of the file. With 5000 bytes, kTailSize 300 and ExtrasSize 40, the readme would begin at
  // offset 4660.
  const int64_t extras = int64_t(bytes.size()) - kTailSize - package.FinalRecord().ExtrasSize;
  struct Case {
    const char* block;
    int64_t offset;
  } cases[] = {
      {"readme", extras},
      {"licence", extras + int64_t(package.readme.size())},
      {"language", extras + int64_t(package.readme.size() + package.license.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    FakeMachine machine;
    machine.files.AddFile(machine.files.program_path, bytes);
    // The own file's reads fail at the chosen offset, which lies inside the file, so only the read
    // of that block goes wrong.
    machine.files.Entry(machine.files.program_path).fail_reads_at = c.offset;
    // Built directly with default RunFlags, an interactive run; FormCreate does all of the loading
    // and reporting.
    TSCRSetup setup(machine.platform, RunFlags{}, machine.log);
    setup.FormCreate();
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    EXPECT_EQ(machine.dialogs.shown[0].text, kCorrupted);
    EXPECT_TRUE(machine.app.terminated);
  }
}

// An open_count of 0 shows that the scoped unique_ptr in FormCreate released the package in all
// three outcomes. This includes an uninstaller whose question is answered No.
TEST(TSCRSetupLoading, TheOwnFileIsClosedAfterLoading) {
  PackageBuilder uninstaller;
  uninstaller.signature = UninstallerSignature();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"wizard", LicensedPackage().Bytes()},
      {"damaged package", "tiny Vornex.sig"},
      {"uninstaller answered No", uninstaller.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    // Only the uninstaller case asks a question; the other cases leave this answer unused.
    machine.dialogs.answers = {MessageAnswer::kNo};
    WizardRun run(machine, c.bytes);
    EXPECT_EQ(machine.files.Entry(machine.files.program_path).open_count, 0);
  }
}

// A setup package with a spoiled record signature still loads and opens on the Directory page
// without any dialog.
TEST(TSCRSetupLoading, ASetupPackageWithADamagedRecordSignatureLoads) {
  PackageBuilder package;
  package.record.RecordSignature[3] = '?';
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_FALSE(machine.app.terminated);
  EXPECT_TRUE(machine.dialogs.shown.empty());
  EXPECT_EQ(run.setup().page(), kDirectoryPage);
}

TEST(TSCRSetupLoading, TheCorruptedReportIsTranslatedOnceTheTableIsLoaded) {
  PackageBuilder package;
  package.language = "Setup\r\nThe file is corrupted. Setup can not continue.=Kaputt.";
  SetupRecord record = package.FinalRecord();
  // The language block is where it belongs, but the readme would start
  // before the file: loading fails after the table is loaded.
  int32_t record_start = static_cast<int32_t>(package.Bytes().size() - kTailSize);
  // Worked: ExtrasSize is 100 bytes more than the record's offset, so the extras would begin at
  // -100. ReadmeSize takes all of that but the language block, so the language block still ends
  // exactly at the record and reads correctly, while the readme starts at -100.
  record.ExtrasSize = record_start + 100;
  record.ReadmeSize = record.ExtrasSize - static_cast<int32_t>(package.language.size());
  FakeMachine machine;
  WizardRun run(machine, package.BytesWithRecord(record));
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  // The report comes out in the loaded table's words because LoadPackage loads the table before
  // the block-size check fails.
  EXPECT_EQ(machine.dialogs.shown[0].text, "Kaputt.");
}

// The rule applies to the versions of class 5 to 7 (windows_version.h):
// Windows 2000, XP and every report of 6.x. NT 4.0, the 9x family and a
// report of 10.0 (class -1, unknown) install under the long name.
TEST(TSCRSetupLoading, AppliesTheShortNameRuleToWindows2000ToReportsOf6x) {
  // The cases follow the comment above in order: the 9x family, NT 4.0, 2000, a 6.x report and
  // 10.0. Only the middle two expect the shortened name.
  struct Case {
    OsVersion version;
    const char* installed_name;
  } cases[] = {
      {OsVersion{1, 4, 10, ""}, "My Long Saver.scr"},
      {OsVersion{2, 4, 0, ""}, "My Long Saver.scr"},
      {OsVersion{2, 5, 0, ""}, "My_Long_.scr"},
      {OsVersion{2, 6, 2, ""}, "My_Long_.scr"},
      {OsVersion{2, 10, 0, ""}, "My Long Saver.scr"},
  };
  for (const Case& c : cases) {
    PackageBuilder package;
    // The rewritten name "My_Long_.scr" shows the rule turning spaces into underscores and cutting
    // the base to eight characters.
    SetFieldText(package.record.ScreensaverFile, "My Long Saver.scr", true);
    FakeMachine machine;
    machine.system.version = c.version;
    // A silent run with a folder installs at once, so the installed name can be read back from the
    // machine's files.
    WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
    EXPECT_TRUE(machine.files.HasFile(std::string("C:\\Savers\\") + c.installed_name))
        << c.installed_name;
  }
}

TEST(TSCRSetupLoading, ARewrittenNameThatNoLongerFitsIsADamagedPackage) {
  PackageBuilder package;
  // 244 characters of folder, then a 9-character name cut to 12 characters.
  std::string name = std::string(243, 'd') + "\\" + "Saver1234.x";
  ASSERT_TRUE(SetFieldText(package.record.ScreensaverFile, name, true));
  FakeMachine machine;
  // An interactive run: ApplyShortNameRule fails on the rewritten name, and LoadPackage reports
  // that as a damaged package.
  WizardRun run(machine, package.Bytes());
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].text, kCorrupted);
}

// The titles inspect lists as problems (saverpack_cli_test.cc) are the
// ones the installer refuses as a damaged package, by the same judgement.
TEST(TSCRSetupLoading, ANameWindowsRefusesIsADamagedPackage) {
  // "..", a reserved device name, a wildcard and a trailing dot are each refused by
  // FindRecordNameFault; only the plain title loads and shows the Directory page.
  const struct {
    const char* title;
    bool damaged;
  } cases[] = {{"..", true}, {"CON", true}, {"Au*ra", true}, {"Aurora.", true}, {"Aurora", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PackageBuilder package;
    ASSERT_TRUE(SetFieldText(package.record.Title, c.title, true));
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    // A refusal needs exactly one dialog with the corrupted text, so an unrelated dialog does not
    // count as one.
    const bool refused =
        machine.dialogs.shown.size() == 1 && machine.dialogs.shown[0].text == kCorrupted;
    EXPECT_EQ(refused, c.damaged);
    EXPECT_EQ(run.setup().page() == kDirectoryPage, !c.damaged);  // the sound one is shown
  }
}

// No file exists at this program path, so OpenForReading fails. FormCreate quotes the path in its
// report before any language table is loaded, so the text is English.
TEST(TSCRSetupLoading, UnopenableOwnFileIsReportedWithItsPath) {
  FakeMachine machine;
  machine.files.program_path = "C:\\Gone\\setup.exe";
  TSCRSetup setup(machine.platform, RunFlags{}, machine.log);
  setup.FormCreate();
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].text, "Cannot open file \"C:\\Gone\\setup.exe\".");
  EXPECT_TRUE(machine.app.terminated);
}

// The page rules: what every page shows, with and without the licence, and
// where the focus goes when it is shown: the box the page is about, else
// the default button.
TEST(TSCRSetupPages, PageRulesSetTitlesButtonsAndStates) {
  // back_visible follows LicenseInUse only on the Directory and Ready pages, Cancel is disabled
  // from the Progress page on, and focus goes to the page's box or else to Next.
  struct Case {
    WizardPage page;
    bool license;
    const char* title;
    const char* next;
    bool back_visible;
    bool cancel_enabled;
    Control focus;
  } cases[] = {
      {kLicensePage, true, "License Agreement", "&Next >", false, true, Control::edLicense},
      {kDirectoryPage, true, "Select Destination Directory", "&Install", true, true,
       Control::edDirectory},
      {kReadyPage, true, "Ready to Install", "&Install", true, true, Control::btnNext},
      {kDirectoryPage, false, "Select Destination Directory", "&Install", false, true,
       Control::edDirectory},
      {kReadyPage, false, "Ready to Install", "&Install", false, true, Control::btnNext},
      {kProgressPage, true, "Installing", "&Next >", false, false, Control::btnNext},
      {kReadmePage, false, "Information", "&Next >", false, false, Control::edReadme},
      {kFinishedPage, false, "Finish", "&Finish", false, false, Control::btnNext},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(c.license ? " with licence" : ""));
    FakeMachine machine;
    WizardRun run(machine, (c.license ? LicensedPackage() : PackageBuilder()).Bytes());
    // Focus is cleared first so that the expected focus can only come from the SelectPage call
    // below.
    run.window().focused.reset();
    // SelectPage is called directly, without Next or Back, so each page's rules are checked on
    // their own.
    run.setup().SelectPage(c.page);
    EXPECT_EQ(run.window().page, c.page);
    EXPECT_EQ(run.Text(Control::lbTitle), c.title);
    // Next reads Install on the Directory and Ready pages and Finish on the last page;
    // LabelKeyedControls sets it with the page's other keyed controls.
    EXPECT_EQ(run.Text(Control::btnNext), c.next);
    if (c.back_visible) {
      EXPECT_EQ(run.Text(Control::btnBack), "< &Back");
    }
    EXPECT_EQ(run.Text(Control::btnCancel), "&Cancel");
    EXPECT_TRUE(run.Visible(Control::btnNext));
    EXPECT_EQ(run.Visible(Control::btnBack), c.back_visible);
    EXPECT_EQ(run.Enabled(Control::btnCancel), c.cancel_enabled);
    EXPECT_EQ(run.window().focused, c.focus);
  }
}

// Every button and radio button has a mnemonic of its own on its page, in
// English as in a table that gives none or gives one twice.
TEST(TSCRSetupPages, EveryKeyedControlHasAMnemonicOfItsOwn) {
  // In the doubled-mark case both translations ask for I. Install, placed first, keeps it, and
  // Browse moves to the next free letter, giving "I&mportieren...". In the last case the marked
  // title also passes through DropMnemonic.
  struct Case {
    const char* name;
    std::string table;
    WizardPage page;
    std::vector<std::pair<Control, std::string>> texts;
  } cases[] = {
      {"English licence",
       "",
       kLicensePage,
       {{Control::rbAccept, "I &accept the agreement"},
        {Control::rbNotAccept, "I &do not accept the agreement"}}},
      {"English folder: Browse gives way to Back",
       "",
       kDirectoryPage,
       {{Control::btnBack, "< &Back"}, {Control::btnBrowse, "B&rowse..."}}},
      {"a table without marks",
       "Setup\r\nNext=Weiter\r\nCancel=Abbrechen\r\n"
       "I &accept the agreement=Ich stimme zu\r\n",
       kLicensePage,
       {{Control::btnNext, "&Weiter >"},
        {Control::btnCancel, "&Abbrechen"},
        {Control::rbAccept, "&Ich stimme zu"}}},
      {"a table giving one mark twice",
       "Setup\r\nInstall=&Installieren\r\n&Browse=&Importieren\r\n",
       kDirectoryPage,
       {{Control::btnNext, "&Installieren"}, {Control::btnBrowse, "I&mportieren..."}}},
      {"a table's own marks come first",
       "Setup\r\nCancel=Abbrechen\r\nI &accept the agreement=Ich &akzeptiere\r\n",
       kLicensePage,
       {{Control::btnCancel, "A&bbrechen"}, {Control::rbAccept, "Ich &akzeptiere"}}},
      {"the Finished page's title reads without the mark",
       "Setup\r\nFinish=&Fertig\r\n",
       kFinishedPage,
       {{Control::btnNext, "&Fertig"}, {Control::lbTitle, "Fertig"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LicensedPackage, so that the License page and its radio buttons exist to be selected and
    // labelled.
    PackageBuilder package = LicensedPackage();
    package.language = c.table;
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    run.setup().SelectPage(c.page);
    for (const auto& [control, text] : c.texts) {
      EXPECT_EQ(run.Text(control), text) << static_cast<int>(control);
    }
  }
}

// A screen reader names the progress bar by its step.
TEST(TSCRSetupPages, TheProgressBarIsNamedByItsStep) {
  // The translated "Installing" becomes the Progress page's title, and LangRenameControls copies
  // that title onto the progress bar.
  PackageBuilder package;
  package.language = "Setup\r\nInstalling=Installation l\xe4uft\r\n";
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_EQ(run.Text(Control::ProgressBar), "Installation l\xe4uft");
}

TEST(TSCRSetupPages, FirstPageAndFlowsFollowLicenceAndSkipFolderPage) {
  struct Case {
    const char* name;
    uint8_t license_mode;
    bool license_block;
    bool skip_folder;
    // after_next of -1 marks a case that checks only the first page.
    int first_page;
    int after_next;  // from the first page, licence accepted where shown
  } cases[] = {
      {"licence", 1, true, false, kLicensePage, kDirectoryPage},
      {"licence, skip folder", 3, true, true, kLicensePage, kReadyPage},
      {"licence mode without block", 2, false, false, kDirectoryPage, -1},
      {"block in mode 0", 0, true, false, kDirectoryPage, -1},
      {"block in mode 4", 4, true, true, kReadyPage, -1},
      {"no licence, skip folder", 0, false, true, kReadyPage, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageBuilder package;
    // A licence block in mode 0 or 4, or mode 2 without a block, leaves the licence page unused,
    // so those cases start past it.
    if (c.license_block) package.license = "Terms";
    package.record.LicenseMode = c.license_mode;
    package.record.SkipFolderPage = c.skip_folder;
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    EXPECT_EQ(run.setup().page(), c.first_page);
    EXPECT_EQ(run.window().page, c.first_page);  // the window shows no page of its own
    EXPECT_FALSE(run.Visible(Control::btnBack));
    // A licence that is not in use is never shown: its box stays empty.
    EXPECT_EQ(run.Text(Control::edLicense), c.first_page == kLicensePage ? "Terms" : "");
    if (c.after_next < 0) continue;
    // Next starts disabled on the licence page; rbAcceptClick enables it and moves the focus to
    // it.
    EXPECT_FALSE(run.Enabled(Control::btnNext));
    run.window().ClickRadio(Control::rbAccept);
    EXPECT_TRUE(run.Enabled(Control::btnNext));
    EXPECT_EQ(run.window().focused, Control::btnNext);
    // With SkipFolderPage, Next from the licence goes straight to Ready rather than Directory.
    run.setup().btnNextClick();
    EXPECT_EQ(run.setup().page(), c.after_next);
    EXPECT_TRUE(run.Visible(Control::btnBack));
    // btnBackClick always goes from Ready to License, skipping Directory.
    run.setup().btnBackClick();
    EXPECT_EQ(run.setup().page(), kLicensePage);
    // The agreement is still accepted: Next stays enabled.
    EXPECT_TRUE(run.Enabled(Control::btnNext));
    // The licence page's Next gets its own label back after the folder page showed Install.
    EXPECT_EQ(run.Text(Control::btnNext), "&Next >");
  }
}

// rbAcceptClick returns at once when the licence mode is off. For modes 0, 4 and 5 the wizard
// opens on the Directory page, and the radio clicks leave its Install enabled.
TEST(TSCRSetupPages, AcceptingControlsNextOnlyInLicenceModesOneToThree) {
  for (int mode = 0; mode <= 5; ++mode) {
    PackageBuilder package;
    package.license = "Terms";
    package.record.LicenseMode = static_cast<uint8_t>(mode);
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    bool before = run.Enabled(Control::btnNext);
    run.window().ClickRadio(Control::rbAccept);
    bool accepted = run.Enabled(Control::btnNext);
    run.window().ClickRadio(Control::rbNotAccept);
    bool refused = run.Enabled(Control::btnNext);
    if (mode >= 1 && mode <= 3) {
      EXPECT_FALSE(before);
      EXPECT_TRUE(accepted);
      EXPECT_FALSE(refused) << mode;
    } else {
      // The Directory page's Install stays as the page rules left it.
      EXPECT_TRUE(before && accepted && refused) << mode;
    }
  }
}

TEST(TSCRSetupPages, ReadmeLeadsToFinishedAndFinishCloses) {
  PackageBuilder package;
  package.readme = "line one\nline two\rline three";
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_EQ(run.Text(Control::edReadme), "line one\r\nline two\r\nline three");
  run.setup().btnNextClick();  // Install
  // btnNextClick reads page_ only after the installation step has run, so it advances from
  // whatever page that step left current; here that gives the Readme page.
  EXPECT_EQ(run.setup().page(), kReadmePage);
  run.setup().btnNextClick();
  EXPECT_EQ(run.setup().page(), kFinishedPage);
  EXPECT_FALSE(run.window().closed);
  run.setup().btnNextClick();
  // Next on the Finished page closes the window instead of advancing.
  EXPECT_TRUE(run.window().closed);
}

// Escape clicks the first of Cancel, Back and Next that can be clicked.
TEST(TSCRSetupKeys, EscapeClicksTheFirstClickableOfCancelBackAndNext) {
  struct Case {
    const char* name;
    bool license;
    int installs;          // Install clicks before Escape (Directory page first)
    bool cancel_disabled;  // Cancel disabled by hand on the Directory page
    int page_after;
    bool closed;
  } cases[] = {
      {"licence page: Cancel", true, 0, false, kLicensePage, true},
      {"Directory page without Cancel: Back", true, 0, true, kLicensePage, false},
      {"Readme page, Cancel disabled and Back hidden: Next", false, 1, false, kFinishedPage, false},
      {"Finished page: Finish", false, 2, false, kFinishedPage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageBuilder package = c.license ? LicensedPackage() : PackageBuilder();
    package.readme = "Read me";
    FakeMachine machine;
    WizardRun run(machine, package.Bytes());
    if (c.cancel_disabled) {
      run.window().ClickRadio(Control::rbAccept);
      run.setup().btnNextClick();
      ASSERT_EQ(run.setup().page(), kDirectoryPage);
      // With Cancel disabled by hand, Escape falls through to Back, which is visible on the
      // Directory page because the licence is in use.
      run.window().enabled[Control::btnCancel] = false;
    }
    // Without a licence the wizard starts on Directory: one Next installs and lands on Readme, and
    // two reach Finished.
    for (int i = 0; i < c.installs; ++i) run.setup().btnNextClick();
    run.window().PressEscape();
    EXPECT_EQ(run.setup().page(), c.page_after);
    EXPECT_EQ(run.window().closed, c.closed);
  }
}

// Enter clicks the focused button, and from any other control the default
// button (Next, Install, Finish) when it can be clicked.
TEST(TSCRSetupKeys, EnterClicksTheFocusedButtonElseTheDefault) {
  PackageBuilder package = LicensedPackage();
  package.readme = "Read me";
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_EQ(run.window().focused, Control::edLicense);
  run.window().PressEnter();
  EXPECT_EQ(run.setup().page(), kLicensePage);  // Next is disabled until accepted
  run.window().focused = Control::rbAccept;
  run.window().PressEnter();
  // From a radio button EnterClicks gives Next, which is disabled. Enter never clicks the radio
  // button itself, so nothing changes.
  EXPECT_FALSE(run.Enabled(Control::btnNext));  // the radio button was not clicked
  run.window().ClickRadio(Control::rbAccept);
  run.window().focused = Control::rbAccept;
  run.window().PressEnter();  // Next, from the radio button
  ASSERT_EQ(run.setup().page(), kDirectoryPage);
  run.window().focused = Control::btnBack;
  run.window().PressEnter();
  EXPECT_EQ(run.setup().page(), kLicensePage);
  run.window().focused = Control::btnNext;
  run.window().PressEnter();
  ASSERT_EQ(run.setup().page(), kDirectoryPage);
  EXPECT_EQ(run.window().focused, Control::edDirectory);
  run.window().PressEnter();  // Install, from the folder box
  EXPECT_EQ(run.setup().page(), kReadmePage);
  EXPECT_GT(machine.files.AllFiles().size(), 1u);  // installed
  EXPECT_EQ(run.window().focused, Control::edReadme);
  run.window().PressEnter();
  EXPECT_EQ(run.setup().page(), kFinishedPage);
  EXPECT_EQ(run.window().focused, Control::btnNext);
  run.window().PressEnter();
  EXPECT_TRUE(run.window().closed);
}

// Enter or Space on the focused link opens it as a click does; Space
// elsewhere clicks nothing (the controls take it themselves), and Enter on
// the link never clicks the default button.
TEST(TSCRSetupKeys, EnterAndSpaceOpenTheFocusedLink) {
  PackageBuilder package;
  SetFieldText(package.record.WebAddress, "https://example.org/aurora", true);
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  ASSERT_EQ(run.setup().page(), kDirectoryPage);
  // SpaceClicks is false for a box or a button, so Space leaves those controls alone: no shell
  // request, no browse dialog, no page change.
  for (Control other : {Control::edDirectory, Control::btnNext, Control::btnBrowse}) {
    run.window().focused = other;
    run.window().PressSpace();
  }
  EXPECT_TRUE(machine.shell.requests.empty());
  EXPECT_TRUE(machine.shell.browse_calls.empty());
  EXPECT_EQ(run.setup().page(), kDirectoryPage);
  run.window().focused = Control::Link;
  run.window().PressEnter();
  run.window().PressSpace();
  // One request from Enter and one from Space, both with the wizard as owner.
  ASSERT_EQ(machine.shell.requests.size(), 2u);
  for (const auto& request : machine.shell.requests) {
    EXPECT_EQ(request.file, "https://example.org/aurora");
    EXPECT_EQ(request.owner, ShellOwner::kWizard);
  }
  EXPECT_EQ(run.setup().page(), kDirectoryPage);  // Install was not pressed
}

TEST(TSCRSetupPages, APreviewWithAReadmeReachesTheReadmePage) {
  PackageBuilder package;
  package.readme = "Read me";
  FakeMachine machine;
  // -previewonly still runs the installation step but writes no file. Its one dialog is the
  // preview notice, and the wizard then goes on to the Readme page.
  WizardRun run(machine, package.Bytes(), "setup.exe -previewonly");
  run.setup().btnNextClick();  // Install
  EXPECT_EQ(machine.dialogs.shown.size(), 1u);  // the preview notice
  EXPECT_EQ(run.setup().page(), kReadmePage);
  EXPECT_EQ(run.Text(Control::edReadme), "Read me");
  run.setup().btnNextClick();
  EXPECT_EQ(run.setup().page(), kFinishedPage);
  EXPECT_EQ(machine.files.AllFiles().size(), 1u);  // only the package itself
}

TEST(TSCRSetupPages, CancelClosesWithoutAQuestion) {
  FakeMachine machine;
  WizardRun run(machine, LicensedPackage().Bytes());
  // btnCancelClick closes the window directly, with no confirmation.
  run.setup().btnCancelClick();
  EXPECT_TRUE(run.window().closed);
  EXPECT_TRUE(machine.dialogs.shown.empty());
}

TEST(TSCRSetupTexts, CaptionsLinkAndTranslatedTexts) {
  PackageBuilder package;
  // A title of 32 characters must appear in full in the caption, followed by the translated word
  // for Setup.
  SetFieldText(package.record.Title, std::string(32, 'T'), false);
  SetFieldText(package.record.WebAddress, "https://example.org/aurora", true);
  package.language =
      "Setup\r\nSetup=Installation\r\nNext=Weiter\r\nBack=Zur\xfc" "ck\r\nCancel=Abbrechen\r\n"
      "&Browse=&Durchsuchen\r\nInstall=Installieren\r\n"
      "Select Destination Directory=Zielordner w\xe4hlen\r\n";
  package.license = "Terms";
  package.record.LicenseMode = 1;
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_EQ(run.window().caption, std::string(32, 'T') + " Installation");
  EXPECT_EQ(run.Text(Control::btnNext), "&Weiter >");
  EXPECT_EQ(run.Text(Control::btnCancel), "&Abbrechen");
  // Cancel, placed first, took the "a" the untranslated text gives.
  EXPECT_EQ(run.Text(Control::rbAccept), "&I accept the agreement");
  EXPECT_EQ(run.Text(Control::Link), "https://example.org/aurora");
  EXPECT_TRUE(run.Visible(Control::Link));
  run.window().ClickRadio(Control::rbAccept);
  run.setup().btnNextClick();
  EXPECT_EQ(run.Text(Control::lbTitle), "Zielordner w\xe4hlen");
  EXPECT_EQ(run.Text(Control::btnNext), "&Installieren");
  EXPECT_EQ(run.Text(Control::btnBrowse), "&Durchsuchen...");
  EXPECT_EQ(run.Text(Control::btnBack), "< &Zur\xfc" "ck");

  run.setup().LinkClick();
  ASSERT_EQ(machine.shell.requests.size(), 1u);
  EXPECT_EQ(machine.shell.requests[0].verb, "");
  EXPECT_EQ(machine.shell.requests[0].file, "https://example.org/aurora");
  EXPECT_EQ(machine.shell.requests[0].owner, ShellOwner::kWizard);
}

// Without a web address the link is hidden, and the caption is the builder's default title plus
// the English word.
TEST(TSCRSetupTexts, EmptyWebAddressHidesTheLink) {
  FakeMachine machine;
  WizardRun run(machine, PackageBuilder().Bytes());
  EXPECT_FALSE(run.Visible(Control::Link));
  EXPECT_EQ(run.window().caption, "Aurora Setup");
}

TEST(TSCRSetupFolder, DefaultFolderBrowseAndSilentFolderArgument) {
  PackageBuilder package;
  // Padding spaces and a placeholder in the default folder, and a subfolder with backslashes at
  // both ends, resolve to one path on this machine, keeping its trailing backslash.
  SetCountedText(package.record.DefaultFolder, "  <Program Files> ");
  SetCountedText(package.record.DefaultSubfolder, "\\Aurora\\");
  FakeMachine machine;
  WizardRun run(machine, package.Bytes());
  EXPECT_EQ(run.Text(Control::edDirectory), "C:\\Program Files\\Aurora\\");

  // With no browse answer, BrowseForFolder reports no choice and the box keeps its text.
  machine.shell.browse_answer = std::nullopt;
  run.setup().btnBrowseClick();
  EXPECT_EQ(run.Text(Control::edDirectory), "C:\\Program Files\\Aurora\\");
  ASSERT_EQ(machine.shell.browse_calls.size(), 1u);
  EXPECT_EQ(machine.shell.browse_calls[0].first, "C:\\Program Files\\Aurora\\");
  // The dialog title is the translated kTextBrowseDialog, English here.
  EXPECT_EQ(machine.shell.browse_calls[0].second, "Browse");

  // A browsed folder loses its trailing backslash, but a drive root such as "d:\" keeps its own.
  machine.shell.browse_answer = "D:\\Savers\\";
  run.setup().btnBrowseClick();
  EXPECT_EQ(run.Text(Control::edDirectory), "D:\\Savers");
  machine.shell.browse_answer = "d:\\";
  run.setup().btnBrowseClick();
  EXPECT_EQ(run.Text(Control::edDirectory), "d:\\");
}

// A silent installation shows nothing, so it builds no window; every run
// that may show something (a message over its hidden window) builds one.
TEST(TSCRSetupWindow, OnlyASilentInstallationGoesWithoutAWindow) {
  PackageBuilder setup;
  setup.readme = "Read me\r\nplease";
  PackageBuilder uninstaller = setup;
  uninstaller.signature = UninstallerSignature();
  struct Case {
    const char* command_line;
    const PackageBuilder& package;
    bool window;
  } cases[] = {
      {"setup.exe", setup, true},
      {"setup.exe -silent C:\\S", setup, false},
      {"setup.exe -silent", uninstaller, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    FakeMachine machine;
    WizardRun run(machine, c.package.Bytes(), c.command_line);
    // machine.app.window records what CreateWizardWindow made. A silent setup uses
    // UnshownWizardWindow instead, while a -silent uninstaller without QuietMode still creates the
    // real window to ask its question over.
    EXPECT_EQ(machine.app.window != nullptr, c.window);
  }
  // A separate silent run shows that the windowless installation still writes the screensaver and
  // the readme. The readme's text is unchanged because its lines already end in CRLF.
  FakeMachine machine;
  WizardRun run(machine, setup.Bytes(), "setup.exe -silent C:\\S");
  EXPECT_EQ(run.setup().exit_code(), kExitOk);
  EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora.scr"), setup.payload);
  EXPECT_EQ(machine.files.Contents("C:\\S\\Aurora Readme.txt"), setup.readme);
}

}  // namespace
}  // namespace scrsetup
