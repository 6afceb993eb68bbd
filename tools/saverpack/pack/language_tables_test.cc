/*
 * Tests how --language values are read into language entries and how BuildPackage writes one or
 * several language tables into a package. ReadsEachSpelling passes each spelling to
 * ReadLanguageEntries: catalogue codes joined by commas, a table file, or a file with @language
 * and an optional :code page. Each case checks either the entries' language ids and code pages, or
 * the failure's exit code. The fixture builds real packages from a stub and a screensaver in a
 * temporary folder, then reads the language block back. Its tests cover section choice by code
 * page, the layout of a single table, and readme or licence text that must read the same in every
 * code page.
 */
#include "saverpack/pack/language_tables.h"

#include <gtest/gtest.h>

#include "lang/language_choice.h"
#include "lang/language_table.h"
#include "package/package_reader.h"
#include "saverpack/host/host_file.h"
#include "saverpack/pack/package_builder.h"
#include "saverpack/inspect/package_inspector.h"
#include "saverpack/inspect/report_format.h"
#include "saverpack/test_support.h"

namespace saverpack {
namespace {

TEST(LanguageTablesTest, ReadsEachSpelling) {
  testing::TempFolder folder;
  const std::string file = folder.Path("sv.lng");
  // A table file with a Setup heading and one entry in UTF-8; it serves the file spellings below.
  testing::WriteFile(file, "Setup\nNext=N\xc3\xa4sta\n");
  struct Case {
    std::vector<std::string> values;
    std::vector<uint16_t> language_ids;
    std::vector<int> code_pages;  // 0: the package's
    int exit_code;                // 0: read
  } cases[] = {
      {{"de,fr,ja,ru"}, {0x0407, 0x040C, 0x0411, 0x0419}, {1252, 1252, 932, 1251}, 0},
      {{"de", "ru"}, {0x0407, 0x0419}, {1252, 1251}, 0},
      {{file}, {0}, {0}, 0},
      {{"de," + file + "@041D:1252"}, {0x0407, 0x041D}, {1252, 1252}, 0},
      {{file + "@ru"}, {0x0419}, {1251}, 0},
      {{file + "@ru:866"}, {0x0419}, {866}, 0},
      {{"de", file}, {}, {}, kExitUsage},  // several tables: the file's language is needed
      {{file + "@041D"}, {}, {}, kExitUsage},
      {{file + "@sv:1252"}, {}, {}, kExitUsage},
      {{file + "@041D:70000"}, {}, {}, kExitUsage},
      {{"de,,fr"}, {}, {}, kExitUsage},
      {{"de,xx"}, {}, {}, kExitBadInput},
  };
  // A failing case checks only its exit code; a successful one checks the entry count, then each
  // id and code page in order.
  for (const Case& c : cases) {
    std::vector<LanguageEntry> entries;
    std::optional<Failure> failure = ReadLanguageEntries(c.values, entries);
    // The printed values name the failing case in every assertion message.
    const std::string name = ::testing::PrintToString(c.values);
    if (c.exit_code) {
      ASSERT_TRUE(failure) << name;
      EXPECT_EQ(failure->exit_code, c.exit_code) << name;
      continue;
    }
    ASSERT_FALSE(failure) << name << ": " << failure->message;
    ASSERT_EQ(entries.size(), c.language_ids.size()) << name;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].language_id, c.language_ids[i]) << name;
      EXPECT_EQ(entries[i].code_page.value_or(0), c.code_pages[i]) << name;
    }
  }
}

class SeveralLanguagesTest : public ::testing::Test {
 protected:
  SeveralLanguagesTest() {
    testing::WriteFile(folder_.Path("setup.exe"), testing::StubBytes());
    testing::WriteFile(folder_.Path("Aurora.scr"), "screensaver");
    options_.output = folder_.Path("package.exe");
    options_.stub = folder_.Path("setup.exe");
    options_.screensaver = folder_.Path("Aurora.scr");
    options_.title = "Aurora";
  }

  // Locates the package in the built output, reads the record at its end and returns the language
  // text, or "" when there is none.
  std::string LanguageBlock() {
    auto file = OpenForReading(options_.output);
    auto location = scrsetup::LocatePackage(*file);
    scrsetup::SetupRecord record;
    EXPECT_TRUE(scrsetup::ReadRecord(*file, location->PackageEnd, record));
    return scrsetup::ReadLanguageText(*file, location->PackageEnd, record).value_or("");
  }

  testing::TempFolder folder_;
  BuildOptions options_;
};

// Each table in its own code page, the main one first as a one-table reader
// sees it; the installer's choice finds each under its own system.
TEST_F(SeveralLanguagesTest, EachTableInItsOwnCodePage) {
  // Two values flatten in order, so de becomes the main table, followed by fr, ru and ja.
  options_.language = {"de,fr", "ru,ja"};
  std::optional<Failure> failure = BuildPackage(options_);
  ASSERT_FALSE(failure) << failure->message;
  const std::string block = LanguageBlock();
  scrsetup::LanguageTable main;
  main.LoadLanguageTable(block, "Setup");
  // A reader that knows no sections loads the block from its Setup heading and sees the main
  // German table.
  EXPECT_EQ(main.Translate("Back"), "&Zur\xfc" "ck");
  struct Case {
    uint32_t code_page;
    uint16_t ui_language;
    std::string back;  // "Back" in that code page, with its mnemonic
  } cases[] = {
      {1252, 0x0407, "&Zur\xfc" "ck"},
      {1252, 0x040C, "Pr\xe9&c\xe9" "dent"},
      {1251, 0x0419, "&\xcd\xe0\xe7\xe0\xe4"},
      {932, 0x0411, "\x96\xdf\x82\xe9(&B)"},
      {1250, 0x0415, "Back"},
  };
  PackageReport report;
  ASSERT_FALSE(InspectPackageFile(options_.output, report));
  PackageCodePage code_page;
  // The report lists every table in option order, each with the code page it was written in.
  EXPECT_NE(FormatReportText(report, code_page).find("Languages               \"de 1252, fr 1252, "
                                                     "ru 1251, ja 932\"\n"),
            std::string::npos);
  for (const Case& c : cases) {
    std::optional<std::string_view> section =
        scrsetup::ChooseLanguageSection(block, c.code_page, c.ui_language);
    scrsetup::LanguageTable table;
    // When no section matches, an empty table is loaded, so Translate must fall back to its key.
    table.LoadLanguageTable(section ? std::string_view(block) : "", section.value_or(""));
    EXPECT_EQ(table.Translate("Back"), c.back) << c.code_page;
  }
}

TEST_F(SeveralLanguagesTest, OneTableIsWrittenAsBefore) {
  options_.language = {"de"};
  ASSERT_FALSE(BuildPackage(options_));
  // A single table is written with no sections and no "Setup main" heading, and the inspector
  // reports no language list.
  EXPECT_TRUE(scrsetup::ReadLanguageSections(LanguageBlock()).empty());
  EXPECT_EQ(LanguageBlock().find("Setup main"), std::string::npos);
  PackageReport report;
  ASSERT_FALSE(InspectPackageFile(options_.output, report));
  EXPECT_TRUE(report.languages.empty());
}

TEST_F(SeveralLanguagesTest, ReadmeMustReadTheSameInEveryCodePage) {
  struct Case {
    const char* languages;
    const char* readme;
    bool refused;
  } cases[] = {
      {"de,fr,ru,ja", "Plain ASCII readme.\n", false},
      {"de,fr", "Sch\xc3\xb6n.\n", false},
      {"de,ru", "Sch\xc3\xb6n.\n", true},
      {"de,ja", "Sch\xc3\xb6n.\n", true},
  };
  for (const Case& c : cases) {
    testing::WriteFile(folder_.Path("readme.txt"), c.readme);
    testing::WriteFile(folder_.Path("license.txt"), c.readme);
    // The package is built twice, once with the file as readme and once as licence. Each build
    // uses a copy of the options, so only one of the two is set.
    for (auto* option : {&options_.readme, &options_.license}) {
      BuildOptions options = options_;
      options.language = {c.languages};
      *option = folder_.Path(option == &options_.readme ? "readme.txt" : "license.txt");
      std::optional<Failure> failure = BuildPackage(options);
      // Plain ASCII passes everywhere. The non-ASCII text passes only for de,fr, which both use
      // 1252, and is refused alongside ru (1251) or ja (932).
      EXPECT_EQ(failure.has_value(), c.refused) << c.languages << " " << c.readme;
    }
  }
}

}  // namespace
}  // namespace saverpack
