/*
 * Tests InstalledNames on sample names under code page 1252 and checks the authored and short name
 * of each group. It also checks that NamesDiffer agrees with whether those two names differ, and
 * that StableFileName's suggestion comes through the rule unchanged. A second test passes a
 * Shift-JIS name under code page 932.
 */
#include "saverpack/screensaver/installed_names.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

// A failed SetFieldText is flagged by EXPECT_TRUE, but the record is still returned, so the test
// goes on with it.
scrsetup::SetupRecord RecordNaming(const std::string& file_name) {
  scrsetup::SetupRecord record = scrsetup::EmptyRecord();
  EXPECT_TRUE(scrsetup::SetFieldText(record.ScreensaverFile, file_name, true));
  return record;
}

TEST(InstalledNames, PerVersionClassWithAStableSuggestion) {
  struct Case {
    std::string authored;
    // The name the rule is expected to give the second group; it equals authored where the rule
    // leaves the name alone.
    std::string short_name;
    std::string stable;
  } cases[] = {
      {"ssstars_opengl.scr", "ssstars_.scr", "ssstarso.scr"},
      {"DOOM Screen Saver.scr", "DOOM_Scr.scr", "DOOMScre.scr"},
      {"Aquarium.scr", "Aquarium.scr", "Aquarium.scr"},
      {"my-sv.scr", "my_sv.scr", "mysv.scr"},
      {"___.scr", "___.scr", "saver.scr"},
  };
  for (const Case& c : cases) {
    const std::vector<InstalledName> names = InstalledNames(RecordNaming(c.authored), 1252);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].versions, "Windows 95, 98, Me and NT 4.0");
    EXPECT_EQ(names[0].name, c.authored);
    EXPECT_EQ(names[1].versions, "Windows 2000, XP, Vista, 7, 8, 10 and 11");
    EXPECT_EQ(names[1].name, c.short_name) << c.authored;
    // The expected result comes from the case table itself, so each row checks both outcomes of
    // NamesDiffer.
    EXPECT_EQ(NamesDiffer(names), c.authored != c.short_name) << c.authored;
    EXPECT_EQ(StableFileName(c.authored), c.stable);
    // The suggestion is one the rule leaves as it is.
    EXPECT_FALSE(NamesDiffer(InstalledNames(RecordNaming(c.stable), 1252))) << c.stable;
  }
}

TEST(InstalledNames, DoubleByteNamesWalkedByCharacters) {
  // Two Shift-JIS characters whose second bytes are "\" (0x5C) and a digit.
  const std::string name = "\x95\x5C\x83\x31long.scr";
  // Code page 932 gives the rule Shift-JIS lead bytes, so it walks this name by characters rather
  // than by bytes.
  const std::vector<InstalledName> names = InstalledNames(RecordNaming(name), 932);
  EXPECT_EQ(names[1].name, "___1long.scr");
}

}  // namespace
}  // namespace saverpack
