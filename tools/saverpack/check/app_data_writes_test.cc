/*
 * Tests that SuggestedLeftover and InUserAppData pick out only a user's roaming or local
 * application data, ignoring case, and skip shared folders and other places. Also tests that
 * JudgeAppDataWrites stays ok when nothing stays, and warns otherwise, naming the fix only for a
 * package that lists no leftovers.
 */
#include "saverpack/check/app_data_writes.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

TEST(AppDataWrites, TellsTheUsersApplicationDataFromEverythingElse) {
  const struct {
    const char* path;
    const char* suggestion;  // "": not in the user's application data
  } cases[] = {
      {"users/tester/AppData/Roaming/Aurora/settings.ini", "%APPDATA%\\Aurora"},
      {"users/tester/appdata/local/Maker/Aurora/cache.bin", "%LOCALAPPDATA%\\Maker"},
      {"users/tester/AppData/Roaming/aurora.ini", "%APPDATA%\\aurora.ini"},
      {"users/tester/AppData/Local/Temp/probe.log", ""},
      {"users/tester/AppData/Roaming/Microsoft/Windows/Recent/x.lnk", ""},
      {"users/tester/AppData/Roaming", ""},
      {"users/tester/Documents/Aurora.ini", ""},
      {"users/Public/Desktop/x.lnk", ""},
      {"windows/win.ini", ""},
      {"Program Files/Aurora/AppData/Roaming/x", ""},
  };
  // Covers a file directly under Roaming, which suggests the file itself, and the Roaming folder
  // alone, which suggests nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // InUserAppData must be true exactly when the case expects a suggestion.
    EXPECT_EQ(InUserAppData(c.path), *c.suggestion != '\0');
    EXPECT_EQ(SuggestedLeftover(c.path), c.suggestion);
  }
}

TEST(AppDataWrites, WarnsWithTheFixWhenTheRemovalLeavesThem) {
  const std::string ini = "users/tester/AppData/Roaming/Aurora/settings.ini";
  const std::string cache = "users/tester/AppData/Local/Aurora/cache.bin";

  CheckLine nothing = JudgeAppDataWrites("removal", {}, {}, 0);
  EXPECT_EQ(nothing.status, CheckStatus::kOk);
  EXPECT_EQ(nothing.evidence, "it wrote nothing there");

  // Everything removed is ok. `listed` matters only when something stays.
  CheckLine removed = JudgeAppDataWrites("removal", {ini, cache}, {}, 2);
  EXPECT_EQ(removed.status, CheckStatus::kOk);
  EXPECT_EQ(removed.evidence, ini + ": removed\n" + cache + ": removed");

  // Both suggestions come in the order the files were written.
  CheckLine none_listed = JudgeAppDataWrites("removal", {ini, cache}, {ini, cache}, 0);
  EXPECT_EQ(none_listed.status, CheckStatus::kWarning);
  EXPECT_EQ(none_listed.evidence,
            ini + ": kept\n" + cache +
                ": kept\nthe package removes none of it: build with --remove-on-uninstall "
                "'%APPDATA%\\Aurora' --remove-on-uninstall '%LOCALAPPDATA%\\Aurora'");

  // The package lists one leftover but the cache stayed, so the warning names no fix.
  CheckLine missed = JudgeAppDataWrites("removal", {ini, cache}, {cache}, 1);
  EXPECT_EQ(missed.status, CheckStatus::kWarning);
  EXPECT_NE(missed.evidence.find(ini + ": removed\n" + cache + ": kept"), std::string::npos);
  EXPECT_NE(missed.evidence.find("list does not take it"), std::string::npos);
}

}  // namespace
}  // namespace saverpack
