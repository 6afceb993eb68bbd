/*
 * Tests the rounding of ProgressPercent, the uninstaller and readme names in English, German and
 * Shift-JIS tables, the cut of numbered names that keeps double-byte characters whole, and
 * DeleteIfExists on absent, plain, read-only and held files.
 */
#include "install/target_file.h"

#include <gtest/gtest.h>

#include "fake/fake_machine.h"

namespace scrsetup {
namespace {

TEST(ProgressPercent, RoundsToNearestWithHalvesToEven) {
  struct Case {
    int64_t position, size;
    int expected;
  } cases[] = {
      {1, 200, 0}, {3, 200, 2}, {5, 200, 2}, {7, 200, 4}, {2, 3, 67}, {1, 3, 33},
      {200, 200, 100}, {0, 200, 0}, {0, 0, 0}, {int64_t{3} << 40, int64_t{4} << 40, 75},
      // Beyond 32 bits, halves included: 2^33 + 2^32 of 2^34 + 2^35 is 25 %.
      {(int64_t{1} << 33) + (int64_t{1} << 32), (int64_t{1} << 34) + (int64_t{1} << 35), 25},
      {int64_t{1} << 36, (int64_t{1} << 36) * 8, 12}, {(int64_t{1} << 36) * 3, (int64_t{1} << 36) * 8, 38},
      {(int64_t{1} << 36) - 1, int64_t{1} << 36, 100}, {-5, 200, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.position, c.size), c.expected) << c.position << "/" << c.size;
  }
}

TEST(TargetFile, UninstallerAndReadmeNames) {
  testing::FakeSystemInfo system;
  const PathRules paths(system);
  LanguageTable english;
  EXPECT_EQ(UninstallerFileName(english, paths, "Aurora.scr"), "uninstall Aurora.exe");
  EXPECT_EQ(UninstallerFileName(english, paths, "NoDot"), "uninstall NoDot.exe");
  EXPECT_EQ(ReadmeFileName(english, "Aurora"), "Aurora Readme.txt");
  LanguageTable german;
  german.LoadLanguageTable("Setup\r\nUninstall=DEINSTALLATION\r\nReadme=Liesmich", "Setup");
  EXPECT_EQ(UninstallerFileName(german, paths, "Aurora.scr"), "deinstallation Aurora.exe");
  EXPECT_EQ(ReadmeFileName(german, "Aurora"), "Aurora Liesmich.txt");
}

// Shift-JIS "\x83\x41" (a katakana A) has the "A" byte as its second byte:
// lowering or cutting by bytes would turn it into another or a broken character.
TEST(TargetFile, DoubleByteCharactersStayWhole) {
  testing::FakeSystemInfo system;
  // Code page 932 makes PathRules treat Shift-JIS lead bytes as the start of two-byte characters.
  system.code_page = 932;
  const PathRules paths(system);
  LanguageTable japanese;
  japanese.LoadLanguageTable("Setup\r\nUninstall=\x83\x41\x83\x93X", "Setup");
  // Only the single-byte "X" is lowered; the "A" byte inside each double-byte character stays.
  EXPECT_EQ(UninstallerFileName(japanese, paths, "Aurora.scr"), "\x83\x41\x83\x93x Aurora.exe");

  testing::FakeFileSystem files;
  const std::string folder = "C:\\S\\";
  const std::string name = "\x83\x41\x83\x41\x83\x41\x83\x41.scr";  // 4 characters, 8 bytes
  files.AddFile(folder + name, "old");
  std::string target = folder + name;
  ChooseTargetFileName(files, paths, japanese, {}, target, folder);
  // Base of 8 bytes plus "1" is 9, over 8, so one whole two-byte character goes, leaving 6 bytes
  // plus "1".
  EXPECT_EQ(target, folder + "\x83\x41\x83\x41\x83\x41" "1.scr");
}

TEST(TargetFile, DeleteIfExistsOnlyDeletesFreeFiles) {
  testing::FakeFileSystem files;
  EXPECT_TRUE(DeleteIfExists(files, "C:\\none.scr"));
  files.AddFile("C:\\a.scr", "a");
  EXPECT_TRUE(DeleteIfExists(files, "C:\\a.scr"));
  EXPECT_FALSE(files.HasFile("C:\\a.scr"));
  files.AddFile("C:\\ro.scr", "r");
  files.Entry("C:\\ro.scr").read_only = true;
  EXPECT_FALSE(DeleteIfExists(files, "C:\\ro.scr"));
  files.AddFile("C:\\busy.scr", "b");
  // Held open with read sharing only, so opening it for update fails and the file stays.
  auto held = files.OpenForReading("C:\\busy.scr", ShareMode::kRead);
  EXPECT_FALSE(DeleteIfExists(files, "C:\\busy.scr"));
  EXPECT_TRUE(files.HasFile("C:\\busy.scr"));
}

}  // namespace
}  // namespace scrsetup
