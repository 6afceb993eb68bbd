/*
 * Judges each name a package gives Windows and turns a fault into words. FindNameFault picks the
 * rules by NameUse. A single name goes to ComponentFault; a folder is split at "\" by PathFault,
 * and each part is checked the same way. Both walk by characters of the code page through
 * PathRules. NameProblem and RecordNameFaultText put a fault into words, while NameSound and
 * FindRecordNameFault only find it. RecordNames feeds the four fields of a SetupRecord through the
 * same walk, and the first fault found is the one reported.
 */
#include "package/name_rules.h"

#include <algorithm>
#include <array>

#include "lang/text.h"
#include "package/folder_macros.h"
#include "platform/path_rules.h"

namespace scrsetup {
namespace {

// These bytes are refused in every name. ':' and '\' are passed to ComponentFault apart, as
// separators, because a folder's path holds them between its parts.
constexpr std::string_view kForbiddenCharacters = "\"*?|<>/";
constexpr std::array<std::string_view, 4> kReservedNames = {"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedReservedNames = {"COM", "LPT"};

// Compares only the stem: the text before the first '.', without trailing spaces. "com1 .txt"
// gives the stem "com1 ", then "com1", which matches COM with digit 1. "COM0" fails the digit
// test, and "CONSOLE" matches no reserved name whole.
bool IsReservedDeviceName(std::string_view name) {
  // "NUL.txt" and "nul " name the device too.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view reserved : kReservedNames) {
    if (EqualsIgnoringAsciiCase(stem, reserved)) return true;
  }
  // Only a four-character stem ending in 1 to 9 can be a COMn or LPTn name.
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  for (std::string_view reserved : kNumberedReservedNames) {
    if (EqualsIgnoringAsciiCase(stem.substr(0, 3), reserved)) return true;
  }
  return false;
}

// What is wrong with one name, found without building any text.
struct NameFault {
  using Kind = RecordNameFault::Kind;
  using enum RecordNameFault::Kind;
  Kind kind;
  std::string_view name;  // the name or component at fault
  char character = 0;     // kCharacter: the character; kTrailing: '.' or ' '
};

// The fault of one name (a whole title or file name, or one component of
// a folder), walked by characters; `separators` are the characters that
// may not stand in it because they would split it.
std::optional<NameFault> ComponentFault(std::string_view name, std::string_view separators,
                                        const PathRules& paths) {
  // Caught before the character walk, which finds nothing wrong with dots.
  if (name == "." || name == "..") return NameFault{NameFault::kDotComponent, name};
  for (size_t at = 0; at < name.size(); at += paths.CharacterLength(name, at)) {
    // Bytes of a multibyte character are skipped, so a trail byte equal to '\' or '|' is never
    // judged as that character.
    if (paths.CharacterLength(name, at) != 1) continue;
    const char c = name[at];
    if (static_cast<unsigned char>(c) < 0x20 || kForbiddenCharacters.find(c) != std::string_view::npos ||
        separators.find(c) != std::string_view::npos) {
      return NameFault{NameFault::kCharacter, name, c};
    }
  }
  // Takes the last character, not the last byte, so a name ending in a double-byte character never
  // matches "." or " ". This runs after the character walk and before the device-name test, so
  // "CON." is reported as ending in a dot.
  const std::string_view last = name.substr(paths.WithoutLastCharacter(name).size());
  if (last == "." || last == " ") return NameFault{NameFault::kTrailing, name, last[0]};
  if (IsReservedDeviceName(name)) return NameFault{NameFault::kReserved, name};
  return std::nullopt;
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

// The fault of the first "\"-separated component of `path` that has one.
std::optional<NameFault> PathFault(std::string_view path, bool may_have_root,
                                   const PathRules& paths) {
  // The installer trims blanks and controls around a folder before use.
  path = TrimControls(path);
  size_t start = 0;
  bool first = true;
  // Runs one past the end so that the last part is handled too; there it steps by 1, since no
  // character stands at the end. "C:\Savers\" gives "C:", "Savers" and an empty part.
  for (size_t at = 0; at <= path.size(); at += at < path.size() ? paths.CharacterLength(path, at) : 1) {
    // Only a single-byte '\' ends a part.
    if (at < path.size() && (path[at] != '\\' || paths.CharacterLength(path, at) != 1)) continue;
    const std::string_view part = path.substr(start, at - start);
    start = at + 1;
    // A leading "\" or "\\server", a doubled or a trailing "\" leave empty parts.
    const bool root = first && may_have_root && IsDrive(part);
    first = false;
    // Empty parts, a leading drive and any part equal to a folder macro pass unchecked. Every
    // other part may not hold ':', so "C:\Sav:ers" fails at "Sav:ers". For a subfolder, "C:" is no
    // drive and fails the same way.
    if (part.empty() || root || IsMacro(part)) continue;
    if (auto fault = ComponentFault(part, ":", paths)) return fault;
  }
  return std::nullopt;
}

std::optional<NameFault> FindNameFault(std::string_view text, NameUse use,
                                       LeadByteTest& lead_bytes) {
  // One PathRules serves the whole walk, built on the caller's lead-byte test.
  const PathRules paths(lead_bytes);
  switch (use) {
    case NameUse::kTitle:
    case NameUse::kFileName:
      if (text.empty()) return NameFault{NameFault::kEmpty, text};
      // A single name may hold neither '\' nor ':'. An empty one is refused before the walk,
      // whereas an empty folder has no parts and passes.
      return ComponentFault(text, "\\:", paths);
    case NameUse::kFolder:
      return PathFault(text, true, paths);
    case NameUse::kSubfolder:
      return PathFault(text, false, paths);
  }
  return std::nullopt;
}

std::string CharacterName(char c) {
  if (static_cast<unsigned char>(c) < 0x20) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    // A tab, byte 9, gives high digit 0 and low digit 9: "0x09".
    return std::string("the control character 0x") + kDigits[byte >> 4] + kDigits[byte & 15];
  }
  return {'\'', c, '\''};
}

// The kind picks the sentence. `at_fault` is quoted only for the kinds whose sentence names it,
// and `character` is read only for kCharacter and kTrailing.
std::string FaultText(RecordNameFault::Kind kind, std::string_view at_fault, char character) {
  const std::string name(at_fault);
  switch (kind) {
    case NameFault::kEmpty:
      return "is empty";
    case NameFault::kDotComponent:
      return "has a '" + name + "' component, which leaves the folder it names";
    case NameFault::kCharacter:
      return "holds " + CharacterName(character) + ", which Windows does not allow in a name";
    case NameFault::kTrailing:
      return "'" + name + "' ends in a " + (character == '.' ? "dot" : "space") +
             ", which Windows drops from a name";
    case NameFault::kReserved:
      return "'" + name + "' is a device name Windows reserves";
  }
  return {};
}

// Each name a record gives Windows, with the field that holds it; the
// texts are views of the record's own bytes (FieldText, CountedText).
struct RecordName {
  std::string_view field;
  std::string_view text;
  NameUse use;
};

// Stops at the first NUL or at N, so a field filled to its end without a NUL is read without going
// past it.
template <size_t N>
std::string_view FieldView(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return {field, length};
}

// A stored length above kCapacity is cut to kCapacity, so the view stays within the field's text.
std::string_view CountedView(const CountedString& field) {
  return {field.text, std::min<size_t>(field.length, CountedString::kCapacity)};
}

// FindRecordNameFault reports faults in this order, so Title is checked first. ScreensaverFile is
// cut to its file-name part, so a build path such as "C:\Build\Aurora.scr" is judged by its file
// name alone.
std::array<RecordName, 4> RecordNames(const SetupRecord& record, LeadByteTest& lead_bytes) {
  return {{
      {"Title", FieldView(record.Title), NameUse::kTitle},
      {"ScreensaverFile", PathRules(lead_bytes).FileNamePart(FieldView(record.ScreensaverFile)),
       NameUse::kFileName},
      {"DefaultFolder", CountedView(record.DefaultFolder), NameUse::kFolder},
      {"DefaultSubfolder", CountedView(record.DefaultSubfolder), NameUse::kSubfolder},
  }};
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are lowered, by adding 32. Other bytes, including those above 0x7F, must match
    // exactly, so no locale enters the comparison.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> NameProblem(std::string_view text, NameUse use,
                                       LeadByteTest& lead_bytes) {
  const std::optional<NameFault> fault = FindNameFault(text, use, lead_bytes);
  if (!fault) return std::nullopt;
  return FaultText(fault->kind, fault->name, fault->character);
}

// The same walk as NameProblem, building no words.
bool NameSound(std::string_view text, NameUse use, LeadByteTest& lead_bytes) {
  return !FindNameFault(text, use, lead_bytes);
}

std::optional<RecordNameFault> FindRecordNameFault(const SetupRecord& record,
                                                   LeadByteTest& lead_bytes) {
  for (const RecordName& name : RecordNames(record, lead_bytes)) {
    if (auto fault = FindNameFault(name.text, name.use, lead_bytes)) {
      // The field comes from RecordNames and the name at fault is a view of the record's bytes, so
      // the fault can be read only while `record` lives.
      return RecordNameFault{name.field, fault->kind, fault->name, fault->character};
    }
  }
  return std::nullopt;
}

std::string RecordNameFaultText(const RecordNameFault& fault) {
  return std::string(fault.field) + ": " + FaultText(fault.kind, fault.name, fault.character);
}

}  // namespace scrsetup
