/*
 * Checks MakeInstallPlan against a fake machine. Each case arranges the machine, sometimes by
 * quietly running an earlier installation through RunProgram. It then builds the run context from
 * a test package and run flags, makes the plan, and compares its steps, new folders, screensaver
 * path and earlier installation with what that run should do. The file also checks that making a
 * plan leaves the machine's files unchanged, and that a relative folder yields every path the
 * steps act on.
 */
#include "install/install_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using S = InstallStep;

// The package's own path on the fake machine; InstallEarlier puts the package's bytes there and
// runs it as the program.
constexpr char kSetup[] = "C:\\Downloads\\setup.exe";

// What the installation works with for `package` on `machine`, with the run
// flags `flags`.
struct Context {
  // Members are built in declaration order, so flags, language, record and check exist before run
  // is built from them; the check block's scope and screensaver folder are copied from the package
  // afterwards, in the body.
  Context(FakeMachine& machine, const PackageBuilder& package, const RunFlags& run_flags)
      : flags(run_flags),
        record(package.FinalRecord()),
        run{machine.platform, flags, language, record, 0, check, machine.log} {
    check.block.scope = package.scope;
    check.block.screensaver_folder = package.screensaver_folder;
  }
  RunFlags flags;
  LanguageTable language;
  SetupRecord record;
  CheckBlockRead check;
  RunContext run;
};

// Installs `package` quietly into `folder`, as an earlier installation.
void InstallEarlier(FakeMachine& machine, const PackageBuilder& package, const std::string& folder) {
  machine.files.AddFile(kSetup, package.Bytes());
  machine.files.program_path = kSetup;
  // ASSERT_EQ in a void helper returns from this helper only on failure; the calling test goes on
  // with whatever the machine then holds.
  ASSERT_EQ(RunProgram(machine.platform, "setup.exe -quiet " + folder), kExitOk);
  // A fresh fake application for the run under test, so nothing the earlier run did to the
  // application carries over.
  machine.app = testing::FakeApplication();
}

// Copies the plan's span of steps into a vector so EXPECT_EQ can compare it with, and print it
// beside, a case's expected list.
std::vector<S> Steps(const InstallPlan& plan) {
  return std::vector<S>(plan.Steps().begin(), plan.Steps().end());
}

// The plan is made from the record, the machine and the switches before
// anything is written; each case's steps, in order, and what they act on.
TEST(InstallPlan, ThePlanOfEachKindOfRun) {
  RunFlags quiet;
  // Both silent and quiet: in the system folder case this puts kSkipVerb where the other runs
  // expect kInstallVerb.
  quiet.SilentMode = quiet.QuietMode = true;
  RunFlags preview;
  preview.PreviewOnlyMode = true;
  PackageBuilder system_package = testing::RegisteringPackage();
  system_package.screensaver_folder = ScreensaverFolder::kSystem;
  struct Case {
    const char* name;
    PackageBuilder package;
    std::function<void(FakeMachine&)> arrange;
    RunFlags flags;
    std::string folder;
    std::vector<std::string> new_folders;
    std::vector<S> steps;
    std::string screensaver;
    std::string earlier;  // the earlier installation's folder, "" for none
  } cases[] = {
      {"fresh", testing::RegisteringPackage(), [](FakeMachine&) {}, RunFlags{}, "C:\\Savers\\Aurora",
       {"C:\\Savers", "C:\\Savers\\Aurora"},
       {S::kCreateFolders, S::kCheckFolder, S::kShowFolder, S::kStagePayload, S::kCopyPayload,
        S::kWriteReadme, S::kWriteUninstaller, S::kCommitPayload, S::kCommitReadme,
        S::kCommitUninstaller, S::kInstallVerb, S::kDropReplaced, S::kWriteEntry,
        S::kProgramGroup, S::kDesktopLink, S::kReplaceEarlier, S::kRemember},
       "C:\\Savers\\Aurora\\Aurora.scr", ""},
      {"reinstall over its own", testing::RegisteringPackage(),
       [](FakeMachine& m) { InstallEarlier(m, testing::RegisteringPackage(), "C:\\S"); }, RunFlags{},
       "C:\\S\\", {},
       {S::kCheckFolder, S::kFreeTarget, S::kStagePayload, S::kCopyPayload, S::kWriteReadme,
        S::kWriteUninstaller, S::kCommitPayload, S::kCommitReadme, S::kCommitUninstaller,
        S::kInstallVerb, S::kDropReplaced, S::kWriteEntry, S::kProgramGroup, S::kDesktopLink,
        S::kReplaceEarlier, S::kRemember},
       "C:\\S\\Aurora.scr", "C:\\S\\"},
      // Files of that name not ours: the screensaver is numbered, the
      // readme kept.
      {"another's files in the folder", testing::RegisteringPackage(1),
       [](FakeMachine& m) {
         // Files of both names not written by this title, so the expected screensaver becomes
         // Aurora1.scr and kKeepReadme stands where kWriteReadme and kCommitReadme would.
         m.files.AddFile("C:\\S\\Aurora.scr", "other");
         m.files.AddFile("C:\\S\\Aurora Readme.txt", "other");
       },
       RunFlags{}, "C:\\S", {},
       {S::kCheckFolder, S::kShowFolder, S::kStagePayload, S::kCopyPayload, S::kKeepReadme,
        S::kWriteUninstaller, S::kCommitPayload, S::kCommitUninstaller, S::kInstallVerb,
        S::kDropReplaced, S::kWriteEntry, S::kReplaceEarlier, S::kRemember},
       "C:\\S\\Aurora1.scr", ""},
      {"earlier installation in another folder", testing::RegisteringPackage(0),
       [](FakeMachine& m) { InstallEarlier(m, testing::RegisteringPackage(), "D:\\Old"); },
       RunFlags{}, "C:\\New", {"C:\\New"},
       {S::kCreateFolders, S::kCheckFolder, S::kShowFolder, S::kStagePayload, S::kCopyPayload,
        S::kWriteReadme, S::kWriteUninstaller, S::kCommitPayload, S::kCommitReadme,
        S::kCommitUninstaller, S::kInstallVerb, S::kDropReplaced, S::kReplaceEarlier,
        S::kRemember},
       "C:\\New\\Aurora.scr", "D:\\Old\\"},
      {"system folder", system_package, [](FakeMachine&) {}, quiet, "C:\\S", {"C:\\S"},
       {S::kCreateFolders, S::kCheckFolder, S::kShowFolder, S::kStagePayload, S::kCopyPayload,
        S::kWriteReadme, S::kWriteUninstaller, S::kCommitPayload, S::kCommitReadme,
        S::kCommitUninstaller, S::kSkipVerb, S::kDropReplaced, S::kWriteEntry,
        S::kProgramGroup, S::kDesktopLink, S::kReplaceEarlier, S::kRemember},
       "C:\\Windows\\System32\\Aurora.scr", ""},
      // A preview looks for no earlier installation (its file is numbered
      // round); the executor runs only the steps that write nothing (RuleOf).
      {"preview", testing::RegisteringPackage(0, false),
       [](FakeMachine& m) { InstallEarlier(m, testing::RegisteringPackage(), "C:\\S"); }, preview,
       "C:\\S", {},
       {S::kCheckFolder, S::kShowFolder, S::kStagePayload, S::kCopyPayload, S::kPreviewNotice,
        S::kWriteUninstaller, S::kCommitPayload, S::kCommitUninstaller, S::kInstallVerb,
        S::kDropReplaced, S::kReplaceEarlier, S::kRemember},
       "C:\\S\\Aurora1.scr", ""},
  };
  // Each case gets its own FakeMachine, so files from one case's arrangement never reach another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    // The drive exists on every machine, so the earlier installation into D:\Old has a root to be
    // made under.
    machine.files.AddFolder("D:\\");
    c.arrange(machine);
    // Taken before the Context is built and the plan made, so the final comparison covers both.
    const std::vector<std::string> files_before = machine.files.AllFiles();
    Context context(machine, c.package, c.flags);
    // No readme text is given, yet several cases still expect kWriteReadme, so that step does not
    // depend on this request field.
    const InstallPlan plan = MakeInstallPlan(context.run, InstallRequest{c.folder, std::nullopt});
    EXPECT_EQ(Steps(plan), c.steps);
    EXPECT_EQ(plan.new_folders, c.new_folders);
    EXPECT_EQ(plan.screensaver, c.screensaver);
    // A plan without an earlier installation compares as ""; the other cases expect the earlier
    // folder with its trailing backslash.
    EXPECT_EQ(plan.earlier ? plan.earlier->folder : "", c.earlier);
    // The plan's preview flag follows PreviewOnlyMode even though, as the preview case shows, its
    // step list still holds steps that write.
    EXPECT_EQ(plan.preview, c.flags.PreviewOnlyMode);
    // Making the plan writes nothing.
    EXPECT_EQ(machine.files.AllFiles(), files_before);
  }
}

// The paths the plan's steps act on, for an installation whose folder is
// given relative and without its trailing "\".
TEST(InstallPlan, NamesEveryPathTheStepsActOn) {
  FakeMachine machine;
  const PackageBuilder package = testing::RegisteringPackage();
  Context context(machine, package, RunFlags{});
  const std::optional<std::string> readme = "Read me\r\n";
  // A relative folder without its trailing backslash: the written paths stay relative, while
  // installed and uninstaller are full paths.
  const InstallPlan plan = MakeInstallPlan(context.run, InstallRequest{"Savers", readme});
  EXPECT_EQ(plan.given_folder, "Savers");
  EXPECT_EQ(plan.folder, "Savers\\");
  EXPECT_EQ(plan.screensaver, "Savers\\Aurora.scr");
  // On this fake machine the relative Savers resolves against C:\Users\Tester.
  EXPECT_EQ(plan.installed, "C:\\Users\\Tester\\Savers\\Aurora.scr");
  EXPECT_EQ(plan.readme_file, "Savers\\Aurora Readme.txt");
  EXPECT_EQ(plan.readme, "Read me\r\n");
  // The uninstaller goes into the same given folder as the screensaver and readme, in the same
  // relative form.
  EXPECT_EQ(plan.uninstaller_file, "Savers\\uninstall Aurora.exe");
  EXPECT_EQ(plan.uninstaller, "C:\\Users\\Tester\\Savers\\uninstall Aurora.exe");
  EXPECT_FALSE(plan.in_system_folder);
}

}  // namespace
}  // namespace scrsetup
