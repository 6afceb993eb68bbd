/*
 * Reads the table headings of a language block, and chooses, records and recovers the table a run
 * speaks. ReadTableHeading checks one line, and ForEachTableHeading walks the block's lines,
 * handing each valid heading to a visitor. The four public readers each make their own pass, take
 * only the first "Setup main" heading as the main table, and number further tables in heading
 * order. Because of this, RecordLanguage's numbers match ReadLanguageSections' order.
 * LanguageSectionHeading writes headings in the form ReadTableHeading reads.
 */
#include "lang/language_choice.h"

#include "lang/language_table.h"

namespace scrsetup {
namespace {

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kTablePrefix = "Setup ";
constexpr std::string_view kMainWord = "main ";
// The low ten bits of a LANGID are its primary language: 0x0407 and 0x0807 both give 0x07.
constexpr uint16_t kPrimaryLanguageMask = 0x3ff;
constexpr uint16_t kEnglish = 0x09;

// Reads a table heading: "Setup ", "main " for the main table, four
// hexadecimal digits, a blank and a decimal code page from 1 to 65535.
bool ReadTableHeading(std::string_view line, LanguageSection& section, bool& main) {
  if (!line.starts_with(kTablePrefix)) return false;
  line.remove_prefix(kTablePrefix.size());
  main = line.starts_with(kMainWord);
  if (main) line.remove_prefix(kMainWord.size());
  // After the prefixes, four hex digits, a blank and one to five decimal digits remain; "0407
  // 1252" is 9 characters long, so only lengths 6 to 10 pass.
  if (line.size() < 6 || line.size() > 10 || line[4] != ' ') return false;
  uint32_t values[2] = {0, 0};  // language, code page
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == 4) continue;
    const bool hex = i < 4;
    const char c = line[i];
    // Setting bit 0x20 lowers ASCII capitals, so "040C" and "040c" read alike; this matters only
    // for the hex letters.
    const char lower = static_cast<char>(c | 0x20);
    const int digit = c >= '0' && c <= '9'                   ? c - '0'
                      : hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                             : -1;
    if (digit < 0) return false;
    // values[!hex] sends the first four digits to the language and the rest to the code page, so
    // "040C 1252" gives 0x040C and 1252.
    values[!hex] = values[!hex] * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  section.language = static_cast<uint16_t>(values[0]);
  section.code_page = values[1];
  // Five digits can reach 99999, so the code page's range is checked here; "0419 65536" and "0419
  // 0" are both refused.
  return values[1] != 0 && values[1] <= 0xffff;
}

// Calls `visit(section, is_main)` for each table heading of `text`, in
// order; the main table's section is "Setup".
template <typename Visit>
void ForEachTableHeading(std::string_view text, Visit visit) {
  ForEachLanguageLine(text, [&](std::string_view line) {
    LanguageSection section;
    bool main = false;
    // A line holding '=' is an entry, even when its key looks like a heading.
    if (line.find('=') != std::string_view::npos || !ReadTableHeading(line, section, main)) return;
    // A further table's section is its heading line itself, a view into the text; the main table's
    // entries stand under the plain "Setup" section.
    section.section = main ? kSetupSection : line;
    visit(section, main);
  });
}

}  // namespace

std::string LanguageSectionHeading(uint16_t language, uint32_t code_page, bool main) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string heading(kTablePrefix);
  if (main) heading += kMainWord;
  for (int shift = 12; shift >= 0; shift -= 4) heading += kHex[(language >> shift) & 0xf];
  heading += ' ';
  heading += std::to_string(code_page);
  return heading;
}

std::vector<LanguageSection> ReadLanguageSections(std::string_view text) {
  // The first slot is kept for the main table, so it comes first wherever its heading stands.
  std::vector<LanguageSection> sections(1);
  bool has_main = false;
  ForEachTableHeading(text, [&](const LanguageSection& section, bool main) {
    if (!main) {
      sections.push_back(section);
    } else if (!has_main) {
      sections.front() = section;
      has_main = true;
    }
  });
  // Further headings without a main heading leave the block a one-table text.
  if (!has_main) sections.clear();
  return sections;
}

std::optional<std::string_view> ChooseLanguageSection(std::string_view text,
                                                      uint32_t ansi_code_page,
                                                      uint16_t ui_language) {
  // Ranks: 0 the UI language, 1 its primary language, 2 the main table,
  // 3 English, 4 none. The main table stands first in the block's order, so
  // it wins a tie; other ties go to the earlier heading.
  auto primary = [](uint16_t language) { return language & kPrimaryLanguageMask; };
  int best_rank = 4;
  std::string_view best;
  bool has_main = false;
  ForEachTableHeading(text, [&](const LanguageSection& section, bool main) {
    if (main && has_main) return;
    has_main = has_main || main;
    // A table in another code page is dropped before ranking, even when its language matches
    // exactly.
    if (section.code_page != ansi_code_page) return;
    const int rank = section.language == ui_language                   ? 0
                     : primary(section.language) == primary(ui_language) ? 1
                     : main                                              ? 2
                     : primary(section.language) == kEnglish             ? 3
                                                                         : 4;
    // A tie keeps the earlier heading, except that the main table takes it: with UI 0x0807, a main
    // 0x0407 and an earlier further 0x0C07 both rank 1, and the main table wins.
    if (rank < best_rank || (rank == best_rank && main)) {
      best_rank = rank;
      best = section.section;
    }
  });
  if (!has_main) return kSetupSection;
  if (best_rank == 4) return std::nullopt;
  return best;
}

uint8_t RecordLanguage(std::string_view text, std::optional<std::string_view> section) {
  // Numbered as ReadLanguageSections orders them: the main table 1, the
  // further tables from 2 in the order of their headings.
  uint8_t recorded = kLanguageNotRecorded;
  bool has_main = false;
  unsigned further = 0;
  ForEachTableHeading(text, [&](const LanguageSection& table, bool main) {
    if (main && has_main) return;
    has_main = has_main || main;
    // The pre-increment numbers the first further table 2, the next 3, and so on.
    const unsigned number = main ? 1 : ++further + 1;
    // Numbers from 255 up cannot be stored apart from the English value, so such tables stay
    // unrecorded (0), as does a section that names no table.
    if (recorded == kLanguageNotRecorded && section && table.section == *section &&
        number < kEnglishTextsRecorded) {
      recorded = static_cast<uint8_t>(number);
    }
  });
  if (!has_main) return kLanguageNotRecorded;
  return section ? recorded : kEnglishTextsRecorded;
}

std::vector<uint8_t> RecordableLanguages(std::string_view text) {
  const std::vector<LanguageSection> sections = ReadLanguageSections(text);
  if (sections.empty()) return {kLanguageNotRecorded};
  std::vector<uint8_t> values;
  // The values stop at 254, so they never run into 255.
  for (size_t i = 0; i < sections.size() && i + 1 < kEnglishTextsRecorded; ++i) {
    values.push_back(static_cast<uint8_t>(i + 1));
  }
  values.push_back(kEnglishTextsRecorded);
  return values;
}

std::optional<std::string_view> RecordedLanguageSection(std::string_view text, uint8_t recorded,
                                                        uint32_t ansi_code_page,
                                                        uint16_t ui_language) {
  std::optional<std::string_view> named;
  bool has_main = false;
  unsigned further = 0;
  ForEachTableHeading(text, [&](const LanguageSection& table, bool main) {
    if (main && has_main) return;
    has_main = has_main || main;
    if ((main ? 1 : ++further + 1) == recorded) named = table.section;
  });
  // 255 means English only in a block with several tables; a one-table block ignores it and gets
  // "Setup" from the choice below.
  if (has_main && recorded == kEnglishTextsRecorded) return std::nullopt;
  if (has_main && named) return named;
  return ChooseLanguageSection(text, ansi_code_page, ui_language);
}

}  // namespace scrsetup
