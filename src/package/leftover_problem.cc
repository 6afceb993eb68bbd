// LeftoverProblem (leftovers.h): the words for each fault, apart from the
// rules so that no installer carries them.
#include <string>

#include "package/leftovers.h"
#include "package/name_rules.h"

namespace scrsetup {
namespace {

// Returns the words for the fault's kind. `fault.name` is copied into a string because it is a
// view into the checked text, and the kNothingAfter, kName and kShared texts quote it. Every text
// except kShared and kName starts with a verb, and kNothingAfter's example is built from the
// variable that was given.
std::string FaultText(const LeftoverFault& fault, LeadByteTest& lead_bytes) {
  const std::string name(fault.name);
  switch (fault.kind) {
    case LeftoverFault::kNoVariable:
      return "is not under %APPDATA% or %LOCALAPPDATA%: give the path in the user's application "
             "data the screensaver writes to, such as %APPDATA%\\Aurora";
    case LeftoverFault::kNothingAfter:
      return "names the user's whole application data folder, which holds every program's "
             "settings: give the folder or file the screensaver writes, such as " +
             name + "\\Aurora";
    case LeftoverFault::kTooLong:
      return "is more than " + std::to_string(kMaxLeftoverLength) + " bytes long after the variable";
    case LeftoverFault::kEmptyName:
      return "has an empty name (a doubled or trailing \"\\\")";
    case LeftoverFault::kPercent:
      return "holds '%' after the variable; no other variable is expanded";
    case LeftoverFault::kName:
      // NameProblem is asked about the same name, under the same use, that RelativeFault tested
      // with NameSound, and an empty text stands in if it finds nothing. For a name like "*.log",
      // the note about wildcards is appended.
      return NameProblem(name, NameUse::kFileName, lead_bytes).value_or("") +
             (name.find_first_of("*?") != std::string::npos
                  ? " (wildcards are not taken: name the folder that holds the files)"
                  : "");
    case LeftoverFault::kShared:
      return "'" + name + "' is a folder the system and other programs share; name the "
             "screensaver's own folder or file inside it";
  }
  // Reached only when `fault.kind` matches no case; the result is then empty.
  return {};
}

}  // namespace

// Runs the same check that ParseLeftover runs, throws away the parsed Leftover, and returns
// nullopt when the text is sound.
std::optional<std::string> LeftoverProblem(std::string_view text, LeadByteTest& lead_bytes) {
  Leftover leftover;
  const std::optional<LeftoverFault> fault = FindLeftoverFault(text, lead_bytes, leftover);
  if (!fault) return std::nullopt;
  return FaultText(*fault, lead_bytes);
}

}  // namespace scrsetup
