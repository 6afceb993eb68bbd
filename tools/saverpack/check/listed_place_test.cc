/*
 * Tests the choice of listed folder by architecture and prefix, the system folder test, and the
 * screensaver place judgement over a table of cases, each checked for its status and a phrase of
 * its evidence.
 */
#include "saverpack/check/listed_place.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(ListedPlace, TheListedFolderFollowsTheArchitectureAndThePrefix) {
  // SysWOW64 in mixed case must still be found.
  FileTree wow64{{"windows", {true, 0}}, {"windows/system32", {true, 0}},
                 {"windows/SysWOW64", {true, 0}}};
  FileTree plain{{"windows", {true, 0}}, {"windows/system32", {true, 0}}};
  EXPECT_EQ(ListedFolder(true, wow64), "c:\\windows\\syswow64\\");
  EXPECT_EQ(ListedFolder(false, wow64), "c:\\windows\\system32\\");
  // Without SysWOW64 on the prefix an x86 package is listed from System32.
  EXPECT_EQ(ListedFolder(true, plain), "c:\\windows\\system32\\");
  EXPECT_TRUE(InSystemFolder("windows/System32/Aurora.scr"));
  EXPECT_TRUE(InSystemFolder("Windows/syswow64/Aurora.scr"));
  EXPECT_FALSE(InSystemFolder("windows/Aurora.scr"));
  EXPECT_FALSE(InSystemFolder("Program Files/windows/system32/Aurora.scr"));
}

TEST(ListedPlace, JudgesWhereTheScreensaverWentAndThePathRecorded) {
  constexpr char kListed[] = "c:\\windows\\system32\\";
  const std::string in_list = "C:\\windows\\system32\\Aurora.scr";
  const std::string beside = "C:\\Program Files\\Aurora\\Aurora.scr";
  const std::string deeper = "C:\\windows\\system32\\sub\\Aurora.scr";
  // Each case gives the .scr files installed, the expectation, the DisplayIcon recorded ("" for
  // none), and the status and phrase the line must hold. A recorded path differing only in case
  // passes; a file one folder below System32 is not listed and fails; a listed file whose recorded
  // path is another fails.
  const struct {
    const char* name;
    std::vector<std::string> installed;
    PlaceExpectation expected;
    std::string recorded;
    CheckStatus status;
    const char* said;
  } cases[] = {
      {"in the list as asked", {in_list}, {true, true}, "c:\\WINDOWS\\system32\\aurora.scr",
       CheckStatus::kOk, "in the list"},
      {"asked, could write, put elsewhere", {beside}, {true, true}, beside, CheckStatus::kFailed,
       "could write it"},
      {"a folder below is not listed", {deeper}, {true, true}, deeper, CheckStatus::kFailed,
       "only while it is the one selected"},
      {"asked, could not write", {beside}, {true, false}, beside, CheckStatus::kOk,
       "link selects it again"},
      {"installation folder by choice", {beside}, {false, true}, beside, CheckStatus::kWarning,
       "--screensaver-folder system"},
      {"installation folder, user scope", {beside}, {false, false}, "", CheckStatus::kOk,
       "only while it is the one selected"},
      {"recorded path is another", {in_list}, {true, true}, beside, CheckStatus::kFailed,
       "(another path)"},
      {"nothing installed", {}, {true, true}, "", CheckStatus::kFailed, "no .scr file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckLine line = JudgeScreensaverPlace("administrator", c.installed, kListed, c.expected,
                                                 c.recorded);
    EXPECT_EQ(line.stage, "administrator");
    EXPECT_EQ(line.status, c.status);
    // The phrase shows which branch of the judgement wrote the evidence.
    EXPECT_NE(line.evidence.find(c.said), std::string::npos) << line.evidence;
  }
}

}  // namespace
}  // namespace saverpack
