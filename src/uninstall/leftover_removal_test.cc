/*
 * Drives leftover removal end to end. Each test seeds the fake user's roaming and local
 * application-data folders, then quietly installs a package whose language block lists leftovers.
 * It then runs the written uninstaller quietly with a log, and compares what remains on disk with
 * the "leftover" log lines. Each line carries the outcome, the listed text and the resolved path,
 * one line per listed entry in list order. The cases cover nested folders, links inside and on the
 * way to a leftover, refused entries, a file that cannot be deleted, and a package without a list.
 */
#include "uninstall/leftover_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entry/program.h"
#include "fake/fake_machine.h"
#include "fake/package_builder.h"
#include "package/leftovers.h"
#include "platform/run_flags.h"

namespace scrsetup {
namespace {

using testing::FakeMachine;
using testing::PackageBuilder;

// The fake user's roots for %APPDATA% and %LOCALAPPDATA%. RemoveLeftover adds a backslash and the
// listed relative part to them.
constexpr char kRoaming[] = "C:\\Users\\Tester\\AppData\\Roaming";
constexpr char kLocal[] = "C:\\Users\\Tester\\AppData\\Local";
// Where the quiet installation into C:\Savers writes the uninstaller; InstallAndRemove then runs
// it.
constexpr char kUninstaller[] = "C:\\Savers\\uninstall Aurora.exe";
// Its folder is created in InstallAndRemove before the uninstaller runs with "-log".
constexpr char kLog[] = "C:\\Logs\\run.log";

// A package listing `leftovers` after its table (none: no table at all).
PackageBuilder PackageRemoving(const std::vector<std::string>& leftovers, std::string table) {
  PackageBuilder package = testing::RegisteringPackage();
  package.language = table + (leftovers.empty() ? "" : LeftoversSection(table, leftovers));
  return package;
}

// Installs `package` quietly into C:\Savers, then removes it quietly with a
// log; the log's lines that start with `step`.
std::vector<std::string> InstallAndRemove(FakeMachine& machine, const PackageBuilder& package,
                                          std::string_view step = "leftover\t") {
  // The package, with its check bytes, becomes the setup program's own file.
  machine.files.AddFile(machine.files.program_path, package.CheckedBytes({}));
  machine.files.AddFolder("C:\\Logs");
  EXPECT_EQ(RunProgram(machine.platform, "setup.exe -quiet C:\\Savers"), kExitOk);
  EXPECT_TRUE(machine.files.HasFile(kUninstaller));
  // The second run starts from the uninstaller, with a fresh application so no state of the
  // installing run carries over.
  machine.files.program_path = kUninstaller;
  machine.app = testing::FakeApplication();
  // -quiet skips the confirmation; "x" only fills the program-name slot.
  EXPECT_EQ(RunProgram(machine.platform, std::string("x -quiet -log ") + kLog), kExitOk);
  std::vector<std::string> lines;
  const std::string& text = machine.files.Contents(kLog);
  // Lines are split on CRLF and kept only when they begin with `step`, so a last line without CRLF
  // is not collected.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (text.compare(start, step.size(), step) == 0) lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(LeftoverRemoval, RemovesEachListedFileOrFolderForTheUserAndNothingBeside) {
  FakeMachine machine;
  const std::string aurora = std::string(kRoaming) + "\\Aurora";
  machine.files.AddFile(aurora + "\\settings.ini", "speed=3");
  machine.files.AddFile(aurora + "\\Themes\\Night\\sky.dat", "x");
  machine.files.AddFolder(aurora + "\\Empty");
  // Shares the listed folder's name as a prefix but is not listed; the removal works on whole
  // names only.
  machine.files.AddFile(std::string(kRoaming) + "\\Aurora2\\settings.ini", "other saver");
  machine.files.AddFile(std::string(kLocal) + "\\Maker\\cache.bin", "cache");
  // Sits beside a listed file in the same folder; only the listed file goes.
  machine.files.AddFile(std::string(kLocal) + "\\Maker\\keep.bin", "the maker's other program");

  const std::vector<std::string> log = InstallAndRemove(
      machine, PackageRemoving({"%APPDATA%\\Aurora", "%LOCALAPPDATA%\\Maker\\cache.bin",
                                "%LOCALAPPDATA%\\Maker\\Gone"},
                               "Setup\r\nBack=Back\r\n"));

  // The folder goes with its nested and empty subfolders: RemoveTree removes the children first,
  // then the emptied folder.
  EXPECT_FALSE(machine.files.HasFolder(aurora));
  EXPECT_FALSE(machine.files.HasFile(std::string(kLocal) + "\\Maker\\cache.bin"));
  EXPECT_TRUE(machine.files.HasFile(std::string(kRoaming) + "\\Aurora2\\settings.ini"));
  EXPECT_TRUE(machine.files.HasFile(std::string(kLocal) + "\\Maker\\keep.bin"));
  // Lines follow the list's order. A listed path that does not exist is logged as missing, not as
  // kept.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "leftover\tremoved\t%APPDATA%\\Aurora\t" + aurora,
                     "leftover\tremoved\t%LOCALAPPDATA%\\Maker\\cache.bin\t" + std::string(kLocal) +
                         "\\Maker\\cache.bin",
                     "leftover\tmissing\t%LOCALAPPDATA%\\Maker\\Gone\t" + std::string(kLocal) +
                         "\\Maker\\Gone",
                 }));
  // The screensaver file is gone too, so the leftover step does not change the rest of the
  // removal.
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora.scr"));
}

// A link is removed itself; what it points to, outside the user's folder
// or inside it, stays. A link on the way to a leftover ends its removal.
TEST(LeftoverRemoval, FollowsNoLinkOutOfTheUsersFolder) {
  FakeMachine machine;
  const std::string aurora = std::string(kRoaming) + "\\Aurora";
  machine.files.AddFile("C:\\Windows\\System32\\config.sys", "system");
  machine.files.AddFile("D:\\Data\\precious.doc", "the user's work");
  machine.files.AddFile(aurora + "\\settings.ini", "speed=3");
  // A link inside the listed folder: KindOf reports it as a link, so RemoveLink removes it and its
  // target is never listed.
  machine.files.AddLink(aurora + "\\System", "C:\\Windows\\System32");
  machine.files.AddLink(aurora + "\\Docs\\precious.doc", "D:\\Data\\precious.doc");
  // A link on the way to the second entry. RemoveBelow checks each folder after the root and stops
  // with "kept" at this one.
  machine.files.AddLink(std::string(kLocal) + "\\Maker", "C:\\Windows");
  machine.files.AddFile("C:\\Windows\\Aurora\\cache.bin", "not the user's");
  // The listed entry is itself a link: it is removed and logged as removed, and D:\Data stays.
  machine.files.AddLink(std::string(kLocal) + "\\Whole", "D:\\Data");

  const std::vector<std::string> log = InstallAndRemove(
      machine, PackageRemoving({"%APPDATA%\\Aurora", "%LOCALAPPDATA%\\Maker\\Aurora",
                                "%LOCALAPPDATA%\\Whole"},
                               ""));

  EXPECT_FALSE(machine.files.HasFolder(aurora));
  EXPECT_FALSE(machine.files.HasLink(aurora + "\\System"));
  EXPECT_TRUE(machine.files.HasFile("C:\\Windows\\System32\\config.sys"));
  EXPECT_TRUE(machine.files.HasFile("D:\\Data\\precious.doc"));
  EXPECT_TRUE(machine.files.HasFile("C:\\Windows\\Aurora\\cache.bin"));
  EXPECT_TRUE(machine.files.HasLink(std::string(kLocal) + "\\Maker"));
  EXPECT_FALSE(machine.files.HasLink(std::string(kLocal) + "\\Whole"));
  // listed_folders records each folder whose entries were read; none may lie under the System
  // link.
  for (const std::string& listed : machine.files.listed_folders) {
    EXPECT_EQ(listed.find("System"), std::string::npos) << "listed through a link: " << listed;
  }
  EXPECT_EQ(log, (std::vector<std::string>{
                     "leftover\tremoved\t%APPDATA%\\Aurora\t" + aurora,
                     "leftover\tkept\t%LOCALAPPDATA%\\Maker\\Aurora\t" + std::string(kLocal) +
                         "\\Maker\\Aurora",
                     "leftover\tremoved\t%LOCALAPPDATA%\\Whole\t" + std::string(kLocal) + "\\Whole",
                 }));
}

// What cannot be removed stays and is logged; the rest goes, and the
// removal ends as it would have.
TEST(LeftoverRemoval, AFailureIsLoggedAndTheRemovalStillSucceeds) {
  FakeMachine machine;
  const std::string aurora = std::string(kRoaming) + "\\Aurora";
  machine.files.AddFile(aurora + "\\held.ini", "open elsewhere");
  machine.files.AddFile(aurora + "\\other.ini", "x");
  machine.files.AddFile(std::string(kLocal) + "\\Aurora\\cache.bin", "x");
  // RemoveFile fails on this file. RemoveTree still tries its sibling, because the recursive call
  // comes before all_gone in the expression, then cannot remove the non-empty folder and logs
  // "kept".
  machine.files.Entry(aurora + "\\held.ini").read_only = true;
  // A list a hand-made package carries: judged again, never followed.
  PackageBuilder package = PackageRemoving({}, "Setup\r\n");
  package.language += "ScrSetup leftovers\r\nRemove=%APPDATA%\\Aurora\r\n"
                      "Remove=%APPDATA%\\..\\..\\..\\..\\Windows\r\nRemove=C:\\Windows\r\n"
                      "Remove=%LOCALAPPDATA%\\Aurora\r\n";

  const std::vector<std::string> log = InstallAndRemove(machine, package);

  EXPECT_TRUE(machine.files.HasFile(aurora + "\\held.ini"));
  EXPECT_FALSE(machine.files.HasFile(aurora + "\\other.ini"));
  EXPECT_FALSE(machine.files.HasFolder(std::string(kLocal) + "\\Aurora"));
  // Refused texts fail FindLeftoverFault and get no path, so their lines end with an empty field
  // and nothing outside the user's folders is touched.
  EXPECT_TRUE(machine.files.HasFolder("C:\\Windows"));
  EXPECT_FALSE(machine.files.HasFile("C:\\Savers\\Aurora.scr"));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "leftover\tkept\t%APPDATA%\\Aurora\t" + aurora,
                     "leftover\trefused\t%APPDATA%\\..\\..\\..\\..\\Windows\t",
                     "leftover\trefused\tC:\\Windows\t",
                     "leftover\tremoved\t%LOCALAPPDATA%\\Aurora\t" + std::string(kLocal) + "\\Aurora",
                 }));
}

// Without a list nothing under the user's folders is looked at.
TEST(LeftoverRemoval, APackageWithoutTheListTouchesNothingThere) {
  FakeMachine machine;
  machine.files.AddFile(std::string(kRoaming) + "\\Aurora\\settings.ini", "x");
  const std::vector<std::string> log =
      InstallAndRemove(machine, PackageRemoving({}, "Setup\r\nBack=Back\r\n"));
  // Without a section no leftover is handed on, so no line is logged and no folder is listed.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(machine.files.HasFile(std::string(kRoaming) + "\\Aurora\\settings.ini"));
  EXPECT_TRUE(machine.files.listed_folders.empty());
}

}  // namespace
}  // namespace scrsetup
