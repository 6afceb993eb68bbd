/*
 * Tests how LanguageTable turns a language text into translations, and how FillPlaceholder chooses
 * between a translation and its English text. Each FormatRules case loads one text under a section
 * name, translates one English string and compares the result, with the case name as the failure
 * message. The cases set the format rules: a bare heading, key=value entries under it, and CR, LF
 * or CR LF as line breaks. An empty line or another heading ends the section, #13 stands for a
 * line break, and a NUL ends the text.
 */
#include "lang/language_table.h"

#include <gtest/gtest.h>

#include "lang/text.h"

namespace scrsetup {
namespace {

// Builds a fresh table for each call, so no case sees entries another case loaded; when nothing
// matches, Translate gives back the English text itself, as the no-entry cases expect.
std::string Load(std::string_view text, std::string_view english,
                 std::string_view section = "Setup") {
  LanguageTable table;
  table.LoadLanguageTable(text, section);
  return table.Translate(english);
}

TEST(LanguageTable, FormatRules) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string text;
    const char* english;
    // Equals the English text whenever the case expects no entry to apply.
    std::string expected;
  } cases[] = {
      {"plain entry", "Setup\r\nNext=Weiter\r\n", "Next", "Weiter"},
      {"LF lines", "Setup\nNext=Weiter", "Next", "Weiter"},
      {"CR lines", "Setup\rNext=Weiter\r", "Next", "Weiter"},
      {"bracketed heading", "[Setup]\r\nNext=Weiter", "Next", "Next"},
      {"lower-case heading", "setup\r\nNext=Weiter", "Next", "Next"},
      {"heading with a blank", "Setup \r\nNext=Weiter", "Next", "Next"},
      {"entries before any heading", "Next=Weiter\r\nSetup\r\n", "Next", "Next"},
      {"empty line ends the section", "Setup\r\n\r\nNext=Weiter", "Next", "Next"},
      // LF CR is two line breaks: the empty line between them ends the section.
      {"LF CR before the entry", "Setup\r\nA=1\n\rNext=Weiter", "Next", "Next"},
      {"LF CR after the entry", "Setup\r\nNext=Weiter\n\rA=1", "Next", "Weiter"},
      {"second Setup section", "Setup\r\nA=1\r\nOther\r\nNext=X\r\nSetup\r\nNext=Weiter", "Next",
       "Weiter"},
      {"blank before the equals", "Setup\r\nNext =Weiter", "Next", "Next"},
      {"first duplicate wins", "Setup\r\nNext=Eins\r\nNext=Zwei", "Next", "Eins"},
      {"further equals in the value", "Setup\r\na=b=c", "a", "b=c"},
      {"line break code", "Setup\r\nNext=Wei#13ter#13#13!", "Next", "Wei\r\nter\r\n\r\n!"},
      {"empty value", "Setup\r\nCancel=", "Cancel", ""},
      {"key case matters", "Setup\r\nnext=weiter", "Next", "Next"},
      {"NUL ends the text", "Setup\r\nA=1\0\r\nNext=Weiter"s, "Next", "Next"},
      {"text before NUL is read", "Setup\r\nNext=Weiter\0junk"s, "Next", "Weiter"},
      {"CR LF in the English text", "Setup\r\nOne#13Two=Eins#13Zwei", "One\r\nTwo", "Eins\r\nZwei"},
      {"no entry", "Setup\r\n", "Back", "Back"},
      {"empty text", "", "Back", "Back"},
  };
  // Streaming the case name into the failure message makes a failing expectation name the format
  // rule it broke.
  for (const Case& c : cases) EXPECT_EQ(Load(c.text, c.english), c.expected) << c.name;
}

// With an empty section name, entries count wherever they stand: before any heading, under Other
// and under Setup.
TEST(LanguageTable, EmptySectionNameTakesEveryEntry) {
  const char* text = "A=before\r\nOther\r\nB=other\r\nSetup\r\nC=setup";
  EXPECT_EQ(Load(text, "A", ""), "before");
  EXPECT_EQ(Load(text, "B", ""), "other");
  EXPECT_EQ(Load(text, "C", ""), "setup");
  // Naming Other leaves A untranslated, because A stands before any heading.
  EXPECT_EQ(Load(text, "A", "Other"), "A");
}

// loaded() reports whether a text was loaded, not whether it held the section: after
// FreeLanguageTable, Translate falls back to English, and a text without Setup still counts as
// loaded yet translates nothing.
TEST(LanguageTable, TranslatesOnlyWhileLoaded) {
  LanguageTable table;
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(table.Translate("Next"), "Next");
  table.LoadLanguageTable("Setup\r\nNext=Weiter", "Setup");
  EXPECT_TRUE(table.loaded());
  EXPECT_EQ(table.Translate("Next"), "Weiter");
  table.FreeLanguageTable();
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(table.Translate("Next"), "Next");
  table.LoadLanguageTable("No Setup here", "Setup");
  EXPECT_TRUE(table.loaded());
  EXPECT_EQ(table.Translate("Next"), "Next");
}

// The value holds a percent sign, which must come through as it is. In these cases a translation
// with a second %s, a %d, a %% or a %n falls back to the English text.
TEST(FillPlaceholder, UsesTheTranslationOnlyWhenItHoldsExactlyOnePercentS) {
  const char* english = "Are you sure you want to remove %s and its components?";
  struct Case {
    const char* translated;
    const char* expected;
  } cases[] = {
      {"Wirklich %s entfernen?", "Wirklich Aurora 100% entfernen?"},
      {"%s entfernen?", "Aurora 100% entfernen?"},
      {"Ohne Platzhalter", "Are you sure you want to remove Aurora 100% and its components?"},
      {"%s und %s", "Are you sure you want to remove Aurora 100% and its components?"},
      {"%d Dateien", "Are you sure you want to remove Aurora 100% and its components?"},
      {"100%% %s", "Are you sure you want to remove Aurora 100% and its components?"},
      {"%n%s", "Are you sure you want to remove Aurora 100% and its components?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillPlaceholder(c.translated, english, "Aurora 100%"), c.expected) << c.translated;
  }
}

}  // namespace
}  // namespace scrsetup
