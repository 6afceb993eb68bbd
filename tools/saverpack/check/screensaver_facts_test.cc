/*
 * Checks that ScreensaverFacts gives only the installed-names line while imports are unread, and a
 * second DLL line once they are read. That line fails only after DLLs outside Windows join the
 * plain or delay imports.
 */
#include "saverpack/check/screensaver_facts.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(ScreensaverFacts, InstalledNamesAndDllsWindowsLacks) {
  PackageReport report;
  report.record = scrsetup::EmptyRecord();
  ASSERT_TRUE(scrsetup::SetFieldText(report.record.ScreensaverFile, "ssstars_opengl.scr", true));
  PackageCodePage code_page;
  ASSERT_FALSE(PackageCodePage::Open(1252, code_page));

  // Imports not read (a placeholder, or too large): no line on them.
  std::vector<CheckLine> lines = ScreensaverFacts(report, code_page);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].stage, "package");
  EXPECT_EQ(lines[0].status, CheckStatus::kOk);
  // The long name keeps its full form on the older versions and is cut to the 8 characters
  // "ssstars_" plus ".scr" on the newer ones, so NamesDiffer adds the hint.
  EXPECT_EQ(lines[0].evidence,
            "'ssstars_opengl.scr' on Windows 95, 98, Me and NT 4.0; 'ssstars_.scr' on Windows "
            "2000, XP, Vista, 7, 8, 10 and 11; a name of at most 8 letters and digits stays the "
            "same everywhere");

  report.imports_read = true;
  report.imports.emplace();
  report.imports->imports = {"KERNEL32.dll", "opengl32.dll"};
  lines = ScreensaverFacts(report, code_page);
  ASSERT_EQ(lines.size(), 2u);
  // KERNEL32.dll and opengl32.dll are both DLLs Windows has, so the DLL line is ok.
  EXPECT_EQ(lines[1].status, CheckStatus::kOk);

  report.imports->imports.push_back("libstdc++-6.dll");
  // A delay import counts as much as a plain one: the evidence names libstdc++-6.dll and
  // libgcc_s_seh-1.dll together.
  report.imports->delay_imports = {"libgcc_s_seh-1.dll"};
  lines = ScreensaverFacts(report, code_page);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].status, CheckStatus::kFailed);
  EXPECT_NE(lines[1].evidence.find("the screensaver needs libstdc++-6.dll and libgcc_s_seh-1.dll"),
            std::string::npos)
      << lines[1].evidence;
  EXPECT_NE(lines[1].evidence.find("-static for mingw-w64"), std::string::npos);
}

}  // namespace
}  // namespace saverpack
