/*
 * Checks the leftover rules from both sides. Each text is judged by ParseLeftover and by
 * LeftoverProblem, which must agree, and a sound one must be written back by LeftoverText as its
 * root's variable plus the relative part. A second test builds a language block with
 * LeftoversSection and reads it back with HoldsLeftovers, ReadLeftovers and a LanguageTable. It
 * shows that the section stays out of the table's sight, that only Remove keys under the heading
 * count, and that reading stops at kMaxLeftovers.
 */
#include "package/leftovers.h"

#include <gtest/gtest.h>

#include "lang/language_table.h"

namespace scrsetup {
namespace {

// Each case gives a fragment that LeftoverProblem's words must contain. When problem is null, the
// case gives instead the root and relative part expected; a relative of nullptr skips the
// comparison of the parts, as for the 200-byte name.
TEST(Leftovers, OnlyAPathUnderTheUsersApplicationDataIsOne) {
  // 1252 walks every byte as one character. 932 lets the japanese case read a lead byte and the
  // byte after it as one character, so that second byte is no separator.
  CodePageLeadBytes western(1252), japanese(932);
  struct Case {
    std::string text;
    const char* problem;  // nullptr: a leftover
    LeftoverRoot root = LeftoverRoot::kAppData;
    const char* relative = "";
    LeadByteTest* lead = nullptr;
  } cases[] = {
      {"%APPDATA%\\Aurora", nullptr, LeftoverRoot::kAppData, "Aurora"},
      {"%appdata%\\Aurora\\settings.ini", nullptr, LeftoverRoot::kAppData, "Aurora\\settings.ini"},
      {"%LocalAppData%\\Maker\\Aurora", nullptr, LeftoverRoot::kLocalAppData, "Maker\\Aurora"},
      // The second byte of this double-byte character is a "\", not a separator.
      {"%APPDATA%\\\x95\x5c", nullptr, LeftoverRoot::kAppData, "\x95\x5c", &japanese},
      {"", "is not under %APPDATA% or %LOCALAPPDATA%"},
      {"C:\\Users\\Tester\\AppData\\Roaming\\Aurora", "is not under %APPDATA%"},
      {"\\\\server\\share\\Aurora", "is not under %APPDATA%"},
      {"Aurora", "is not under %APPDATA%"},
      {"%USERPROFILE%\\Aurora", "is not under %APPDATA%"},
      {"%APPDATA%Aurora", "is not under %APPDATA%"},
      {"%TEMP%\\..\\Aurora", "is not under %APPDATA%"},
      {"%APPDATA%", "names the user's whole application data folder"},
      {"%LOCALAPPDATA%\\", "names the user's whole application data folder"},
      {"%APPDATA%\\..", "has a '..' component"},
      {"%APPDATA%\\Aurora\\..\\..\\Windows", "has a '..' component"},
      {"%APPDATA%\\.\\Aurora", "has a '.' component"},
      {"%APPDATA%\\Aurora\\", "has an empty name"},
      {"%APPDATA%\\\\Aurora", "has an empty name"},
      {"%APPDATA%\\Aurora\\*.ini", "holds '*'"},
      {"%APPDATA%\\Auror?", "wildcards are not taken"},
      {"%APPDATA%\\C:\\Windows", "holds ':'"},
      {"%APPDATA%\\Aurora/..", "holds '/'"},
      {"%APPDATA%\\%USERNAME%", "holds '%'"},
      {"%APPDATA%\\CON", "is a device name"},
      {"%APPDATA%\\Aurora.", "ends in a dot"},
      {"%APPDATA%\\Microsoft", "'Microsoft' is a folder the system and other programs share"},
      {"%LOCALAPPDATA%\\temp\\Aurora", "'temp' is a folder the system"},
      {"%LOCALAPPDATA%\\Programs\\Aurora", "'Programs' is a folder"},
      {"%APPDATA%\\Aurora\\Microsoft", nullptr, LeftoverRoot::kAppData, "Aurora\\Microsoft"},
      {"%APPDATA%\\" + std::string(kMaxLeftoverLength, 'a'), nullptr, LeftoverRoot::kAppData,
       nullptr},
      {"%APPDATA%\\" + std::string(kMaxLeftoverLength + 1, 'a'), "is more than 200 bytes long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A case without its own lead-byte test is walked as code page 1252.
    LeadByteTest& lead = c.lead ? *c.lead : western;
    const std::optional<std::string> problem = LeftoverProblem(c.text, lead);
    const std::optional<Leftover> leftover = ParseLeftover(c.text, lead);
    // The installer's test and the words must agree: there is a problem exactly when no leftover
    // is parsed.
    EXPECT_EQ(problem.has_value(), !leftover.has_value());
    if (c.problem) {
      ASSERT_TRUE(problem);
      // Only a fragment is matched, so the rest of a problem's sentence can be reworded without
      // breaking the case.
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
      continue;
    }
    ASSERT_TRUE(leftover) << problem.value_or("");
    EXPECT_EQ(leftover->root, c.root);
    // The 200-byte case sets relative to nullptr: its root is checked, its text is not compared.
    if (!c.relative) continue;
    EXPECT_EQ(leftover->relative, c.relative);
    // Writing back uses LeftoverVariable, not the variable as typed.
    // "%appdata%\Aurora\settings.ini" parses to kAppData and is written
    // "%APPDATA%\Aurora\settings.ini".
    EXPECT_EQ(LeftoverText(*leftover), std::string(LeftoverVariable(c.root)) + "\\" + c.relative);
  }
}

TEST(Leftovers, TravelAfterTheTablesAndNoReaderOfTablesSeesThem) {
  // The table ends without a line break, so LeftoversSection must put "\r\n" before its heading,
  // as the expected block shows.
  const std::string table = "Setup\r\nBack=Zur\xfc" "ck";  // no final line break
  const std::string block =
      table + LeftoversSection(table, {"%APPDATA%\\Aurora", "%LOCALAPPDATA%\\Aurora\\x=y.dat"});
  EXPECT_EQ(block, table + "\r\nScrSetup leftovers\r\nRemove=%APPDATA%\\Aurora\r\n"
                           "Remove=%LOCALAPPDATA%\\Aurora\\x=y.dat\r\n");
  EXPECT_TRUE(HoldsLeftovers(block));
  EXPECT_FALSE(HoldsLeftovers(table));
  EXPECT_EQ(ReadLeftovers(block),
            (std::vector<std::string>{"%APPDATA%\\Aurora", "%LOCALAPPDATA%\\Aurora\\x=y.dat"}));
  EXPECT_TRUE(ReadLeftovers(table).empty());

  LanguageTable loaded;
  loaded.LoadLanguageTable(block, "Setup");
  EXPECT_EQ(loaded.Translate("Back"), "Zur\xfc" "ck");
  // Loading the Setup section sees Back but none of the Remove entries. The expectation is that
  // Translate hands an unknown key back as itself.
  EXPECT_EQ(loaded.Translate("Remove"), "Remove");

  // Entries of other sections and other keys are no leftovers.
  EXPECT_TRUE(ReadLeftovers("Setup\nRemove=%APPDATA%\\Aurora\n").empty());
  // Delete is not the key, and the line Other has no '=', so it ends the section and C is never
  // read; only B comes back.
  EXPECT_EQ(ReadLeftovers("ScrSetup leftovers\nDelete=%APPDATA%\\A\nRemove=%APPDATA%\\B\nOther\n"
                          "Remove=%APPDATA%\\C\n"),
            (std::vector<std::string>{"%APPDATA%\\B"}));
  std::string many = "ScrSetup leftovers\n";
  // The loop runs for n from 0 to kMaxLeftovers inclusive, writing 33 entries, so the last one
  // must be dropped.
  for (size_t n = 0; n <= kMaxLeftovers; ++n) many += "Remove=v\n";
  EXPECT_EQ(ReadLeftovers(many).size(), kMaxLeftovers);
  // An empty block takes the section alone.
  EXPECT_EQ(LeftoversSection("", {"%APPDATA%\\A"}), "ScrSetup leftovers\r\nRemove=%APPDATA%\\A\r\n");
}

}  // namespace
}  // namespace scrsetup
