/*
 * Reports the file name a screensaver record installs under on each group of Windows versions, and
 * suggests a name that is the same on all of them. InstalledNames copies the record and runs the
 * installer's short-name rule on the copy, using the code page's lead bytes. It pairs the
 * untouched name with the first group and the rule's result with the second. NamesDiffer and
 * InstalledNamesText read that vector, and StableFileName builds the replacement name on its own
 * from the authored name.
 */
#include "saverpack/screensaver/installed_names.h"

#include <cstdint>

#include "package/short_name.h"
#include "platform/path_rules.h"
#include "platform/system_info.h"
#include "saverpack/host/failure.h"
#include "saverpack/text/unicode_text.h"

namespace saverpack {
namespace {

// The classes the rule leaves alone (0 to 4, and -1 for a report the
// installer does not know), and those it applies to (5 to 7). Windows 8,
// 10 and 11 report 6.x to the installer, as it declares no newer system.
constexpr std::string_view kWithoutRule = "Windows 95, 98, Me and NT 4.0";
constexpr std::string_view kWithRule = "Windows 2000, XP, Vista, 7, 8, 10 and 11";

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::vector<InstalledName> InstalledNames(const scrsetup::SetupRecord& record,
                                          std::optional<int> code_page) {
  const std::string authored(scrsetup::FieldText(record.ScreensaverFile));
  // An absent code page becomes 0, which the header describes as walking the name in single bytes.
  scrsetup::CodePageLeadBytes lead_bytes(static_cast<uint32_t>(code_page.value_or(0)));
  // The rule rewrites the record it is given, so it works on a copy and the caller's const record
  // stays untouched.
  scrsetup::SetupRecord after_rule = record;
  std::string short_name = authored;
  // When the rule reports no change, the second group keeps the authored name.
  if (scrsetup::ApplyShortNameRule(scrsetup::PathRules(lead_bytes), after_rule)) {
    short_name = std::string(scrsetup::FieldText(after_rule.ScreensaverFile));
  }
  return {{kWithoutRule, authored}, {kWithRule, short_name}};
}

bool NamesDiffer(const std::vector<InstalledName>& names) {
  for (const InstalledName& name : names) {
    // Each name is compared with the first; an empty vector never enters the loop and counts as
    // not differing.
    if (name.name != names.front().name) return true;
  }
  return false;
}

std::string InstalledNamesText(const std::vector<InstalledName>& names,
                               PackageCodePage& code_page) {
  std::string text;
  for (const InstalledName& name : names) {
    if (!text.empty()) text += "; ";
    text += Quoted(Utf8(code_page.Decode(name.name))) + " on " + std::string(name.versions);
  }
  return text;
}

std::string StableFileName(std::string_view file_name) {
  // Without a dot, rfind gives npos and substr keeps the whole name as the base.
  const size_t dot = file_name.rfind('.');
  const std::string_view base = file_name.substr(0, dot);
  std::string stable;
  for (char c : base) {
    // At most 8 ASCII letters or digits survive: "DOOM Screen Saver.scr" gives "DOOMScre" and
    // "my-sv.scr" gives "mysv".
    if (IsAsciiLetterOrDigit(c) && stable.size() < 8) stable += c;
  }
  // A base with no letters or digits, such as "___", falls back to "saver.scr".
  if (stable.empty()) stable = "saver";
  return stable + ".scr";
}

}  // namespace saverpack
