/*
 * Runs the uninstaller on a FakeMachine after a real installation. Install writes an installation,
 * makes the written uninstaller the running program and clears the recorded dialogs, shell
 * requests and application. Uninstall queues one answer for the confirmation and runs
 * TSCRSetup::FormCreate; other tests use RunProgram to read exit codes. Each test then checks the
 * screensaver file, readme, links, registry keys, the hidden copy's start request with its decoded
 * DeferredDeletion, and whether the application ended. Cases cover translation, language tables,
 * machine and user folders, record flags, held files, the title's lock, and how the removal proves
 * which file and entry are its own.
 */
#include "uninstall/run_uninstall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "fake/wizard_run.h"
#include "lang/text.h"
#include "entry/command_line.h"
#include "entry/program.h"
#include "uninstall/deferred_deletion.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::FakeValue;
using testing::PackageBuilder;
using testing::RegisteringPackage;
using testing::WizardRun;

// Ends in a backslash so file names can be appended directly.
constexpr char kFolder[] = "C:\\Savers\\";
constexpr char kUninstaller[] = "C:\\Savers\\uninstall Aurora.exe";
// The per-user Start Menu group for the title; the LocalSystem test compares it with the common
// group.
constexpr char kGroup[] =
    "C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora";
constexpr char kDesktopLink[] = "C:\\Users\\Tester\\Desktop\\Preview Aurora.lnk";
// The uninstall entry key. RemoveOwnUninstallEntries looks under both the machine and the
// current-user roots.
constexpr char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
// The title's settings key under the current user; InstalledFile reads the remembered name
// "FileName_" from it.
constexpr char kSettingsKey[] = "Software\\Lumivane\\Aurora";

// Installs `package` into C:\Savers on `machine`, then makes the written
// uninstaller the running program.
void Install(FakeMachine& machine, const PackageBuilder& package) {
  // A -silent installation into C:\Savers, performed when WizardRun is constructed.
  WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
  ASSERT_TRUE(machine.files.HasFile(kUninstaller));
  machine.files.program_path = kUninstaller;
  // Cleared so each test sees only what the uninstaller shows and asks the shell for.
  machine.dialogs.shown.clear();
  machine.shell.requests.clear();
  // A fresh application, so the termination and window state afterwards come from the uninstall
  // alone.
  machine.app = testing::FakeApplication();
}

// Runs the installed uninstaller with `command_line`, answering `answer`.
std::unique_ptr<TSCRSetup> Uninstall(FakeMachine& machine, MessageAnswer answer,
                                     const RunFlags& flags) {
  // One queued answer, because only the confirmation is expected to ask.
  machine.dialogs.answers = {answer};
  // StartDeferredDeletion takes its copy's number from Random, so the copy is named
  // Vornexuninst4711.exe.
  machine.system.random_numbers = {4711};
  auto setup = std::make_unique<TSCRSetup>(machine.platform, flags, machine.log);
  // FormCreate runs the whole uninstallation; the returned object still carries the exit code.
  setup->FormCreate();
  return setup;
}

class UninstallTest : public ::testing::Test {
 protected:
  // Default flags are neither quiet nor selecting, so the confirmation is asked.
  RunFlags flags_;
};

TEST_F(UninstallTest, YesRemovesEverythingAndStartsTheHiddenCopy) {
  FakeMachine machine;
  Install(machine, RegisteringPackage());
  // A DWORD value beside string values and a subkey; after the purge only StartID is expected to
  // remain.
  machine.registry.SetValue(RegistryRoot::kCurrentUser, kSettingsKey, "StartID", FakeValue{FakeValue::kDword, "", 3});
  machine.registry.SetString(RegistryRoot::kCurrentUser, kSettingsKey, "Speed", "fast");
  machine.registry.SetString(RegistryRoot::kCurrentUser, std::string(kSettingsKey) + "\\PlayList\\One", "x", "y");
  // Short paths come back lowercased, which shows that the -delfile argument is the ShortPath of
  // the running file.
  machine.files.short_path = [](const std::string& path) { return AsciiLower(path); };
  // Read before the run: the identity the copy must find after "-same".
  const std::string identity = machine.files.FileIdentity(kUninstaller);

  auto setup = Uninstall(machine, MessageAnswer::kYes, flags_);

  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].text, "Are you sure you want to remove Aurora and its components?");
  EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora Uninstall");
  EXPECT_EQ(machine.dialogs.shown[0].buttons, MessageButtons::kYesNo);
  EXPECT_EQ(machine.dialogs.shown[0].icon, MessageIcon::kQuestion);

  EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"));
  EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora Readme.txt"));
  EXPECT_TRUE(machine.files.HasFile(kUninstaller));  // left to the hidden copy
  EXPECT_TRUE(machine.files.HasFolder(kFolder));
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
  EXPECT_FALSE(machine.files.HasFolder(kGroup));
  EXPECT_FALSE(machine.files.HasFile(kDesktopLink));
  // PurgeSettings drops Speed and the PlayList subtree but keeps StartID.
  EXPECT_EQ(machine.registry.ValueNames(RegistryRoot::kCurrentUser, kSettingsKey),
            std::vector<std::string>{"StartID"});
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kCurrentUser, std::string(kSettingsKey) + "\\PlayList"));

  const std::string copy = "C:\\Users\\Tester\\AppData\\Local\\Temp\\\\Vornexuninst4711.exe";
  ASSERT_EQ(machine.files.copies.size(), 1u);
  // copies records each CopyFileReplacing call as a (source, destination) pair.
  EXPECT_EQ(machine.files.copies[0], std::make_pair(std::string(kUninstaller), copy));
  EXPECT_TRUE(machine.files.HasFile(copy));
  ASSERT_EQ(machine.shell.requests.size(), 1u);
  const testing::ShellRequest& start = machine.shell.requests[0];
  EXPECT_EQ(start.verb, "open");
  EXPECT_EQ(start.file, copy);
  EXPECT_EQ(start.show, ShowCommand::kHide);
  // "-same": the copy deletes this very file, under the title's lock.
  EXPECT_EQ(start.parameters,
            "-delfile \"c:\\savers\\uninstall aurora.exe\" -same \"" + identity +
                "\" \"Aurora\" \"Screensaver Setup\" \"Aurora has been "
                "successfully removed from your computer.\"");
  // The copy reads back what the uninstaller wrote.
  std::optional<DeferredDeletion> request =
      DecodeDeferredDeletion(CommandLine("copy.exe " + start.parameters).Arguments());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->file, "c:\\savers\\uninstall aurora.exe");
  EXPECT_TRUE(request->show_message);
  EXPECT_EQ(request->caption, "Screensaver Setup");
  EXPECT_EQ(request->text, "Aurora has been successfully removed from your computer.");

  // A successful removal also ends the program without the wizard: the main window is not shown
  // and the window is hidden for exit.
  EXPECT_TRUE(machine.app.terminated);
  EXPECT_FALSE(machine.app.show_main_window);
  EXPECT_TRUE(machine.app.window->hidden_for_exit);
  EXPECT_EQ(setup->exit_code(), kExitOk);
}

TEST_F(UninstallTest, ConfirmationAndClosingTextsAreTranslated) {
  FakeMachine machine;
  PackageBuilder package = RegisteringPackage();
  package.language =
      "Setup\r\nUninstall=Entfernen\r\n"
      "Are you sure you want to remove %s and its components?=%s wirklich entfernen?\r\n"
      "%s has been successfully removed from your computer.=%s ist entfernt.\r\n";
  WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
  // The uninstaller's name starts with the translated word, its first letter lowercased, before
  // the title.
  machine.files.program_path = "C:\\Savers\\entfernen Aurora.exe";
  machine.shell.requests.clear();
  machine.app = testing::FakeApplication();
  Uninstall(machine, MessageAnswer::kYes, flags_);
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.dialogs.shown[0].text, "Aurora wirklich entfernen?");
  // The caption is the title, a blank and the translated Uninstall word.
  EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora Entfernen");
  ASSERT_EQ(machine.shell.requests.size(), 1u);
  CommandLine copy_arguments("copy.exe " + machine.shell.requests[0].parameters);
  // Copy.exe is argument 0, and -delfile, path, -same, identity and title fill 1 to 5. So 6 is the
  // untranslated caption and 7 the translated closing text.
  EXPECT_EQ(copy_arguments.Arg(6), "Screensaver Setup");
  EXPECT_EQ(copy_arguments.Arg(7), "Aurora ist entfernt.");
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora.scr"));
}

// A package with several tables: the run picks the Russian one on a Russian
// system, and the installed names and the uninstaller's texts all speak it,
// so the uninstaller, choosing the same way, finds what was installed.
TEST_F(UninstallTest, TheChosenTableServesTheInstallationAndTheUninstaller) {
  FakeMachine machine;
  // Both are set so that the 0419 table with code page 1251 is picked over the main table.
  machine.system.code_page = 1251;
  machine.system.ui_language = 0x0419;
  PackageBuilder package = RegisteringPackage();
  package.language =
      "Setup\r\nUninstall=Entfernen\r\nReadme=Liesmich\r\n"
      "Setup main 0407 1252\r\n"
      "Setup 0419 1251\r\nUninstall=Udalit\r\nReadme=Prochti\r\nPreview=Prosmotr\r\n";
  WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
  // The readme, the desktop link and the uninstaller are named from the picked table.
  EXPECT_TRUE(machine.files.HasFile("C:\\Savers\\Aurora Prochti.txt"));
  EXPECT_TRUE(machine.files.HasFile("C:\\Users\\Tester\\Desktop\\Prosmotr Aurora.lnk"));
  ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\udalit Aurora.exe"));
  machine.files.program_path = "C:\\Savers\\udalit Aurora.exe";
  machine.shell.requests.clear();
  machine.app = testing::FakeApplication();
  Uninstall(machine, MessageAnswer::kYes, flags_);
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  // The uninstaller picks the same table, so it finds the names the installation made.
  EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora Udalit");
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora.scr"));
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora Prochti.txt"));
  EXPECT_FALSE(machine.files.HasFile("C:\\Users\\Tester\\Desktop\\Prosmotr Aurora.lnk"));
}

// The removal looks for the names the installation made, whoever removes
// it: the uninstaller speaks the table its installation showed.
TEST_F(UninstallTest, RemovesUnderAnotherUsersLanguage) {
  const std::string language =
      "Setup\r\nUninstall=Entfernen\r\nReadme=Liesmich\r\nPreview=Vorschau\r\n"
      "Setup main 0407 1252\r\n"
      "Setup 040C 1252\r\nUninstall=Supprimer\r\nReadme=Lisezmoi\r\nPreview=Apercu\r\n";
  struct Remover {
    const char* name;
    int code_page;
    uint16_t ui_language;
  } const removers[] = {{"a German", 1252, 0x0407},
                        {"an Englishman", 1252, 0x0809},
                        {"a Russian under 1251", 1251, 0x0419}};
  for (const Remover& remover : removers) {
    SCOPED_TRACE(remover.name);
    FakeMachine machine;
    machine.system.ui_language = 0x040C;  // installed by a French user
    PackageBuilder package = RegisteringPackage();
    package.language = language;
    WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
    const std::string group = std::string(kGroup) + "\\";
    ASSERT_TRUE(machine.files.HasFile(group + "Lisezmoi.lnk"));
    ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\supprimer Aurora.exe"));
    machine.files.program_path = "C:\\Savers\\supprimer Aurora.exe";
    machine.app = testing::FakeApplication();
    // Changed only after the installation; every remover still finds the French names.
    machine.system.code_page = remover.code_page;
    machine.system.ui_language = remover.ui_language;
    Uninstall(machine, MessageAnswer::kYes, flags_);
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    // The caption comes from the installation's table, whoever removes.
    EXPECT_EQ(machine.dialogs.shown[0].caption, "Aurora Supprimer");
    for (const char* left : {"C:\\Savers\\Aurora.scr", "C:\\Savers\\Aurora Lisezmoi.txt",
                             "C:\\Users\\Tester\\Desktop\\Apercu Aurora.lnk"}) {
      EXPECT_FALSE(machine.files.HasFile(left)) << left;
    }
    EXPECT_FALSE(machine.files.HasFolder(kGroup));
  }
}

// The uninstaller of a package with one table is the one it always was.
TEST_F(UninstallTest, OneTableKeepsTheUninstallerAsBefore) {
  FakeMachine machine;
  PackageBuilder package = RegisteringPackage();
  package.language = "Setup\r\nUninstall=Entfernen\r\n";
  WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
  const std::string& written = machine.files.Contents("C:\\Savers\\entfernen Aurora.exe");
  // The file must at least hold the tail that starts with the record.
  ASSERT_GE(written.size(), size_t{kTailSize});
  SetupRecord record;
  std::memcpy(&record, written.data() + written.size() - kTailSize, kRecordSize);
  // With a single table, no uninstall language is recorded.
  EXPECT_EQ(record.UninstallLanguage, 0);
}

// A machine-scope installation run as LocalSystem puts its links where
// every user sees them, and its uninstaller, whoever runs it, removes them.
TEST_F(UninstallTest, LocalSystemUsesTheCommonFolders) {
  // The common Start Menu group and the public desktop, used for machine-scope links.
  constexpr char kCommonGroup[] =
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora";
  constexpr char kCommonDesktopLink[] = "C:\\Users\\Public\\Desktop\\Preview Aurora.lnk";
  struct Case {
    const char* name;
    bool user_scope;
    bool removed_by_local_system;
  } const cases[] = {{"removed by LocalSystem", false, true},
                     {"removed by an administrator", false, false},
                     {"a user-scope package", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    // The installation runs as LocalSystem in every case; only the remover changes.
    machine.session.local_system = true;
    PackageBuilder package = RegisteringPackage();
    if (c.user_scope) package.scope = InstallScope::kUser;
    WizardRun run(machine, package.Bytes() + package.CheckBlockBytes(),
                  "setup.exe -quiet C:\\Savers");
    const std::string group = c.user_scope ? kGroup : kCommonGroup;
    const std::string desktop_link = c.user_scope ? kDesktopLink : kCommonDesktopLink;
    EXPECT_TRUE(machine.files.HasFile(group + "\\Preview Aurora.lnk"));
    EXPECT_TRUE(machine.files.HasFile(group + "\\Uninstall Aurora.lnk"));
    EXPECT_TRUE(machine.files.HasFile(desktop_link));
    // Only the user-scope package uses the user's own folders.
    EXPECT_EQ(machine.files.HasFolder(kGroup), c.user_scope);
    EXPECT_EQ(machine.files.HasFile(kDesktopLink), c.user_scope);

    machine.files.program_path = kUninstaller;
    machine.app = testing::FakeApplication();
    // The links are found where the installation put them, whichever account removes them.
    machine.session.local_system = c.removed_by_local_system;
    Uninstall(machine, MessageAnswer::kYes, flags_);
    EXPECT_FALSE(machine.files.HasFolder(group));
    EXPECT_FALSE(machine.files.HasFile(desktop_link));
  }
}

// The rule runs again in an uninstaller: one whose record still carries the
// long name finds the file its installation wrote under the short one.
TEST_F(UninstallTest, AppliesTheShortNameRuleToItsRecord) {
  FakeMachine machine;
  PackageBuilder package = RegisteringPackage(0, false);
  // The long name that the short-name rule turns into My_Long_.scr at installation.
  SetFieldText(package.record.ScreensaverFile, "My Long Saver.scr", true);
  WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
  const std::string uninstaller = "C:\\Savers\\uninstall My_Long_.exe";
  ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\My_Long_.scr"));
  std::string& bytes = machine.files.Entry(uninstaller).data;
  SetupRecord record;
  std::memcpy(&record, &bytes[bytes.size() - kTailSize], sizeof(record));
  // The written uninstaller's record gets the long name back, so the rule must run again when the
  // uninstaller reads it.
  SetFieldText(record.ScreensaverFile, "My Long Saver.scr", true);
  std::memcpy(&bytes[bytes.size() - kTailSize], &record, sizeof(record));
  machine.registry.DeleteTree(RegistryRoot::kCurrentUser, kSettingsKey);  // only the record tells
  machine.files.program_path = uninstaller;
  machine.app = testing::FakeApplication();
  Uninstall(machine, MessageAnswer::kYes, flags_);
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\My_Long_.scr"));
}

TEST_F(UninstallTest, NoRemovesNothingAndStartsNothing) {
  FakeMachine machine;
  Install(machine, RegisteringPackage());
  std::vector<std::string> files = machine.files.AllFiles();
  // No: files, entry and shell stay untouched. The result is still kDone, so the program ends with
  // its window hidden.
  Uninstall(machine, MessageAnswer::kNo, flags_);
  EXPECT_EQ(machine.files.AllFiles(), files);
  EXPECT_TRUE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
  EXPECT_TRUE(machine.shell.requests.empty());
  EXPECT_TRUE(machine.files.copies.empty());
  EXPECT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_TRUE(machine.app.terminated);
  EXPECT_TRUE(machine.app.window->hidden_for_exit);
}

// While another run installs or removes the title, a removal waits for it,
// then gives up with the access-denied report and removes nothing; a quiet
// one ends with exit code 2.
TEST_F(UninstallTest, ARemovalWhileAnotherRunOfTheTitleRemovesNothing) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    EXPECT_TRUE(machine.locks.held.empty()) << "the installation let its lock go";
    const std::vector<std::string> files = machine.files.AllFiles();
    // Another run holds the title's lock, so LockTitle fails after the question and the result is
    // kFailed.
    machine.locks.held.insert("Global\\ScrSetup.title.aurora");
    const RunFlags flags = ReadRunFlags(CommandLine(quiet ? "u.exe -quiet" : "u.exe"));
    auto setup = Uninstall(machine, MessageAnswer::kYes, flags);
    EXPECT_EQ(machine.files.AllFiles(), files);
    EXPECT_TRUE(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey));
    EXPECT_TRUE(machine.shell.requests.empty());
    EXPECT_EQ(machine.locks.requests.back(),
              std::make_pair(std::string("Global\\ScrSetup.title.aurora"), uint32_t{5000}));
    const std::string denied =
        "Unable to copy the files. Access is denied. Please select a different directory.";
    // When quiet, ReportFailure shows nothing and the failure reaches the exit code. Otherwise the
    // question and the access-denied report appear, and the exit code stays kExitOk.
    if (quiet) {
      EXPECT_TRUE(machine.dialogs.shown.empty());
      EXPECT_EQ(setup->exit_code(), kExitInstallFailed);
    } else {
      ASSERT_EQ(machine.dialogs.shown.size(), 2u);
      EXPECT_EQ(machine.dialogs.shown[1].text, denied);
      EXPECT_EQ(setup->exit_code(), kExitOk);
    }
    EXPECT_TRUE(machine.app.terminated);
  }
}

TEST_F(UninstallTest, PreviewAsksButRemovesNothing) {
  FakeMachine machine;
  Install(machine, RegisteringPackage());
  std::vector<std::string> files = machine.files.AllFiles();
  RunFlags preview;
  // PreviewOnlyMode makes RemoveInstallation return right after InstalledFile, before any file,
  // setting or entry is touched; the question is still asked.
  preview.PreviewOnlyMode = true;
  Uninstall(machine, MessageAnswer::kYes, preview);
  EXPECT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_EQ(machine.files.AllFiles(), files);
  EXPECT_TRUE(machine.shell.requests.empty());
  EXPECT_TRUE(machine.registry.HasKey(RegistryRoot::kCurrentUser, kSettingsKey));
  EXPECT_TRUE(machine.app.terminated);
}

TEST_F(UninstallTest, SilentStillAsksAndNeverInstalls) {
  FakeMachine machine;
  Install(machine, RegisteringPackage());
  RunFlags silent;
  // SilentMode is not QuietMode: the uninstaller still asks, and the silent folder is never
  // created.
  silent.SilentMode = true;
  silent.SilentFolder = "C:\\Elsewhere";
  Uninstall(machine, MessageAnswer::kYes, silent);
  EXPECT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"));
  EXPECT_FALSE(machine.files.HasFolder("C:\\Elsewhere"));
}

TEST_F(UninstallTest, FlagsDecideWhatIsRemoved) {
  // Bit 0 sets AddUninstallEntry, bit 1 CreateProgramGroup and bit 2 CreateDesktopShortcut. For
  // flags 5, the entry and the desktop link are removed and the group stays.
  for (int flags = 0; flags < 8; ++flags) {
    SCOPED_TRACE(flags);
    FakeMachine machine;
    Install(machine, RegisteringPackage(7, false));
    // Flip the flags in the installed uninstaller's record.
    std::string& bytes = machine.files.Entry(kUninstaller).data;
    size_t record = bytes.size() - kTailSize;
    // Each record flag is one byte at its offset within the tail.
    bytes[record + offsetof(SetupRecord, AddUninstallEntry)] = flags & 1;
    bytes[record + offsetof(SetupRecord, CreateProgramGroup)] = (flags >> 1) & 1;
    bytes[record + offsetof(SetupRecord, CreateDesktopShortcut)] = (flags >> 2) & 1;
    Uninstall(machine, MessageAnswer::kYes, flags_);
    // The screensaver file goes whatever the flags say.
    EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"));
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey), (flags & 1) == 0);
    EXPECT_EQ(machine.files.HasFolder(kGroup), (flags & 2) == 0);
    EXPECT_EQ(machine.files.HasFile(kDesktopLink), (flags & 4) == 0);
  }
}

// Under Shift-JIS "\x95\x5C" is one character whose second byte is the "\"
// byte: a Title and folder ending in it are installed and removed whole.
TEST_F(UninstallTest, TitleEndingInTheBackslashByteUnderShiftJis) {
  const std::string title = "\x95\x5C";
  // The installation folder, C:\Savers plus the title, followed by a separator.
  const std::string folder = "C:\\Savers\\" + title + "\\";
  // Subtracting 7 drops "Aurora" (6 bytes) and the terminating NUL, leaving the group path ending
  // in a backslash, to which the title is appended.
  const std::string group = std::string(kGroup, sizeof(kGroup) - 7) + title;  // without "Aurora"
  FakeMachine machine;
  machine.system.code_page = 932;
  PackageBuilder package = RegisteringPackage();
  ASSERT_TRUE(SetFieldText(package.record.Title, title, true));
  SetCountedText(package.record.DefaultFolder, "C:\\Savers");
  SetCountedText(package.record.DefaultSubfolder, title);
  machine.files.AddFile(machine.files.program_path, package.Bytes());
  EXPECT_EQ(RunProgram(machine.platform, "setup.exe -silent"), kExitOk);

  EXPECT_TRUE(machine.files.HasFile(folder + "Aurora.scr"));
  EXPECT_TRUE(machine.files.HasFile(folder + title + " Readme.txt"));
  EXPECT_TRUE(machine.files.HasFile(folder + "uninstall Aurora.exe"));
  EXPECT_TRUE(machine.files.HasFile(group + "\\Preview " + title + ".lnk"));
  // The uninstall entry is keyed by the title.
  const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title;
  std::optional<testing::FakeValue> location =
      machine.registry.Value(RegistryRoot::kLocalMachine, entry, "InstallLocation");
  ASSERT_TRUE(location);
  // InstallLocation has no trailing separator after the title.
  EXPECT_EQ(location->data, "C:\\Savers\\" + title);
  std::optional<testing::FakeValue> remembered = machine.registry.Value(
      RegistryRoot::kCurrentUser, "Software\\Lumivane\\" + title, "FileName_");
  ASSERT_TRUE(remembered);
  // The remembered name is the full path of the installed file.
  EXPECT_EQ(remembered->data, folder + "Aurora.scr");

  machine.files.program_path = folder + "uninstall Aurora.exe";
  Uninstall(machine, MessageAnswer::kYes, flags_);
  EXPECT_FALSE(machine.files.HasFile(folder + "Aurora.scr"));
  EXPECT_FALSE(machine.files.HasFile(folder + title + " Readme.txt"));
  EXPECT_FALSE(machine.files.HasFolder(group));
  // The entry keyed by this title is removed too.
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kLocalMachine, entry));
}

TEST_F(UninstallTest, RemembersOnlyFilesItsOwnInstallationMade) {
  struct Case {
    const char* name;
    // What FileName_ holds before the removal; nullopt leaves the key deleted.
    std::optional<std::string> remembered;
    // The file the removal is expected to delete.
    const char* deleted;
  } cases[] = {
      {"its own file", "C:\\Savers\\Aurora.scr", "C:\\Savers\\Aurora.scr"},
      {"other letter case", "c:\\SAVERS\\aurora.SCR", "c:\\SAVERS\\aurora.SCR"},
      // The numbered file has an uninstaller of its own, "uninstall Aurora1.exe".
      {"numbered name of a later installation", "C:\\Savers\\Aurora1.scr", "C:\\Savers\\Aurora.scr"},
      {"foreign folder", "C:\\Windows\\System32\\kernel32.dll", "C:\\Savers\\Aurora.scr"},
      {"nothing remembered", std::nullopt, "C:\\Savers\\Aurora.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    // Both decoys exist on disk, so a wrong choice would delete one of them.
    machine.files.AddFile("C:\\Savers\\Aurora1.scr", "s");
    machine.files.AddFile("C:\\Windows\\System32\\kernel32.dll", "k");
    // Removed so each case starts from its own remembered value, or none.
    machine.registry.DeleteTree(RegistryRoot::kCurrentUser, kSettingsKey);
    // When nothing is remembered, or the remembered file is not this installation's, the record's
    // file name in the uninstaller's folder is used, so C:\Savers\Aurora.scr goes.
    if (c.remembered) {
      machine.registry.SetString(RegistryRoot::kCurrentUser, kSettingsKey, "FileName_", *c.remembered);
    }
    Uninstall(machine, MessageAnswer::kYes, flags_);
    EXPECT_FALSE(machine.files.HasFile(c.deleted));
    // Exactly one of the two files is gone: the two bools add up to 1.
    EXPECT_EQ(machine.files.HasFile("C:\\Savers\\Aurora.scr") +
                  machine.files.HasFile("C:\\Savers\\Aurora1.scr"),
              1);  // the other one stays
    // A foreign path named in the settings is never deleted.
    EXPECT_TRUE(machine.files.HasFile("C:\\Windows\\System32\\kernel32.dll"));
    // A missing key is created, empty, by the purge.
    EXPECT_TRUE(machine.registry.HasKey(RegistryRoot::kCurrentUser, kSettingsKey));
  }
}

// Two installations in one folder with one record file name: the later one
// numbers its file and names its uninstaller after it. Each uninstaller
// deletes only the file its own installation wrote, also when the settings
// remember something else or nothing.
TEST_F(UninstallTest, TwoInstallationsInOneFolderDeleteOnlyTheirOwnFiles) {
  struct Case {
    const char* name;
    const char* second_title;   // the title of the second installation
    const char* uninstaller;    // the one that runs
    const char* settings;       // its settings key, after the installations
    std::optional<std::string> remembered;  // what is left in it (nullopt: as installed)
    bool first_stays, second_stays;
  } cases[] = {
      {"first of two screensavers", "Borealis", "C:\\Savers\\uninstall Aurora.exe", "Aurora",
       std::nullopt, false, true},
      {"second of two screensavers", "Borealis", "C:\\Savers\\uninstall Aurora1.exe", "Borealis",
       std::nullopt, true, false},
      {"second, nothing remembered", "Borealis", "C:\\Savers\\uninstall Aurora1.exe", "Borealis", "",
       true, true},
      {"second, remembering the first's file", "Borealis", "C:\\Savers\\uninstall Aurora1.exe",
       "Borealis", "C:\\Savers\\Aurora.scr", true, true},
      // One screensaver installed twice, its remembered name lost in between:
      // the key now remembers the second installation's numbered file.
      {"first installation of one screensaver", "Aurora", "C:\\Savers\\uninstall Aurora.exe",
       "Aurora", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    for (const std::string title : {"Aurora", c.second_title}) {
      PackageBuilder package = RegisteringPackage(0, false);
      SetFieldText(package.record.Title, title, true);
      // The settings key is removed before each installation titled Aurora; in the last case this
      // drops the first installation's remembered name before the second.
      if (title == "Aurora") {  // lost before the same screensaver is installed again
        machine.registry.DeleteTree(RegistryRoot::kCurrentUser, kSettingsKey);
      }
      // Reset before each installation, since the runs share one machine.
      machine.files.program_path = "C:\\Downloads\\setup.exe";
      WizardRun run(machine, package.Bytes(), "setup.exe -silent C:\\Savers");
    }
    // In every case the second installation numbers its file and names its uninstaller after it.
    ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\Aurora1.scr"));
    ASSERT_TRUE(machine.files.HasFile("C:\\Savers\\uninstall Aurora1.exe"));
    const std::string settings = std::string("Software\\Lumivane\\") + c.settings;
    // nullopt keeps the settings as installed. An empty string deletes the key, and any other text
    // replaces it with that single value.
    if (c.remembered) {
      machine.registry.DeleteTree(RegistryRoot::kCurrentUser, settings);
      if (!c.remembered->empty()) {
        machine.registry.SetString(RegistryRoot::kCurrentUser, settings, "FileName_", *c.remembered);
      }
    }
    machine.files.program_path = c.uninstaller;
    machine.app = testing::FakeApplication();
    Uninstall(machine, MessageAnswer::kYes, flags_);
    // Only the question appears: a remembered name that proves nothing leads to no corrupted-file
    // report.
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);  // the question, no report
    EXPECT_EQ(machine.files.HasFile("C:\\Savers\\Aurora.scr"), c.first_stays);
    EXPECT_EQ(machine.files.HasFile("C:\\Savers\\Aurora1.scr"), c.second_stays);
  }
}

TEST_F(UninstallTest, RecognisesItsFolderThroughAShortPath) {
  FakeMachine machine;
  // Short names for the folder and the uninstaller, so the program can run under its short path.
  machine.files.AddShortName("C:\\PROGRA~1", "C:\\Program Files");
  machine.files.AddShortName("C:\\Program Files\\Aurora\\UNINST~1.EXE",
                             "C:\\Program Files\\Aurora\\uninstall Aurora.exe");
  WizardRun run(machine, RegisteringPackage(0, false).Bytes(), "setup.exe -silent \"C:\\Program Files\\Aurora\"");
  ASSERT_TRUE(machine.files.HasFile("C:\\Program Files\\Aurora\\Aurora.scr"));
  // OwnPath expands this through FullPath and LongPath, so the installed file is found in the long
  // folder.
  machine.files.program_path = "C:\\PROGRA~1\\Aurora\\UNINST~1.EXE";
  machine.app = testing::FakeApplication();
  Uninstall(machine, MessageAnswer::kYes, flags_);
  ASSERT_EQ(machine.dialogs.shown.size(), 1u);
  EXPECT_FALSE(machine.files.HasFile("C:\\Program Files\\Aurora\\Aurora.scr"));
}

// An uninstaller has no payload: whatever its PayloadSize holds, it uninstalls.
TEST_F(UninstallTest, PayloadSizeIsNeverRead) {
  // Zero, negative, arbitrary, and both extremes of int32_t.
  for (int32_t payload_size : {0, -1, 12345, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(payload_size);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    std::string& bytes = machine.files.Entry(kUninstaller).data;
    // Written over the PayloadSize field of the record in the tail.
    std::memcpy(&bytes[bytes.size() - kTailSize + offsetof(SetupRecord, PayloadSize)], &payload_size,
                sizeof(payload_size));
    Uninstall(machine, MessageAnswer::kYes, flags_);
    ASSERT_EQ(machine.dialogs.shown.size(), 1u);
    EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"));
    EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora Readme.txt"));
    // Exactly one shell request: the hidden copy is still started.
    EXPECT_EQ(machine.shell.requests.size(), 1u);
  }
}

// "-quiet" asks nothing, shows nothing (the hidden copy gets no closing
// message) and removes everything; a damaged uninstaller ends with 1.
TEST_F(UninstallTest, QuietAsksNothingAndShowsNothing) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    if (damaged) {
      std::string& bytes = machine.files.Entry(kUninstaller).data;
      // A damaged record signature fails IsSoundUninstaller. RunUninstall returns kDamaged before
      // any question, and the exit code is kExitPackageUnreadable.
      bytes[bytes.size() - kTailSize + offsetof(SetupRecord, RecordSignature)] = 'x';
    }
    machine.files.AddFile(machine.files.program_path = kUninstaller,
                          machine.files.Contents(kUninstaller));
    // The flag arrives quoted, with a leading blank and in capitals, and still counts as -quiet.
    EXPECT_EQ(RunProgram(machine.platform, "\"uninstall Aurora.exe\" \" -QUIET\""),
              damaged ? kExitPackageUnreadable : kExitOk);
    EXPECT_TRUE(machine.dialogs.shown.empty());
    // The wizard is never shown, damaged or not.
    EXPECT_FALSE(machine.app.shown);
    EXPECT_EQ(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"), damaged);
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey), damaged);
    EXPECT_EQ(machine.files.HasFile(kDesktopLink), damaged);
    ASSERT_EQ(machine.shell.requests.size(), damaged ? 0u : 1u);
    if (!damaged) {
      std::optional<DeferredDeletion> request = DecodeDeferredDeletion(
          CommandLine("copy.exe " + machine.shell.requests[0].parameters).Arguments());
      ASSERT_TRUE(request);
      // A quiet removal starts the copy without its closing message.
      EXPECT_FALSE(request->show_message);
    }
  }
}

// The entry goes from whichever root holds it, and only where it names this
// uninstaller: an entry of the same title naming another one stays.
TEST_F(UninstallTest, RemovesOnlyTheEntryThatNamesThisUninstaller) {
  const RegistryRoot hklm = RegistryRoot::kLocalMachine, hkcu = RegistryRoot::kCurrentUser;
  // The UninstallString as the installation writes it: the path in quotes.
  const std::string own = std::string("\"") + kUninstaller + "\"";
  struct Case {
    const char* name;
    std::string local_machine, current_user;  // UninstallString, "" for no entry
    bool local_machine_stays, current_user_stays;
  } cases[] = {
      {"under HKEY_LOCAL_MACHINE", own, "", false, false},
      {"under HKEY_CURRENT_USER", "", own, false, false},
      {"in both", own, own, false, false},
      {"another uninstaller under each", "\"D:\\Other\\uninstall Aurora.exe\"",
       "D:\\Other\\uninstall Aurora.exe -x", true, true},
      {"own under one, another under the other", "\"D:\\Other\\uninstall Aurora.exe\"", own, true,
       false},
      {"own, without quotes and in other letters", "c:\\SAVERS\\Uninstall Aurora.EXE", "", false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    // The installed entry is deleted first, so each case sets only its own strings.
    machine.registry.DeleteTree(hklm, kEntryKey);
    if (!c.local_machine.empty()) machine.registry.SetString(hklm, kEntryKey, "UninstallString", c.local_machine);
    if (!c.current_user.empty()) machine.registry.SetString(hkcu, kEntryKey, "UninstallString", c.current_user);
    // An entry goes only when the uninstaller it names compares equal to the running one; the last
    // case shows that quotes and letter case do not matter.
    Uninstall(machine, MessageAnswer::kYes, flags_);
    EXPECT_EQ(machine.registry.HasKey(hklm, kEntryKey), c.local_machine_stays);
    EXPECT_EQ(machine.registry.HasKey(hkcu, kEntryKey), c.current_user_stays);
  }
}

TEST_F(UninstallTest, FailuresAreReportedAsACorruptedFile) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;
    size_t questions;  // confirmations shown before the report
  } cases[] = {
      {"damaged record signature",
       [](FakeMachine& m) {
         std::string& bytes = m.files.Entry(kUninstaller).data;
         // Caught by IsSoundUninstaller, before the question.
         bytes[bytes.size() - kTailSize + offsetof(SetupRecord, RecordSignature)] = 'x';
       },
       0},
      // The sizes still add up and the (empty) language block still reads.
      {"record places the blocks before the file's start",
       [](FakeMachine& m) {
         std::string& bytes = m.files.Entry(kUninstaller).data;
         SetupRecord record;
         std::memcpy(&record, bytes.data() + bytes.size() - kTailSize, sizeof(record));
         // Both sizes grow by the file's length, placing their blocks before the file's start; the
         // report still comes before any question.
         record.ReadmeSize += static_cast<int32_t>(bytes.size());
         record.ExtrasSize += static_cast<int32_t>(bytes.size());
         std::memcpy(bytes.data() + bytes.size() - kTailSize, &record, sizeof(record));
       },
       0},
      {"remembered name is not text",
       [](FakeMachine& m) {
         // A DWORD where text is read: InstalledFile returns nullopt and RemoveInstallation
         // returns kDamaged, after the question.
         m.registry.SetValue(RegistryRoot::kCurrentUser, kSettingsKey, "FileName_",
                             FakeValue{FakeValue::kDword, "", 1});
       },
       1},
      {"Programs folder not found",
       [](FakeMachine& m) { m.shell.special_folders[SpecialFolder::kPrograms] = std::nullopt; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    c.arrange(machine);
    Uninstall(machine, MessageAnswer::kYes, flags_);
    ASSERT_EQ(machine.dialogs.shown.size(), c.questions + 1);
    // The report appears under the application's caption, not the title.
    EXPECT_EQ(machine.dialogs.shown.back().text, "The file is corrupted. Setup can not continue.");
    EXPECT_EQ(machine.dialogs.shown.back().caption, "Screensaver Setup");
    EXPECT_TRUE(machine.app.terminated);
  }
}

// What holds the installed screensaver decides the removal's end: its own
// screensaver is ended and everything goes; a file held by another program
// goes at the next restart where that may be scheduled (3010, and the
// closing message says so), and otherwise nothing is removed: the message
// names the file, a quiet run ends with 1, and the entry stays for
// another try.
TEST_F(UninstallTest, AHeldScreensaverIsEndedScheduledOrKeepsEverything) {
  const std::string screensaver = std::string(kFolder) + "Aurora.scr";
  // Who holds the file: its own screensaver process, or an open handle in another program while an
  // administrator or a standard user removes.
  enum Holder { kRunningScreensaver, kOtherProgramAdmin, kOtherProgramStandardUser };
  struct Case {
    const char* name;
    Holder holder;
    bool quiet;
    int exit_code;
    bool file_stays;
    bool entry_stays;
    const char* closing;  // the hidden copy's closing message, or the error shown
  } cases[] = {
      {"its screensaver runs, quiet", kRunningScreensaver, true, kExitOk, false, false, nullptr},
      {"another program, quiet", kOtherProgramAdmin, true, kExitRestartRequired, true, false,
       nullptr},
      {"another program", kOtherProgramAdmin, false, kExitOk, true, false,
       "Aurora has been removed from your computer. Its screensaver file will be removed at the "
       "next restart."},
      {"standard user, quiet", kOtherProgramStandardUser, true, kExitPackageUnreadable, true, true,
       nullptr},
      {"standard user", kOtherProgramStandardUser, false, kExitOk, true, true,
       "The file C:\\Savers\\Aurora.scr is in use and cannot be removed. Close the program that "
       "uses it, then try again."},
      // -silent changes nothing in an uninstaller's messages; its exit code
      // tells as -quiet's does.
      {"standard user, -silent", kOtherProgramStandardUser, false, kExitPackageUnreadable, true,
       true,
       "The file C:\\Savers\\Aurora.scr is in use and cannot be removed. Close the program that "
       "uses it, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    Install(machine, RegisteringPackage());
    if (c.holder == kRunningScreensaver) {
      // A process running from the file; it is ended before deletion, so the file goes.
      machine.processes.RunFrom(screensaver);
    } else {
      // An open handle that ending processes does not close, so the deletion fails.
      ++machine.files.Entry(screensaver).open_count;
    }
    // Only the administrator cases schedule the deletion at restart; the standard user's removal
    // ends with kFileKept.
    machine.session.administrator = c.holder != kOtherProgramStandardUser;
    // The -silent case is picked out by its name.
    const bool silent = std::string(c.name).find("-silent") != std::string::npos;
    // Quiet runs end with kExitRestartRequired for a scheduled file and kExitPackageUnreadable for
    // a kept one. A -silent run with a kept file also ends with kExitPackageUnreadable, while a
    // shown one ends with kExitOk.
    EXPECT_EQ(RunProgram(machine.platform, std::string("\"uninstall Aurora.exe\"") +
                                               (c.quiet ? " -quiet" : silent ? " -silent" : "")),
              c.exit_code);
    EXPECT_TRUE(machine.processes.running.empty());
    EXPECT_EQ(machine.files.HasFile(screensaver), c.file_stays);
    // A restart deletion is recorded only for kScheduled: the file stays but the entry goes.
    EXPECT_EQ(machine.files.scheduled_deletions.size(),
              c.file_stays && !c.entry_stays ? 1u : 0u);
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kLocalMachine, kEntryKey), c.entry_stays);
    EXPECT_EQ(machine.files.HasFile(kDesktopLink), c.entry_stays);
    // Kept: no hidden copy, so the uninstaller stays beside the entry.
    EXPECT_EQ(machine.shell.requests.size(), c.entry_stays ? 0u : 1u);
    if (c.entry_stays) {
      // The kept file's error follows the question, unless the run is quiet.
      ASSERT_EQ(machine.dialogs.shown.size(), c.closing ? 2u : 0u);  // the question first
      if (c.closing) {
        EXPECT_EQ(machine.dialogs.shown[1].text, c.closing);
      }
    } else if (!machine.shell.requests.empty()) {
      std::optional<DeferredDeletion> request = DecodeDeferredDeletion(
          CommandLine("copy.exe " + machine.shell.requests[0].parameters).Arguments());
      ASSERT_TRUE(request);
      // The closing message is shown unless the run is quiet; in the scheduled case its text tells
      // of the restart.
      EXPECT_EQ(request->show_message, !c.quiet);
      if (c.closing) {
        EXPECT_EQ(request->text, c.closing);
      }
    }
  }
}

}  // namespace
}  // namespace scrsetup
