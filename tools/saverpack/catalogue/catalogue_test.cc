/*
 * Tests every table in the compiled language catalogue. Each must translate exactly the
 * installer's English texts, once each, keeping each message's single %s. Each must encode without
 * loss into its usual ANSI code page. After that encoding, each page's buttons must carry distinct
 * mnemonics. The tests also cover how a --language value is told apart from a file name.
 */
#include "saverpack/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lang/english_texts.h"
#include "lang/language_table.h"
#include "lang/text.h"
#include "saverpack/text/package_code_page.h"
#include "wizard/wizard_keys.h"

namespace saverpack {
namespace {

// The keys of a language table's "Setup" section, in order.
std::vector<std::string> SetupKeys(std::string_view table) {
  std::vector<std::string> keys;
  size_t start = 0;
  bool in_setup = false;
  // Splits at CR, LF or CRLF. A line without '=' is a section header, so only keys under a "Setup"
  // header are collected. The `<=` lets an empty final line through, and the loop stops once a
  // line reaches the end of the table.
  while (start <= table.size()) {
    size_t end = std::min(table.find_first_of("\r\n", start), table.size());
    std::string_view line = table.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      in_setup = line == "Setup";
    } else if (in_setup) {
      keys.emplace_back(line.substr(0, equals));
    }
    if (end == table.size()) break;
    // CRLF counts as one line end. In "Setup\r\nNext=Weiter", `start` moves from 5 to 7.
    start = end + (table.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return keys;
}

// Each catalogue table translates exactly the texts the installer passes to
// Translate, each once, and its messages keep their one "%s".
TEST(SaverpackCatalogueTest, EveryLanguageTranslatesEveryTextOnce) {
  const std::set<std::string> english(std::begin(scrsetup::kEnglishTexts),
                                      std::end(scrsetup::kEnglishTexts));
  // The set matches the array's size only when no English text repeats.
  ASSERT_EQ(english.size(), std::size(scrsetup::kEnglishTexts)) << "a text is listed twice";
  ASSERT_GE(CatalogueLanguages().size(), 10u);
  for (const CatalogueLanguage& language : CatalogueLanguages()) {
    SCOPED_TRACE(std::string(language.code));
    std::vector<std::string> keys = SetupKeys(language.table);
    std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size()) << "a key is given twice";
    // Checks both directions: no key unknown to the installer, and no English text left
    // untranslated.
    for (const std::string& key : unique) EXPECT_TRUE(english.count(key)) << "unknown key: " << key;
    for (const std::string& text : english) EXPECT_TRUE(unique.count(text)) << "missing: " << text;

    scrsetup::LanguageTable table;
    table.LoadLanguageTable(language.table, "Setup");
    for (std::string_view text : scrsetup::kEnglishTexts) {
      std::string translated = table.Translate(text);
      EXPECT_FALSE(translated.empty()) << text;
      if (text.find("%s") != std::string_view::npos) {
        // Fills the translation with \x01 two ways: the installer's placeholder fill, and a plain
        // replacement of every %s. Any difference fails the test.
        EXPECT_EQ(scrsetup::FillPlaceholder(translated, text, "\x01"),
                  scrsetup::ReplaceAll(translated, "%s", "\x01"))
            << "the translation must keep one %s and no other %: " << translated;
      }
    }
  }
}

// Each table can be written in the code page its users run.
TEST(SaverpackCatalogueTest, EveryLanguageFitsItsUsualCodePage) {
  std::set<std::string_view> codes;
  for (const CatalogueLanguage& language : CatalogueLanguages()) {
    SCOPED_TRACE(std::string(language.code));
    EXPECT_TRUE(codes.insert(language.code).second) << "code listed twice";
    EXPECT_FALSE(NamesLanguageFile(language.code, false)) << "the code reads as a file name";
    PackageCodePage code_page;
    // Open returns a true value on failure, so ASSERT_FALSE requires the code page to open.
    ASSERT_FALSE(PackageCodePage::Open(language.code_page, code_page));
    std::string bytes;
    std::optional<Failure> failure = code_page.EncodeFile(language.table, "table", bytes);
    // gtest evaluates the streamed message only when the expectation fails, so `failure` is
    // dereferenced only when it holds a value.
    EXPECT_FALSE(failure) << failure->message;
  }
  EXPECT_EQ(FindCatalogueLanguage("de")->code_page, 1252);
  EXPECT_EQ(FindCatalogueLanguage("ja")->code_page, 932);
  // Lookup is case-sensitive.
  EXPECT_EQ(FindCatalogueLanguage("DE"), nullptr);
}

// Every button and radio button carries a mnemonic of its own on each page,
// in every language, as the installer reads the table in its code page: a
// translator's choice, never one the installer has to make up or move.
TEST(SaverpackCatalogueTest, EveryPageHasAMnemonicOfItsOwnOnEachButton) {
  for (const CatalogueLanguage& language : CatalogueLanguages()) {
    SCOPED_TRACE(std::string(language.code));
    PackageCodePage code_page;
    ASSERT_FALSE(PackageCodePage::Open(language.code_page, code_page));
    std::string bytes;
    ASSERT_FALSE(code_page.EncodeFile(language.table, "table", bytes));
    scrsetup::LanguageTable table;
    // Loads the encoded bytes, not the UTF-8 source, because mnemonics must stay distinct in the
    // code page the installer reads.
    table.LoadLanguageTable(bytes, "Setup");
    for (int page = 0; page < scrsetup::kPageCount; ++page) {
      // Collects the mnemonics already used. It starts empty for each page, so the same letter may
      // appear on different pages.
      std::string taken;
      for (const scrsetup::KeyedControl& keyed :
           scrsetup::PageKeyedControls(static_cast<scrsetup::WizardPage>(page))) {
        const std::string text = table.Translate(keyed.english);
        EXPECT_TRUE(scrsetup::TakesFreeMnemonic(text, taken))
            << "page " << page << ": no mnemonic of its own on \"" << keyed.english
            << "\" (" << text << ")";
      }
    }
  }
}

TEST(SaverpackCatalogueTest, LanguageValueNamesAFileByItsShapeOrExistence) {
  // Each case gives the value, whether a file of that name exists, and the expected answer.
  struct Case {
    const char* value;
    bool exists;
    bool file;
  } cases[] = {
      {"de", false, false},        {"pt-BR", false, false},    {"de", true, true},
      {"german.lng", false, true}, {"tables/de", false, true}, {"C:\\de", false, true},
      {"xx", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesLanguageFile(c.value, c.exists), c.file) << c.value << " " << c.exists;
  }
}

}  // namespace
}  // namespace saverpack
