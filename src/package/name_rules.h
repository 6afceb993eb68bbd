// The names a package gives Windows: its title (a folder, registry key and
// shortcut name), the screensaver's file name, the default folder and
// subfolder. One table of what Windows cannot hold in a name serves the
// authoring tool, which refuses such a name, and the installer, which
// refuses a record holding one as a damaged package.
//
// Rules for each name, or each "\"-separated component of a folder:
//   - no control character (bytes 0x01 to 0x1F) and none of " * ? | < > /
//     (and no ":" or "\" inside a name);
//   - no trailing dot or space (Windows drops them, so the name changes);
//   - no "." or ".." component (it would climb out of the folder meant);
//   - not a device name Windows reserves (CON, PRN, AUX, NUL, COM1 to COM9,
//     LPT1 to LPT9), alone or before a dot, in any case.
// A folder or subfolder is judged as the installer uses it, without the
// blanks and controls around it. A folder may begin with a drive ("C:") or a macro ("<Program Files>",
// "<Windows>") as its first component; a subfolder may not begin with a drive.
// Texts are walked by characters of their code page, so the second byte of
// a double-byte character is never taken for "\" or "|".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/setup_record.h"
#include "platform/system_info.h"

namespace scrsetup {

enum class NameUse {
  kTitle,      // one name, never empty
  kFileName,   // one name, never empty
  kFolder,     // a path: drive or macro first, then names; may be empty
  kSubfolder,  // a relative path of names; may be empty
};

// Whether `a` and `b` are equal with ASCII letters compared without case.
[[nodiscard]] bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Why `text` cannot serve as `use`, in words ("holds '*', which Windows does
// not allow in a name"); nullopt when it can.
[[nodiscard]] std::optional<std::string> NameProblem(std::string_view text, NameUse use,
                                                     LeadByteTest& lead_bytes);

// Whether `text` can serve as `use`: NameProblem without its text.
[[nodiscard]] bool NameSound(std::string_view text, NameUse use, LeadByteTest& lead_bytes);

// A name of a record that breaks the rules: the field that holds it and
// what is wrong, found without building any text (the installer only needs
// to know that something is).
struct RecordNameFault {
  enum Kind : uint8_t { kEmpty, kDotComponent, kCharacter, kTrailing, kReserved };
  std::string_view field;  // "Title", "ScreensaverFile", "DefaultFolder", "DefaultSubfolder"
  Kind kind;
  std::string_view name;  // the name, or the folder's component, at fault: in the record
  char character = 0;     // kCharacter: the character; kTrailing: '.' or ' '
};

// The first name of `record` that breaks the rules (its name a view of
// `record`'s bytes); nullopt when all keep them. The screensaver's file name is judged by its file-name part, as
// the installer uses only that. The one judgement of a record's names: the
// installer refuses a record with a fault as damaged, inspect lists it as a
// problem and saverpack build refuses to write it.
[[nodiscard]] std::optional<RecordNameFault> FindRecordNameFault(const SetupRecord& record,
                                                                 LeadByteTest& lead_bytes);

// `fault` in words, as "Title: why".
[[nodiscard]] std::string RecordNameFaultText(const RecordNameFault& fault);

}  // namespace scrsetup
