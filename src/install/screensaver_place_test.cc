#include "install/screensaver_place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"
#include "lang/text.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;
using testing::RegisteringPackage;

constexpr char kSetup[] = "C:\\Downloads\\Aurora-setup.exe";
constexpr char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora";
constexpr char kSettingsKey[] = "Software\\Lumivane\\Aurora";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kFolder[] = "C:\\Savers\\Aurora\\";
constexpr char kSystem32[] = "C:\\Windows\\System32\\";
constexpr char kSysWow64[] = "C:\\Windows\\SysWOW64\\";
constexpr char kSelectLink[] =
    "C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\"
    "Use Aurora as Screen Saver.lnk";
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;

PackageBuilder Package(ScreensaverFolder folder, InstallScope scope = InstallScope::kMachine) {
  PackageBuilder package = RegisteringPackage();
  package.payload = "aurora-payload";
  package.screensaver_folder = folder;
  package.scope = scope;
  return package;
}

// Runs the package as `setup.exe ARGUMENTS` (into kFolder unless told).
int Install(FakeMachine& machine, const PackageBuilder& package,
            const std::string& arguments = "-quiet C:\\Savers\\Aurora") {
  machine.files.AddFile(kSetup, package.MarkedBytes());
  machine.files.program_path = kSetup;
  machine.app = testing::FakeApplication();
  return RunProgram(machine.platform, "setup.exe " + arguments);
}

int Uninstall(FakeMachine& machine, const std::string& uninstaller,
              const std::string& arguments = "-quiet") {
  machine.files.program_path = uninstaller;
  machine.app = testing::FakeApplication();
  return RunProgram(machine.platform, "uninstall.exe " + arguments);
}

std::string Value(FakeMachine& machine, RegistryRoot root, const char* key, const char* name) {
  std::optional<testing::FakeValue> value = machine.registry.Value(root, key, name);
  return value ? value->data : "<missing>";
}

// The SystemFolderMark of the uninstaller at `path`.
int Mark(FakeMachine& machine, const std::string& path) {
  const std::string& bytes = machine.files.Contents(path);
  return static_cast<uint8_t>(bytes[bytes.size() - kTailSize + 0x18e]);
}

// Where the screensaver goes, by what the package asks, its scope, who runs
// it and the program's kind; everything else stays in the installation
// folder, and every path recorded names the file where it is. Kept out of
// the system folder it asked for, it gets the Start-menu link that starts
// the uninstaller to select it again, which the removal takes away.
TEST(ScreensaverPlace, SystemFolderOnlyForAMachineInstallationThatMayWriteIt) {
  const auto system = ScreensaverFolder::kSystem;
  const auto installation = ScreensaverFolder::kInstallation;
  const auto machine_scope = InstallScope::kMachine;
  const auto user_scope = InstallScope::kUser;
  struct Case {
    ScreensaverFolder asked;
    InstallScope scope;
    bool administrator, local_system, wow64;
    const char* expected_folder;
  } cases[] = {
      {system, machine_scope, true, false, false, kSystem32},
      {system, machine_scope, false, true, false, kSystem32},
      {system, machine_scope, true, false, true, kSysWow64},
      {system, machine_scope, false, true, true, kSysWow64},
      {system, machine_scope, false, false, false, kFolder},
      {system, machine_scope, false, false, true, kFolder},
      {system, user_scope, true, false, false, kFolder},
      {system, user_scope, true, false, true, kFolder},
      {installation, machine_scope, true, false, false, kFolder},
      {installation, machine_scope, true, false, true, kFolder},
      {installation, machine_scope, false, true, false, kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << FolderText(c.asked) << " scope=" << static_cast<int>(c.scope)
                                    << " admin=" << c.administrator << " system=" << c.local_system
                                    << " wow64=" << c.wow64);
    FakeMachine machine;
    machine.session.administrator = c.administrator;
    machine.session.local_system = c.local_system;
    if (c.wow64) machine.files.wow64_system_folder = "C:\\Windows\\SysWOW64";
    ASSERT_EQ(Install(machine, Package(c.asked, c.scope), "-silent C:\\Savers\\Aurora"), 0);

    const std::string screensaver = std::string(c.expected_folder) + "Aurora.scr";
    const std::string uninstaller = std::string(kFolder) + "uninstall Aurora.exe";
    const bool in_system = c.expected_folder != std::string(kFolder);
    EXPECT_EQ(machine.files.Contents(screensaver), "aurora-payload");
    EXPECT_EQ(machine.files.HasFile(std::string(kFolder) + "Aurora.scr"), !in_system);
    EXPECT_EQ(machine.files.Contents(std::string(kFolder) + "Aurora Readme.txt"), "Read me");
    EXPECT_EQ(Mark(machine, uninstaller), in_system ? 1 : 0);
    // The other system folder gets nothing.
    for (const char* folder : {kSystem32, kSysWow64}) {
      if (folder != c.expected_folder) {
        EXPECT_FALSE(machine.files.HasFile(std::string(folder) + "Aurora.scr"));
      }
    }

    ASSERT_EQ(machine.shell.requests.size(), 1u);
    EXPECT_EQ(machine.shell.requests[0].verb, "install");
    EXPECT_EQ(machine.shell.requests[0].file, screensaver);
    EXPECT_EQ(Value(machine, kUser, kSettingsKey, "FileName_"), screensaver);
    const RegistryRoot root = c.scope == user_scope ? kUser : kMachine;
    EXPECT_EQ(Value(machine, root, kEntryKey, "DisplayIcon"), screensaver);
    EXPECT_EQ(Value(machine, root, kEntryKey, "UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(Value(machine, root, kEntryKey, "InstallLocation"), "C:\\Savers\\Aurora");
    int preview_links = 0;
    for (const auto& [link, target] : machine.shell.link_targets) {
      if (AsciiLower(target).find(".scr") == std::string::npos) continue;
      ++preview_links;
      EXPECT_EQ(target, screensaver) << link;
    }
    EXPECT_EQ(preview_links, 2);  // desktop and program group
    const bool select_link = c.asked == system && !in_system;
    const std::string select = AsciiLower(kSelectLink);
    EXPECT_EQ(machine.files.HasFile(kSelectLink), select_link);
    if (select_link) {
      EXPECT_EQ(machine.shell.link_targets[select], uninstaller);
      EXPECT_EQ(machine.shell.link_arguments[select], "-select");
      EXPECT_EQ(machine.shell.link_icons[select], screensaver);
    }

    // The removal takes it from where it went, and only that.
    ASSERT_EQ(Uninstall(machine, uninstaller), 0);
    EXPECT_FALSE(machine.files.HasFile(screensaver));
    EXPECT_FALSE(machine.files.HasFile(std::string(kFolder) + "Aurora Readme.txt"));
    EXPECT_FALSE(machine.files.HasFile(kSelectLink));
  }
}

// What the selecting link starts: the uninstaller hands the screensaver it
// proves its own to the "install" verb, whatever the remembered name says,
// removes nothing and asks nothing; a screensaver that is gone is handed
// to nothing.
TEST(ScreensaverPlace, SelectingRunHandsItsOwnScreensaverToTheVerb) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> change;
    const char* verb_file;  // nullptr: no verb
  } cases[] = {
      {"as installed", [](FakeMachine&) {}, "C:\\Savers\\Aurora\\Aurora.scr"},
      {"remembered name points elsewhere",
       [](FakeMachine& m) {
         m.files.AddFile("C:\\Savers\\Other\\Aurora.scr", "not ours");
         m.registry.SetString(kUser, kSettingsKey, "FileName_", "C:\\Savers\\Other\\Aurora.scr");
       },
       "C:\\Savers\\Aurora\\Aurora.scr"},
      {"screensaver gone",
       [](FakeMachine& m) { (void)m.files.RemoveFile("C:\\Savers\\Aurora\\Aurora.scr"); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.session.administrator = false;
    ASSERT_EQ(Install(machine, Package(ScreensaverFolder::kSystem)), 0);
    ASSERT_TRUE(machine.files.HasFile(kSelectLink));
    c.change(machine);
    const std::string uninstaller = std::string(kFolder) + "uninstall Aurora.exe";
    const size_t files_before = machine.files.AllFiles().size();
    machine.shell.requests.clear();

    EXPECT_EQ(Uninstall(machine, uninstaller, "-select"), 0);
    if (c.verb_file) {
      ASSERT_EQ(machine.shell.requests.size(), 1u);
      EXPECT_EQ(machine.shell.requests[0].verb, "install");
      EXPECT_EQ(machine.shell.requests[0].file, c.verb_file);
    } else {
      EXPECT_TRUE(machine.shell.requests.empty());
    }
    EXPECT_TRUE(machine.dialogs.shown.empty());
    EXPECT_EQ(machine.files.AllFiles().size(), files_before);
    EXPECT_TRUE(machine.files.HasFile(kSelectLink));
  }
}

// A file of the screensaver's name in the system folder that no earlier
// installation of ours shows to be its own (Windows' own, another
// vendor's) is kept byte for byte: ours takes a numbered name, its
// uninstaller is named after it, and the removal takes only ours.
TEST(ScreensaverPlace, AForeignFileInTheSystemFolderIsNeverReplaced) {
  FakeMachine machine;
  const std::string foreign = std::string(kSystem32) + "Aurora.scr";
  machine.files.AddFile(foreign, "another vendor's Aurora");
  ASSERT_EQ(Install(machine, Package(ScreensaverFolder::kSystem),
                    "-quiet -log C:\\run.log C:\\Savers\\Aurora"),
            0);

  const std::string ours = std::string(kSystem32) + "Aurora1.scr";
  const std::string uninstaller = std::string(kFolder) + "uninstall Aurora1.exe";
  EXPECT_EQ(machine.files.Contents(ours), "aurora-payload");
  EXPECT_EQ(machine.files.Contents(foreign), "another vendor's Aurora");
  EXPECT_TRUE(machine.files.HasFile(uninstaller));
  EXPECT_EQ(Value(machine, kMachine, kEntryKey, "DisplayIcon"), ours);
  EXPECT_NE(machine.files.Contents("C:\\run.log")
                .find("screensaver\tnumbered\tC:\\Windows\\System32\\Aurora.scr\tAurora1.scr\r\n"),
            std::string::npos);

  // A reinstallation finds its own numbered file and replaces it in place.
  ASSERT_EQ(Install(machine, Package(ScreensaverFolder::kSystem)), 0);
  EXPECT_EQ(machine.files.Contents(ours), "aurora-payload");
  EXPECT_FALSE(machine.files.HasFile(std::string(kSystem32) + "Aurora2.scr"));
  EXPECT_EQ(machine.files.Contents(foreign), "another vendor's Aurora");

  ASSERT_EQ(Uninstall(machine, uninstaller), 0);
  EXPECT_FALSE(machine.files.HasFile(ours));
  EXPECT_EQ(machine.files.Contents(foreign), "another vendor's Aurora");
}

// What the machine says is a hint: a remembered name pointing at another
// file of the system folder, or an uninstaller without the mark, never
// makes a removal delete a file there.
TEST(ScreensaverPlace, TheRemovalDeletesOnlyTheFileItsMarkAndNameProve) {
  struct Case {
    const char* name;
    ScreensaverFolder installed;
    const char* remembered;   // planted before the removal ("" keeps it)
    const char* planted;      // a file planted in System32
  } cases[] = {
      {"remembered names another saver", ScreensaverFolder::kSystem,
       "C:\\Windows\\System32\\Bubbles.scr", "C:\\Windows\\System32\\Bubbles.scr"},
      {"unmarked uninstaller", ScreensaverFolder::kInstallation,
       "C:\\Windows\\System32\\Aurora.scr", "C:\\Windows\\System32\\Aurora.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    ASSERT_EQ(Install(machine, Package(c.installed)), 0);
    machine.files.AddFile(c.planted, "not ours");
    machine.registry.SetString(kUser, kSettingsKey, "FileName_", c.remembered);
    ASSERT_EQ(Uninstall(machine, std::string(kFolder) + "uninstall Aurora.exe"), 0);
    EXPECT_EQ(machine.files.Contents(c.planted), "not ours");
  }
}

// The removal clears the remover's screen saver selection only when it
// names the removed file (in any spelling of its path).
TEST(ScreensaverPlace, TheRemovalClearsTheSelectionOnlyWhenItNamesOurFile) {
  struct Case {
    const char* selected;
    bool cleared;
  } cases[] = {
      {"C:\\Windows\\System32\\Aurora.scr", true},
      {"c:\\windows\\system32\\AURORA.SCR", true},
      {"C:\\Windows\\System32\\Bubbles.scr", false},
      {"C:\\Savers\\Aurora\\Aurora.scr", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    FakeMachine machine;
    ASSERT_EQ(Install(machine, Package(ScreensaverFolder::kSystem)), 0);
    machine.registry.SetString(kUser, kDesktopKey, "SCRNSAVE.EXE", c.selected);
    machine.registry.SetString(kUser, kDesktopKey, "ScreenSaveActive", "1");
    ASSERT_EQ(Uninstall(machine, std::string(kFolder) + "uninstall Aurora.exe"), 0);
    EXPECT_EQ(Value(machine, kUser, kDesktopKey, "SCRNSAVE.EXE"),
              c.cleared ? "<missing>" : c.selected);
    EXPECT_EQ(Value(machine, kUser, kDesktopKey, "ScreenSaveActive"), "1");
  }
}

// A reinstallation with the other choice moves the screensaver: the new
// file in place, the earlier one removed, a selection of it following it.
TEST(ScreensaverPlace, AReinstallationWithTheOtherChoiceMovesTheFile) {
  struct Case {
    const char* name;
    PackageBuilder first, second;
    const char* arguments;
    std::string before, after, uninstaller;
  } cases[] = {
      {"into the system folder", Package(ScreensaverFolder::kInstallation),
       Package(ScreensaverFolder::kSystem), "-quiet C:\\Savers\\Aurora",
       std::string(kFolder) + "Aurora.scr", std::string(kSystem32) + "Aurora.scr",
       std::string(kFolder) + "uninstall Aurora.exe"},
      {"out of it", Package(ScreensaverFolder::kSystem), Package(ScreensaverFolder::kInstallation),
       "-quiet C:\\Savers\\Aurora", std::string(kSystem32) + "Aurora.scr",
       std::string(kFolder) + "Aurora.scr", std::string(kFolder) + "uninstall Aurora.exe"},
      {"into the system folder and another folder", Package(ScreensaverFolder::kInstallation),
       Package(ScreensaverFolder::kSystem), "-quiet D:\\Other", std::string(kFolder) + "Aurora.scr",
       std::string(kSystem32) + "Aurora.scr", "D:\\Other\\uninstall Aurora.exe"},
      {"system folder kept, another folder", Package(ScreensaverFolder::kSystem),
       Package(ScreensaverFolder::kSystem), "-quiet D:\\Other",
       std::string(kSystem32) + "Aurora.scr", std::string(kSystem32) + "Aurora.scr",
       "D:\\Other\\uninstall Aurora.exe"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.files.AddFolder("D:\\");
    ASSERT_EQ(Install(machine, c.first), 0);
    ASSERT_TRUE(machine.files.HasFile(c.before));
    machine.registry.SetString(kUser, kDesktopKey, "SCRNSAVE.EXE", c.before);
    c.second.payload = "aurora-payload-2";
    ASSERT_EQ(Install(machine, c.second, c.arguments), 0);

    EXPECT_EQ(machine.files.Contents(c.after), "aurora-payload-2");
    if (c.before != c.after) {
      EXPECT_FALSE(machine.files.HasFile(c.before));
    }
    EXPECT_EQ(Value(machine, kUser, kDesktopKey, "SCRNSAVE.EXE"), c.after);
    EXPECT_EQ(Value(machine, kMachine, kEntryKey, "UninstallString"), "\"" + c.uninstaller + "\"");
    // One installation remains: its files and nothing else of the title.
    int screensavers = 0, uninstallers = 0;
    for (const std::string& path : machine.files.AllFiles()) {
      const std::string lower = AsciiLower(path);
      if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".scr") ++screensavers;
      if (lower.find("uninstall aurora.exe") != std::string::npos) ++uninstallers;
    }
    EXPECT_EQ(screensavers, 1);
    EXPECT_EQ(uninstallers, 1);

    ASSERT_EQ(Uninstall(machine, c.uninstaller), 0);
    EXPECT_FALSE(machine.files.HasFile(c.after));
    EXPECT_EQ(Value(machine, kUser, kDesktopKey, "SCRNSAVE.EXE"), "<missing>");
  }
}

}  // namespace
}  // namespace scrsetup
