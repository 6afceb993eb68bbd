#include "install/earlier_installation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"
#include "fake/wizard_run.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using testing::RegisteringPackage;

constexpr char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
constexpr char kSetup[] = "C:\\Downloads\\Aurora-setup.exe";

// Runs version `version` of the registering package as `command_line`
// (after the program's name); its exit code.
int RunSetup(FakeMachine& machine, const std::string& version, const std::string& command_line,
             InstallScope scope = InstallScope::kMachine) {
  PackageBuilder package = RegisteringPackage();
  package.scope = scope;
  package.payload = "screensaver " + version;
  machine.files.AddFile(kSetup, package.CheckedBytes(PackageFacts{version, "Lumivane", ""}));
  machine.files.program_path = kSetup;
  for (const char* drive : {"D:\\", "E:\\"}) machine.files.AddFolder(drive);
  machine.app = testing::FakeApplication();
  return RunProgram(machine.platform, std::string("setup.exe ") + command_line);
}

std::string Entry(FakeMachine& machine, RegistryRoot root, const char* name) {
  std::optional<testing::FakeValue> value = machine.registry.Value(root, kEntryKey, name);
  return value ? value->data : "<missing>";
}

// The files of the machine under `folder`.
std::vector<std::string> FilesIn(FakeMachine& machine, const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& path : machine.files.AllFiles()) {
    if (path.rfind(folder, 0) == 0) found.push_back(path.substr(folder.size()));
  }
  return found;
}

// winget's upgrade: a new version without a folder goes where the earlier
// one is; with another folder, the earlier one goes. One set of files, one
// entry, at every step.
TEST(EarlierInstallation, UpgradesReplaceTheEarlierInstallation) {
  FakeMachine machine;
  const std::vector<std::string> one_set = {"Aurora Readme.txt", "Aurora.scr",
                                            "uninstall Aurora.exe"};
  ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Savers\\Aurora"), kExitOk);
  ASSERT_EQ(FilesIn(machine, "D:\\Savers\\Aurora\\"), one_set);

  ASSERT_EQ(RunSetup(machine, "1.1", "-quiet"), kExitOk);
  EXPECT_EQ(FilesIn(machine, "D:\\Savers\\Aurora\\"), one_set);
  EXPECT_EQ(machine.files.Contents("D:\\Savers\\Aurora\\Aurora.scr"), "screensaver 1.1");
  EXPECT_TRUE(FilesIn(machine, "C:\\Program Files\\").empty());
  EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "DisplayVersion"), "1.1");
  EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "UninstallString"),
            "\"D:\\Savers\\Aurora\\uninstall Aurora.exe\"");

  ASSERT_EQ(RunSetup(machine, "1.2", "-quiet E:\\Screensavers"), kExitOk);
  EXPECT_FALSE(machine.files.HasFolder("D:\\Savers\\Aurora"));
  EXPECT_TRUE(machine.files.HasFolder("D:\\Savers"));  // not this installation's
  EXPECT_EQ(FilesIn(machine, "E:\\Screensavers\\"), one_set);
  EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "DisplayVersion"), "1.2");
  EXPECT_FALSE(machine.registry.HasKey(RegistryRoot::kCurrentUser, kEntryKey));
}

// The wizard starts in the earlier installation's folder, found by its
// entry in either root or by the remembered file name; an entry whose
// uninstaller is gone names no installation.
TEST(EarlierInstallation, TheWizardStartsInTheEarlierFolder) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;
    const char* folder;
  } cases[] = {
      {"entry under HKLM", [](FakeMachine&) {}, "D:\\Old"},
      {"entry under HKCU only",
       [](FakeMachine& m) {
         (void)m.registry.DeleteTree(RegistryRoot::kLocalMachine, kEntryKey);
         m.registry.SetString(RegistryRoot::kCurrentUser, kEntryKey, "UninstallString",
                              "\"D:\\Old\\uninstall Aurora.exe\"");
       },
       "D:\\Old"},
      {"remembered file only",
       [](FakeMachine& m) { (void)m.registry.DeleteTree(RegistryRoot::kLocalMachine, kEntryKey); },
       "D:\\Old"},
      {"uninstaller gone",
       [](FakeMachine& m) { (void)m.files.RemoveFile("D:\\Old\\uninstall Aurora.exe"); },
       "C:\\Savers\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
    c.arrange(machine);
    PackageBuilder package = RegisteringPackage();
    SetCountedText(package.record.DefaultFolder, "C:\\Savers");
    machine.app = testing::FakeApplication();
    testing::WizardRun run(machine, package.Bytes());
    EXPECT_EQ(run.Text(Control::edDirectory), c.folder);
  }
}

// An entry of this title in the other root that names the new uninstaller
// is a duplicate and goes; one naming a file that is gone, or not ours,
// cannot be shown to be ours and stays.
TEST(EarlierInstallation, OnlyEntriesNamingTheNewUninstallerGo) {
  struct Case {
    const char* name;
    const char* other_uninstaller;
    const char* other_contents;  // nullptr: no such file
    bool stays;
  } cases[] = {
      {"names the new uninstaller", "C:\\Savers\\uninstall Aurora.exe", nullptr, false},
      {"uninstaller gone", "D:\\Gone\\uninstall Aurora.exe", nullptr, true},
      {"someone else's file", "D:\\Other\\uninstall Aurora.exe", "MZ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    if (c.other_contents) machine.files.AddFile(c.other_uninstaller, c.other_contents);
    machine.registry.SetString(RegistryRoot::kCurrentUser, kEntryKey, "UninstallString",
                               std::string("\"") + c.other_uninstaller + "\"");
    ASSERT_EQ(RunSetup(machine, "1.0", "-quiet C:\\Savers"), kExitOk);
    EXPECT_EQ(machine.registry.HasKey(RegistryRoot::kCurrentUser, kEntryKey), c.stays);
    EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "DisplayVersion"), "1.0");
    if (c.other_contents) {
      EXPECT_EQ(machine.files.Contents(c.other_uninstaller), c.other_contents);
    }
  }
}

// The earlier installation's screensaver, still running, is ended before
// its file goes; one held by another program goes at the next restart,
// and the run says so with 3010.
TEST(EarlierInstallation, AHeldEarlierScreensaverIsEndedOrScheduled) {
  for (bool other_program : {false, true}) {
    SCOPED_TRACE(other_program ? "held by another program" : "its screensaver running");
    FakeMachine machine;
    ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
    if (other_program) {
      ++machine.files.Entry("D:\\Old\\Aurora.scr").open_count;
    } else {
      machine.processes.RunFrom("D:\\Old\\Aurora.scr");
    }
    EXPECT_EQ(RunSetup(machine, "1.1", "-quiet D:\\New"),
              other_program ? kExitRestartRequired : kExitOk);
    EXPECT_EQ(machine.files.HasFile("D:\\Old\\Aurora.scr"), other_program);
    EXPECT_FALSE(machine.files.HasFile("D:\\Old\\uninstall Aurora.exe"));
    EXPECT_EQ(machine.files.scheduled_deletions,
              other_program ? std::vector<std::string>{"D:\\Old\\Aurora.scr"}
                            : std::vector<std::string>{});
  }
}

// A reinstallation into the same folder ends a screensaver running from the
// file it replaces; only a file that stays held fails it (exit code 2, the
// earlier installation whole).
TEST(EarlierInstallation, AReinstallationEndsTheScreensaverItReplaces) {
  for (bool endable : {true, false}) {
    SCOPED_TRACE(endable ? "ends" : "cannot be ended");
    FakeMachine machine;
    ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
    machine.processes.RunFrom("D:\\Old\\Aurora.scr");
    machine.processes.running.back().endable = endable;
    EXPECT_EQ(RunSetup(machine, "1.1", "-quiet"), endable ? kExitOk : kExitInstallFailed);
    EXPECT_EQ(machine.processes.running.empty(), endable);
    EXPECT_EQ(machine.files.Contents("D:\\Old\\Aurora.scr"),
              endable ? "screensaver 1.1" : "screensaver 1.0");
    EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "DisplayVersion"), endable ? "1.1" : "1.0");
  }
}

// A reinstallation whose files cannot all be moved into place (the earlier
// uninstaller runs, its question open) puts back every file it replaced:
// the earlier installation byte for byte, with its entry.
TEST(EarlierInstallation, AFailedReinstallationPutsEveryFileBack) {
  FakeMachine machine;
  ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
  const auto contents = [&machine] {
    std::map<std::string, std::string> files;
    for (const std::string& path : machine.files.AllFiles()) {
      if (path != kSetup) files[path] = machine.files.Contents(path);
    }
    return files;
  };
  const std::map<std::string, std::string> before = contents();
  ++machine.files.Entry("D:\\Old\\uninstall Aurora.exe").open_count;
  EXPECT_EQ(RunSetup(machine, "1.1", "-quiet"), kExitInstallFailed);
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(Entry(machine, RegistryRoot::kLocalMachine, "DisplayVersion"), "1.0");
}

// A removal followed by a reinstallation before the removal's temporary
// copy has run: the copy deletes the uninstaller it was started for, never
// the one the reinstallation wrote, and the new entry names a file that is
// there.
TEST(EarlierInstallation, TheRemovalsCopyKeepsANewInstallationsUninstaller) {
  FakeMachine machine;
  ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
  machine.files.program_path = "D:\\Old\\uninstall Aurora.exe";
  machine.app = testing::FakeApplication();
  ASSERT_EQ(RunProgram(machine.platform, "x -quiet"), kExitOk);
  ASSERT_FALSE(machine.shell.requests.empty());
  const testing::ShellRequest copy = machine.shell.requests.back();
  ASSERT_EQ(RunSetup(machine, "1.0", "-quiet D:\\Old"), kExitOk);
  const std::string command = Entry(machine, RegistryRoot::kLocalMachine, "UninstallString");
  const std::string uninstaller = command.substr(1, command.size() - 2);
  const std::string bytes = machine.files.Contents(uninstaller);
  machine.files.program_path = copy.file;
  machine.app = testing::FakeApplication();
  ASSERT_EQ(RunProgram(machine.platform, "copy.exe " + copy.parameters), kExitOk);
  ASSERT_TRUE(machine.files.HasFile(uninstaller));
  EXPECT_EQ(machine.files.Contents(uninstaller), bytes);
}

TEST(EarlierInstallation, VersionsCompareByNumberedParts) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"1.0", "1.0", 0},   {"1.0", "1", 0},     {"1.2", "1.10", -1}, {"2", "1.9.9", 1},
      {"1.02", "1.2", 0},  {"1.0a", "1.0b", -1}, {"", "1", -1},      {"10.0", "9.9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected);
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.expected);
  }
}

}  // namespace
}  // namespace scrsetup
