/*
 * Tests WineLoadErrors on captured Wine output and InstalledScreensavers on hand-built file trees.
 */
#include "saverpack/check/screensaver_run.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(ScreensaverRun, WineNamesTheMissingDll) {
  const std::string messages =
      "0024:err:module:import_dll Library libstdc++-6.dll (which is needed by "
      "L\"C:\\\\windows\\\\system32\\\\stars.scr\") not found\r\n"
      "0024:err:module:import_dll Library libgcc_s_seh-1.dll (which is needed by "
      "L\"C:\\\\windows\\\\system32\\\\stars.scr\") not found\n"
      "0024:err:module:LdrInitializeThunk Importing dlls for L\"stars.scr\" failed, status "
      "c0000135\n";
  // Only the two import_dll lines come back: the text after their prefix, with the \r of the CRLF
  // ending trimmed. The LdrInitializeThunk line is dropped because import lines were found.
  EXPECT_EQ(WineLoadErrors(messages),
            (std::vector<std::string>{
                "Library libstdc++-6.dll (which is needed by "
                "L\"C:\\\\windows\\\\system32\\\\stars.scr\") not found",
                "Library libgcc_s_seh-1.dll (which is needed by "
                "L\"C:\\\\windows\\\\system32\\\\stars.scr\") not found"}));
  // Without a missing DLL, the error lines themselves; nothing from quiet runs.
  EXPECT_EQ(WineLoadErrors("fixme:x\n0030:err:seh:start a crash\n"),
            std::vector<std::string>{"err:seh:start a crash"});
  EXPECT_TRUE(WineLoadErrors("").empty());
}

TEST(ScreensaverRun, InstalledScreensaversAreTheScrFilesAdded) {
  FileTree before{{"windows", {true, 0}}, {"windows/system32/old.scr", {false, 5}}};
  FileTree after = before;
  // Only Stars.SCR qualifies: readme.txt lacks the extension, x.scr is a folder and old.scr was
  // there before.
  after["windows/system32/Stars.SCR"] = {false, 10};
  after["Program Files/Stars/readme.txt"] = {false, 3};
  after["Program Files/Stars/x.scr"] = {true, 0};  // a folder
  EXPECT_EQ(InstalledScreensavers(before, after),
            std::vector<std::string>{"C:\\windows\\system32\\Stars.SCR"});
}

}  // namespace
}  // namespace saverpack
