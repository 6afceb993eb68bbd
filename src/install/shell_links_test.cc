/*
 * Tests folder chains, the link path limit and program group creation and removal against a
 * FakeMachine. Its shell reports special folders from a settable map and records each link's
 * target, arguments and icon under the lowered link path. Setting a folder to nullopt makes it
 * impossible to locate.
 */
#include "install/shell_links.h"

#include <gtest/gtest.h>

#include "fake/fake_machine.h"
#include "lang/text.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;

// The user Programs folder the fake machine reports by default, under which the group tests look
// for links.
constexpr char kPrograms[] =
    "C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

TEST(CreateFolderChain, CreatesMissingParentsOnly) {
  FakeMachine machine;
  const PathRules paths(machine.system);
  // The trailing "\" form creates all three missing folders in one call.
  EXPECT_TRUE(CreateFolderChain(machine.files, paths, "C:\\a\\b\\c\\"));
  EXPECT_TRUE(machine.files.HasFolder("C:\\a\\b\\c"));
  // Once the folder exists nothing is missing, and an empty chain counts as success.
  EXPECT_TRUE(CreateFolderChain(machine.files, paths, "C:\\a\\b\\c"));
  // "C:" is under 3 characters, so it adds nothing and succeeds.
  EXPECT_TRUE(CreateFolderChain(machine.files, paths, "C:"));
  // With "C:\x\y" refused, the chain makes "C:\x", fails at "C:\x\y" and never reaches "C:\x\y\z".
  machine.files.RefuseCreate("C:\\x\\y");
  EXPECT_FALSE(CreateFolderChain(machine.files, paths, "C:\\x\\y\\z"));
  EXPECT_TRUE(machine.files.HasFolder("C:\\x"));
  EXPECT_FALSE(machine.files.HasFolder("C:\\x\\y\\z"));
  machine.files.AddFile("C:\\f", "file");
  // "C:\f" is a file, not a folder, so it counts as missing and making it fails.
  EXPECT_FALSE(CreateFolderChain(machine.files, paths, "C:\\f\\g"));
}

TEST(CreateShortcut, RefusesLinkPathsBeyondThePathLimit) {
  FakeMachine machine;
  machine.files.AddFolder("C:\\L");
  machine.shell.special_folders[SpecialFolder::kDesktop] = "C:\\L";
  // "C:\L\.lnk" is 9 characters, so 250 characters of name bring the link path to exactly 259.
  std::string fits(259 - std::string("C:\\L\\.lnk").size(), 'n');
  EXPECT_TRUE(CreateShortcut(machine.shell, "C:\\t.scr", fits, SpecialFolder::kDesktop));
  EXPECT_FALSE(CreateShortcut(machine.shell, "C:\\t.scr", fits + "n", SpecialFolder::kDesktop));
  machine.shell.special_folders[SpecialFolder::kDesktop] = std::nullopt;
  EXPECT_FALSE(CreateShortcut(machine.shell, "C:\\t.scr", "x", SpecialFolder::kDesktop));
}

TEST(RemoveProgramGroup, KeepsAFolderHoldingTheUsersFiles) {
  FakeMachine machine;
  LanguageTable english;
  // Neither readme nor selecting link: only the preview and uninstall links are written.
  CreateProgramGroupShortcuts(machine.platform, kUserLinkFolders, english, "Aurora", "C:\\S\\u.exe",
                              "C:\\S\\a.scr", false, false);
  const std::string group = std::string(kPrograms) + "\\Aurora\\";
  EXPECT_TRUE(machine.files.HasFile(group + "Preview Aurora.lnk"));
  EXPECT_FALSE(machine.files.HasFile(group + "Readme.lnk"));
  // A file of the user's own keeps the group folder from being removed.
  machine.files.AddFile(group + "notes.txt", "mine");
  // True because the user's Programs folder is located, even though the common one holds no group.
  EXPECT_TRUE(RemoveProgramGroup(machine.platform, english, "Aurora"));
  EXPECT_FALSE(machine.files.HasFile(group + "Preview Aurora.lnk"));
  EXPECT_FALSE(machine.files.HasFile(group + "Uninstall Aurora.lnk"));
  EXPECT_FALSE(machine.files.HasFile(group + "Use Aurora as Screen Saver.lnk"));
  EXPECT_TRUE(machine.files.HasFile(group + "notes.txt"));

  machine.shell.special_folders[SpecialFolder::kPrograms] = std::nullopt;
  // With the user's Programs folder not locatable, removal reports false.
  EXPECT_FALSE(RemoveProgramGroup(machine.platform, english, "Aurora"));
  machine.shell.special_folders[SpecialFolder::kDesktop] = std::nullopt;
  EXPECT_FALSE(RemoveDesktopPreviewShortcut(machine.platform, english, "Aurora"));
}

// The selecting link starts the uninstaller with "-select" and shows the
// screensaver's icon; it goes with the group, and an installation without
// it takes away the one an earlier installation of the title left.
TEST(CreateProgramGroupShortcuts, SelectingLinkStartsTheUninstallerToSelectAgain) {
  FakeMachine machine;
  LanguageTable german;
  // A table whose "Setup" section translates the selecting link's text, with %s taking the title.
  german.LoadLanguageTable("Setup\nUse %s as Screen Saver=%s als Bildschirmschoner verwenden\n",
                           "Setup");
  const std::string group = std::string(kPrograms) + "\\Aurora\\";
  const std::string select = group + "Aurora als Bildschirmschoner verwenden.lnk";
  // The fake's link maps use the lowered link path as key.
  const std::string key = AsciiLower(select);
  CreateProgramGroupShortcuts(machine.platform, kUserLinkFolders, german, "Aurora",
                              "C:\\S\\uninstall Aurora.exe", "C:\\S\\Aurora.scr", false, true);
  ASSERT_TRUE(machine.files.HasFile(select));
  EXPECT_EQ(machine.shell.link_targets[key], "C:\\S\\uninstall Aurora.exe");
  EXPECT_EQ(machine.shell.link_arguments[key], "-select");
  EXPECT_EQ(machine.shell.link_icons[key], "C:\\S\\Aurora.scr");
  // The other links carry no arguments and their target's icon.
  const std::string uninstall = AsciiLower(group + "Uninstall Aurora.lnk");
  EXPECT_EQ(machine.shell.link_arguments.count(uninstall), 0u);
  EXPECT_EQ(machine.shell.link_icons[uninstall], "C:\\S\\uninstall Aurora.exe");

  // A reinstallation without the selecting link, here with the screensaver in the system folder,
  // removes the link the first run left.
  CreateProgramGroupShortcuts(machine.platform, kUserLinkFolders, german, "Aurora",
                              "C:\\S\\uninstall Aurora.exe", "C:\\Windows\\System32\\Aurora.scr",
                              false, false);
  EXPECT_FALSE(machine.files.HasFile(select));
  CreateProgramGroupShortcuts(machine.platform, kUserLinkFolders, german, "Aurora",
                              "C:\\S\\uninstall Aurora.exe", "C:\\S\\Aurora.scr", false, true);
  // Removal takes the selecting link too and then the emptied group folder.
  EXPECT_TRUE(RemoveProgramGroup(machine.platform, german, "Aurora"));
  EXPECT_FALSE(machine.files.HasFile(select));
  EXPECT_FALSE(machine.files.HasFolder(std::string(kPrograms) + "\\Aurora"));
}

}  // namespace
}  // namespace scrsetup
