#include "package/name_rules.h"

#include <array>
#include <vector>

#include "lang/text.h"
#include "platform/path_rules.h"

namespace scrsetup {
namespace {

constexpr std::string_view kForbiddenCharacters = "\"*?|<>/";
constexpr std::array<std::string_view, 4> kReservedNames = {"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedReservedNames = {"COM", "LPT"};
constexpr std::array<std::string_view, 2> kFolderMacros = {"<Program Files>", "<Windows>"};

bool IsReservedDeviceName(std::string_view name) {
  // "NUL.txt" and "nul " name the device too.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view reserved : kReservedNames) {
    if (EqualsIgnoringAsciiCase(stem, reserved)) return true;
  }
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  for (std::string_view reserved : kNumberedReservedNames) {
    if (EqualsIgnoringAsciiCase(stem.substr(0, 3), reserved)) return true;
  }
  return false;
}

std::string CharacterName(char c) {
  if (static_cast<unsigned char>(c) < 0x20) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("the control character 0x") + kDigits[byte >> 4] + kDigits[byte & 15];
  }
  return "'" + std::string(1, c) + "'";
}

// The problem of one name (a whole title or file name, or one component of
// a folder), walked by characters; `separators` are the characters that
// may not stand in it because they would split it.
std::optional<std::string> ComponentProblem(std::string_view name, std::string_view separators,
                                            const PathRules& paths) {
  if (name == "." || name == "..") {
    return "has a '" + std::string(name) + "' component, which leaves the folder it names";
  }
  for (size_t at = 0; at < name.size(); at += paths.CharacterLength(name, at)) {
    if (paths.CharacterLength(name, at) != 1) continue;
    const char c = name[at];
    if (static_cast<unsigned char>(c) < 0x20 || kForbiddenCharacters.find(c) != std::string_view::npos ||
        separators.find(c) != std::string_view::npos) {
      return "holds " + CharacterName(c) + ", which Windows does not allow in a name";
    }
  }
  const std::string_view last = name.substr(paths.WithoutLastCharacter(name).size());
  if (last == "." || last == " ") {
    return "'" + std::string(name) + "' ends in a " + (last == "." ? "dot" : "space") +
           ", which Windows drops from a name";
  }
  if (IsReservedDeviceName(name)) {
    return "'" + std::string(name) + "' is a device name Windows reserves";
  }
  return std::nullopt;
}

// The "\"-separated components of `path`, walked by characters.
std::vector<std::string_view> Components(std::string_view path, const PathRules& paths) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = 0; at < path.size(); at += paths.CharacterLength(path, at)) {
    if (path[at] == '\\' && paths.CharacterLength(path, at) == 1) {
      parts.push_back(path.substr(start, at - start));
      start = at + 1;
    }
  }
  parts.push_back(path.substr(start));
  return parts;
}

bool IsDrive(std::string_view component) {
  return component.size() == 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

bool IsMacro(std::string_view component) {
  for (std::string_view macro : kFolderMacros) {
    if (component == macro) return true;
  }
  return false;
}

std::optional<std::string> PathProblem(std::string_view path, bool may_have_root,
                                       const PathRules& paths) {
  // The installer trims blanks and controls around a folder before use.
  const std::vector<std::string_view> parts = Components(TrimControls(path), paths);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    // A leading "\" or "\\server", a doubled or a trailing "\" leave empty components.
    if (part.empty()) continue;
    if (i == 0 && may_have_root && (IsDrive(part) || IsMacro(part))) continue;
    if (IsMacro(part)) continue;
    if (auto problem = ComponentProblem(part, ":", paths)) return problem;
  }
  return std::nullopt;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> NameProblem(std::string_view text, NameUse use,
                                       LeadByteTest& lead_bytes) {
  const PathRules paths(lead_bytes);
  switch (use) {
    case NameUse::kTitle:
    case NameUse::kFileName:
      if (text.empty()) return std::string("is empty");
      return ComponentProblem(text, "\\:", paths);
    case NameUse::kFolder:
      return PathProblem(text, true, paths);
    case NameUse::kSubfolder:
      return PathProblem(text, false, paths);
  }
  return std::nullopt;
}

std::optional<std::string> RecordNameProblem(const SetupRecord& record, LeadByteTest& lead_bytes) {
  const std::string file = FieldText(record.ScreensaverFile);
  const struct {
    std::string_view field;
    std::string text;
    NameUse use;
  } names[] = {
      {"Title", FieldText(record.Title), NameUse::kTitle},
      {"ScreensaverFile", std::string(PathRules(lead_bytes).FileNamePart(file)), NameUse::kFileName},
      {"DefaultFolder", CountedText(record.DefaultFolder), NameUse::kFolder},
      {"DefaultSubfolder", CountedText(record.DefaultSubfolder), NameUse::kSubfolder},
  };
  for (const auto& name : names) {
    if (auto problem = NameProblem(name.text, name.use, lead_bytes)) {
      return std::string(name.field) + ": " + *problem;
    }
  }
  return std::nullopt;
}

}  // namespace scrsetup
