/*
 * Checks and parses a leftover path: text that starts with %APPDATA% or %LOCALAPPDATA% (ASCII case
 * ignored), then a backslash and one or more names. FindLeftoverFault matches the variable,
 * records the root and the relative part in the caller's Leftover, and hands that part to
 * RelativeFault, which checks each name in turn. ParseLeftover and LeftoverText convert text to a
 * Leftover and back. LeftoversSection, HoldsLeftovers and ReadLeftovers write and read the block
 * section that lists leftovers.
 */
#include "package/leftovers.h"

#include <array>

#include "package/name_rules.h"
#include "platform/path_rules.h"

namespace scrsetup {
namespace {

// The index in this array is the LeftoverRoot value: FindLeftoverFault casts the index to a root,
// and LeftoverVariable indexes the array by the root.
constexpr std::array<std::string_view, 2> kVariables = {"%APPDATA%", "%LOCALAPPDATA%"};
// Folders under the user's application data that the system and every
// program share: never one program's leftover.
constexpr std::array<std::string_view, 4> kSharedFolders = {"Microsoft", "Temp", "Programs",
                                                            "Packages"};

// The fault of the names after the variable, walked by characters.
std::optional<LeftoverFault> RelativeFault(std::string_view relative, LeadByteTest& lead_bytes) {
  if (relative.size() > kMaxLeftoverLength) return LeftoverFault{LeftoverFault::kTooLong, {}};
  const PathRules paths(lead_bytes);
  size_t start = 0;
  // The end of the text acts as one more separator, so the last name gets the same checks; that
  // pass always returns.
  for (size_t at = 0;;) {
    const bool end = at == relative.size();
    // A lead byte and its trail byte form one character, so a trail byte equal to '%' or '\\' is
    // never taken as a separator.
    const size_t length = end ? 1 : paths.CharacterLength(relative, at);
    const bool single = !end && length == 1;
    if (single && relative[at] == '%') return LeftoverFault{LeftoverFault::kPercent, relative};
    if (end || (single && relative[at] == '\\')) {
      const std::string_view name = relative.substr(start, at - start);
      // A doubled, leading or trailing backslash produces this: for "Aurora\\", the name at the
      // end is empty.
      if (name.empty()) return LeftoverFault{LeftoverFault::kEmptyName, name};
      if (!NameSound(name, NameUse::kFileName, lead_bytes)) {
        return LeftoverFault{LeftoverFault::kName, name};
      }
      // Only the first name is tested: "Temp\\Aurora" fails, "Aurora\\Temp" passes.
      for (std::string_view shared : kSharedFolders) {
        if (start == 0 && EqualsIgnoringAsciiCase(name, shared)) {
          return LeftoverFault{LeftoverFault::kShared, name};
        }
      }
      if (end) return std::nullopt;
      start = at + 1;
    }
    at += length;
  }
}

}  // namespace

std::string_view LeftoverVariable(LeftoverRoot root) {
  return kVariables[static_cast<size_t>(root)];
}

// A text shorter than the variable yields a shorter prefix, which does not match. A variable
// followed by anything but a backslash falls through to kNoVariable.
std::optional<LeftoverFault> FindLeftoverFault(std::string_view text, LeadByteTest& lead_bytes,
                                               Leftover& leftover) {
  for (size_t root = 0; root < kVariables.size(); ++root) {
    const std::string_view variable = kVariables[root];
    if (!EqualsIgnoringAsciiCase(text.substr(0, variable.size()), variable)) continue;
    const std::string_view rest = text.substr(variable.size());
    // "%APPDATA%" and "%APPDATA%\\" both name the whole folder; `leftover` stays untouched.
    if (rest.empty() || rest == "\\") {
      return LeftoverFault{LeftoverFault::kNothingAfter, variable};
    }
    if (rest[0] != '\\') break;
    // `leftover` is filled before the names are checked, so it holds the root and the relative
    // part even when a fault comes back.
    leftover.root = static_cast<LeftoverRoot>(root);
    leftover.relative = rest.substr(1);
    return RelativeFault(leftover.relative, lead_bytes);
  }
  return LeftoverFault{LeftoverFault::kNoVariable, {}};
}

std::optional<Leftover> ParseLeftover(std::string_view text, LeadByteTest& lead_bytes) {
  Leftover leftover;
  if (FindLeftoverFault(text, lead_bytes, leftover)) return std::nullopt;
  return leftover;
}

// The variable is written as spelled in kVariables, so "%appdata%\\X" comes back as
// "%APPDATA%\\X".
std::string LeftoverText(const Leftover& leftover) {
  return std::string(LeftoverVariable(leftover.root)) + "\\" + std::string(leftover.relative);
}

std::string LeftoversSection(std::string_view block, const std::vector<std::string>& texts) {
  std::string section;
  // A line break is added first only when the block is non-empty and does not end in one, so the
  // heading starts its own line. The texts are written as given.
  if (!block.empty() && block.back() != '\n' && block.back() != '\r') section = "\r\n";
  section.append(kLeftoversHeading).append("\r\n");
  for (const std::string& text : texts) {
    section.append(kLeftoverKey).append("=").append(text).append("\r\n");
  }
  return section;
}

bool HoldsLeftovers(std::string_view block) {
  bool found = false;
  // Each line must equal the heading exactly, with case counted.
  ForEachLanguageLine(block, [&](std::string_view line) { found = found || line == kLeftoversHeading; });
  return found;
}

std::vector<std::string> ReadLeftovers(std::string_view block) {
  std::vector<std::string> values;
  ForEachLeftover(block, [&values](std::string_view value) { values.emplace_back(value); });
  return values;
}

}  // namespace scrsetup
