/*
 * Turns a PackageReport into either a text listing or a JSON object, both built from one shared
 * list of named fields. ReportFields builds that list in a fixed order, decoding the record's byte
 * strings through the package's code page. FormatReportText pads each name to 24 columns, and
 * FormatReportJson writes each name as a key. Both then append the screensaver's installed names
 * and imports (setup packages only), the leftovers, the warnings and the problems. TextLiteral is
 * the single quoting routine both forms share.
 */
#include "saverpack/inspect/report_format.h"

#include <cstdio>
#include <variant>
#include <vector>

#include "saverpack/catalogue/catalogue.h"
#include "saverpack/screensaver/installed_names.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

using scrsetup::CountedText;
using scrsetup::FieldText;

// A value is either a number or decoded text, and ValueText picks unquoted or quoted output by
// which one it holds.
struct ReportField {
  std::string_view name;
  std::variant<int64_t, std::u32string> value;
};

// kAbsent and any value the switch does not name both give "absent".
std::string_view StateName(scrsetup::CheckBlockState state) {
  switch (state) {
    case scrsetup::CheckBlockState::kPresent:
      return "present";
    case scrsetup::CheckBlockState::kDamaged:
      return "damaged";
    case scrsetup::CheckBlockState::kAbsent:
      break;
  }
  return "absent";
}

// The signature store's size and, for each stored signature, which
// uninstaller it signs and the sizes.
template <typename Add>
void AddSignatures(const PackageReport& report, const scrsetup::CheckBlock& block, Add& add) {
  // All stored signatures fold into one text field, joined by "; ", with "none" for an entry that
  // signs no uninstaller.
  add("SignatureStoreSize", block.store_size);
  std::string signed_uninstallers;
  for (const StoredSignatureReport& signature : report.signatures) {
    if (!signed_uninstallers.empty()) signed_uninstallers += "; ";
    signed_uninstallers +=
        (signature.uninstaller.empty() ? std::string("none") : signature.uninstaller) + ": " +
        std::to_string(signature.signed_length) + " bytes, certificate table " +
        std::to_string(signature.table_size) + " bytes, " + signature.signature.Text();
  }
  add("SignedUninstallers", Utf8Characters(signed_uninstallers));
}

// The check block's fields, and whether it matches the file.
template <typename Text, typename Add>
void AddCheckBlock(const PackageReport& report, Text& text, Add& add) {
  add("CheckBlock", Utf8Characters(StateName(report.check.state)));
  // Only a present block shows its fields; a damaged or absent one shows just its state.
  if (report.check.state != scrsetup::CheckBlockState::kPresent) return;
  const scrsetup::CheckBlock& block = report.check.block;
  // The version shown is the constant this code knows, not a value read from the block.
  add("CheckFormatVersion", scrsetup::kCheckBlockFormat);
  add("CoveredLength", block.covered_length);
  if (block.stub_crc) add("StubCrc", Utf8Characters(CrcText(*block.stub_crc)));
  add("PayloadCrc", Utf8Characters(CrcText(block.payload_crc)));
  add("TailCrc", Utf8Characters(CrcText(block.tail_crc)));
  // What the installation writes: the screensaver as stored, or decoded.
  const scrsetup::PayloadMethod method = block.payload.method;
  const bool stored = method == scrsetup::PayloadMethod::kStored;
  // Any method that is neither stored nor lzma is shown as lzma-blocks.
  add("PayloadMethod", Utf8Characters(stored                                      ? "stored"
                                      : method == scrsetup::PayloadMethod::kLzma ? "lzma"
                                                                                   : "lzma-blocks"));
  // A stored screensaver installs as its own bytes, so its size and CRC are the payload's; a
  // compressed one shows the decoded values the block records.
  add("InstalledSize", stored ? report.screensaver_size.value_or(0)
                              : static_cast<int64_t>(block.payload.installed_size));
  add("InstalledCrc",
      Utf8Characters(CrcText(stored ? block.payload_crc : block.payload.installed_crc)));
  add("DisplayVersion", text(block.facts.display_version));
  add("Publisher", text(block.facts.publisher));
  add("HelpLink", text(block.facts.help_link));
  add("InstallScope", Utf8Characters(scrsetup::ScopeText(block.scope)));
  add("ScreensaverFolder", Utf8Characters(scrsetup::FolderText(block.screensaver_folder)));
  // A store size of zero leaves out both signature fields.
  if (block.store_size != 0) AddSignatures(report, block, add);
  // "yes" only when CheckBlockAgainstFile found no check problem.
  add("CheckMatchesFile", Utf8Characters(report.check_problems.empty() ? "yes" : "no"));
}

// "de 1252, ru 1251, 041D 1252": each table's catalogue code (or its LANGID
// in hexadecimal when the catalogue has none) and code page.
std::string LanguagesText(const std::vector<scrsetup::LanguageSection>& languages) {
  std::string text;
  for (const scrsetup::LanguageSection& table : languages) {
    if (!text.empty()) text += ", ";
    std::string code;
    // Scans the whole catalogue, so if several entries share a LANGID the last one's code is used.
    for (const CatalogueLanguage& known : CatalogueLanguages()) {
      if (known.language_id == table.language) code = known.code;
    }
    if (code.empty()) {
      char hex[8];
      // Four upper-case hex digits, e.g. LANGID 1053 gives 041D.
      std::snprintf(hex, sizeof(hex), "%04X", static_cast<unsigned>(table.language));
      code = hex;
    }
    text += code + " " + std::to_string(table.code_page);
  }
  return text;
}

std::vector<ReportField> ReportFields(const PackageReport& report, PackageCodePage& code_page) {
  const scrsetup::SetupRecord& record = report.record;
  // Record strings are bytes in the package's code page; this turns them into characters for the
  // literal writer.
  auto text = [&code_page](std::string_view bytes) { return code_page.Decode(bytes); };
  bool setup = report.kind == scrsetup::PackageKind::kSetup;
  std::vector<ReportField> fields;
  auto add = [&fields](std::string_view name, std::variant<int64_t, std::u32string> value) {
    fields.push_back({name, std::move(value)});
  };
  add("Kind", Utf8Characters(setup ? "setup" : "uninstaller"));
  add("PackageEnd", report.package_end);
  add("FileSize", report.file_size);
  add("StubSize", report.stub_size);
  // Only a setup package carries a screensaver; its size follows StubSize.
  if (report.screensaver_size) add("ScreensaverSize", *report.screensaver_size);
  add("PayloadSize", record.PayloadSize);
  add("ScreensaverFile", text(FieldText(record.ScreensaverFile)));
  add("Title", text(FieldText(record.Title)));
  add("WebAddress", text(FieldText(record.WebAddress)));
  add("AddUninstallEntry", record.AddUninstallEntry);
  add("CreateProgramGroup", record.CreateProgramGroup);
  add("CreateDesktopShortcut", record.CreateDesktopShortcut);
  add("ExtrasSize", record.ExtrasSize);
  add("ReadmeSize", record.ReadmeSize);
  add("LicenseSize", record.LicenseSize);
  add("LanguageSize", record.LanguageSize);
  // Present only for a package with several language tables.
  if (!report.languages.empty()) add("Languages", Utf8Characters(LanguagesText(report.languages)));
  add("DefaultFolder", text(CountedText(record.DefaultFolder)));
  add("DefaultSubfolder", text(CountedText(record.DefaultSubfolder)));
  add("SkipFolderPage", record.SkipFolderPage);
  add("RecordSignature", text(FieldText(record.RecordSignature)));
  add("LicenseMode", record.LicenseMode);
  add("RecordMarks", record.RecordMarks);
  // The check block fields follow the record's, and only for a setup package.
  if (setup) AddCheckBlock(report, text, add);
  if (report.package_signature) {
    add("PackageSignature", Utf8Characters(report.package_signature->Text()));
  }
  if (report.screensaver_signature) {
    add("ScreensaverSignature", Utf8Characters(report.screensaver_signature->Text()));
  }
  return fields;
}

std::string ValueText(const std::variant<int64_t, std::u32string>& value, LiteralForm form) {
  // With two alternatives, a value that is not text is an int64_t, written in decimal without
  // quotes.
  if (const auto* text = std::get_if<std::u32string>(&value)) return TextLiteral(*text, form);
  return std::to_string(*std::get_if<int64_t>(&value));
}

// The escape of a character that JSON spells with a backslash; empty for others.
std::string_view ShortEscape(char32_t c) {
  // These short escapes are used in both the text and the JSON form.
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return "";
  }
}

// A setup package's screensaver: its installed names and, when read, its
// imports.
struct ScreensaverFacts {
  std::vector<InstalledName> names;
  std::optional<scrsetup::PeImports> imports;
};

std::optional<ScreensaverFacts> FactsOf(const PackageReport& report, PackageCodePage& code_page) {
  if (report.kind != scrsetup::PackageKind::kSetup) return std::nullopt;
  // Installed names are worked out for every setup package; imports are added only when
  // ReadScreensaver read them.
  ScreensaverFacts facts{InstalledNames(report.record, code_page.number()), std::nullopt};
  if (report.imports_read) facts.imports = report.imports;
  return facts;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string json = "[";
  for (size_t i = 0; i < items.size(); ++i) json += (i == 0 ? "" : ", ") + JsonString(items[i]);
  return json + "]";
}

// Pads the name to 24 columns, e.g. "Imports" (7 characters) gets 17 spaces; resize would cut a
// longer name to 24.
std::string FieldLine(std::string_view name, const std::string& value) {
  std::string line(name);
  line.resize(24, ' ');
  return line + value + "\n";
}

}  // namespace

std::string TextLiteral(std::u32string_view characters, LiteralForm form) {
  std::string literal = "\"";
  char escape[16];
  for (char32_t c : characters) {
    if (std::string_view short_escape = ShortEscape(c); !short_escape.empty()) {
      literal += short_escape;
    } else if (std::optional<uint8_t> byte = MarkedByte(c)) {
      // In JSON the backslash is doubled, so the decoded string still reads as a backslash, x and
      // two hex digits.
      std::snprintf(escape, sizeof(escape), form == LiteralForm::kJson ? "\\\\x%02X" : "\\x%02X",
                    *byte);
      literal += escape;
    } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
      std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
      literal += escape;
    } else {
      AppendUtf8(literal, c);
    }
  }
  return literal + "\"";
}

// Treats the input as UTF-8 and quotes it with JSON escapes.
std::string JsonString(std::string_view text) {
  return TextLiteral(Utf8Characters(text), LiteralForm::kJson);
}

std::string FormatReportText(const PackageReport& report, PackageCodePage& code_page) {
  std::string text;
  for (const ReportField& field : ReportFields(report, code_page)) {
    std::string line = std::string(field.name);
    // Same 24-column padding as FieldLine.
    line.resize(24, ' ');
    text += line + ValueText(field.value, LiteralForm::kText) + "\n";
  }
  if (std::optional<ScreensaverFacts> facts = FactsOf(report, code_page)) {
    // The text form joins all installed names into one literal, while JSON lists each name with
    // its versions.
    text += FieldLine("InstalledNames", TextLiteral(Utf8Characters(InstalledNamesText(
                                                        facts->names, code_page)),
                                                    LiteralForm::kText));
    if (facts->imports) {
      text += FieldLine("Imports", TextLiteral(Utf8Characters(Joined(facts->imports->imports)),
                                               LiteralForm::kText));
      text += FieldLine("DelayImports",
                        TextLiteral(Utf8Characters(Joined(facts->imports->delay_imports)),
                                    LiteralForm::kText));
    }
  }
  for (const std::string& leftover : report.leftovers) {
    text += FieldLine("RemoveOnUninstall",
                      TextLiteral(code_page.Decode(leftover), LiteralForm::kText));
  }
  // Warnings come before problems, each on its own prefixed line.
  for (const std::string& warning : report.warnings) text += "Warning: " + warning + "\n";
  for (const std::string& problem : report.problems) text += "Problem: " + problem + "\n";
  return text;
}

std::string FormatReportJson(const PackageReport& report, PackageCodePage& code_page) {
  std::string json = "{\n";
  for (const ReportField& field : ReportFields(report, code_page)) {
    // Every field line ends with a comma, which stays valid because the Problems array always
    // closes the object.
    json +=
        "  " + JsonString(field.name) + ": " + ValueText(field.value, LiteralForm::kJson) + ",\n";
  }
  if (std::optional<ScreensaverFacts> facts = FactsOf(report, code_page)) {
    json += "  \"InstalledNames\": [";
    for (size_t i = 0; i < facts->names.size(); ++i) {
      json += std::string(i == 0 ? "" : ", ") + "{\"Versions\": " +
              JsonString(facts->names[i].versions) + ", \"Name\": " +
              TextLiteral(code_page.Decode(facts->names[i].name), LiteralForm::kJson) + "}";
    }
    json += "],\n";
    if (facts->imports) {
      json += "  \"Imports\": " + JsonList(facts->imports->imports) + ",\n";
      json += "  \"DelayImports\": " + JsonList(facts->imports->delay_imports) + ",\n";
    }
  }
  // RemoveOnUninstall, Warnings and Problems are written even when empty, as [].
  json += "  \"RemoveOnUninstall\": [";
  // Leftovers are bytes in the package's code page and are decoded first, unlike warnings and
  // problems, which are already UTF-8.
  for (size_t i = 0; i < report.leftovers.size(); ++i) {
    json += (i == 0 ? "" : ", ") +
            TextLiteral(code_page.Decode(report.leftovers[i]), LiteralForm::kJson);
  }
  json += "],\n";
  json += "  \"Warnings\": " + JsonList(report.warnings) + ",\n";
  json += "  \"Problems\": [";
  for (size_t i = 0; i < report.problems.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonString(report.problems[i]);
  }
  return json + "]\n}\n";
}

}  // namespace saverpack
