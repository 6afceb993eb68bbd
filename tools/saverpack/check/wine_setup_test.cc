/*
 * Checks MakeProfileFoldersReal on a prefix laid out by hand in a temporary folder. Links at
 * several depths below a user's folder must become empty real folders. The users' own entries, the
 * prefix's real files and the files the links pointed at must all stay. A prefix that does not
 * exist must leave the temporary folder as it was.
 */
#include "saverpack/check/wine_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "saverpack/test_support.h"

namespace saverpack {
namespace {

namespace fs = std::filesystem;

TEST(WineSetup, ProfileLinksBecomeEmptyFoldersAndWhatTheyNamedStays) {
  testing::TempFolder folder;
  const fs::path home = folder.Path("home");
  const fs::path user = fs::path(folder.Path("prefix")) / "drive_c/users/tester";
  fs::create_directories(home / "Documents");
  testing::WriteFile((home / "Documents/kept.txt").string(), "mine");
  fs::create_directories(user / "AppData/Roaming/Microsoft/Windows");
  testing::WriteFile((user / "AppData/own.ini").string(), "x");
  fs::create_directory_symlink(home / "Documents", user / "Documents");
  // A link three real folders deep: it is found only because the walk goes down through real
  // folders.
  fs::create_directory_symlink(home, user / "AppData/Roaming/Microsoft/Windows/Templates");
  // Public sits at depth 0 below drive_c/users, so it must still be a link afterwards.
  fs::create_directory_symlink(home, fs::path(folder.Path("prefix")) / "drive_c/users/Public");

  MakeProfileFoldersReal(folder.Path("prefix"));

  for (const fs::path& made : {user / "Documents", user / "AppData/Roaming/Microsoft/Windows/Templates"}) {
    EXPECT_FALSE(fs::is_symlink(made)) << made;
    EXPECT_TRUE(fs::is_directory(made)) << made;
    EXPECT_TRUE(fs::is_empty(made)) << made;
  }
  // A user's own folder, not a link in it, is left as it is.
  EXPECT_TRUE(fs::is_symlink(fs::path(folder.Path("prefix")) / "drive_c/users/Public"));
  EXPECT_TRUE(fs::exists(user / "AppData/own.ini"));
  // Removing a link removes only the link, so the file in the folder it named is still there.
  EXPECT_TRUE(fs::exists(home / "Documents/kept.txt"));
}

TEST(WineSetup, AMissingPrefixChangesNothing) {
  testing::TempFolder folder;
  MakeProfileFoldersReal(folder.Path("none"));
  // The walk fails at its start on the missing users folder, so there are no links to replace and
  // no folder is made.
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace saverpack
