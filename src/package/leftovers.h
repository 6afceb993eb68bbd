// Per-user leftovers: what a screensaver writes under its user's
// application data (its settings, a cache), which the uninstaller removes
// for the user who runs it.
//
// A leftover is written "%APPDATA%\NAME{\NAME}" or "%LOCALAPPDATA%\NAME{\NAME}"
// (the variable in any letter case): a file, or a folder with all it holds,
// under the user's roaming or local application data. Every name is one
// Windows can hold (name_rules.h: no "." or "..", no wildcard, no reserved
// device name, ...) and holds no "%" (no other variable is expanded); the
// part after the variable is at most kMaxLeftoverLength bytes; the first
// name is not one of the folders the system and every program share there
// ("Microsoft", "Temp", "Programs", "Packages"). Anything else (an absolute
// path, another variable, the whole folder) is no leftover.
//
// The list travels in the language block, after every table, so that the
// uninstaller, which carries the same blocks, has it:
//
//   ScrSetup leftovers            a heading no reader of tables loads
//   Remove=%APPDATA%\Aurora       one entry a leftover, in the package's
//   Remove=%LOCALAPPDATA%\Aurora  code page
//
// Lines break as in any language text (language_table.h). A block without
// the heading has no leftovers; a package built without them is the same
// as before. Each entry is judged again as it is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language_table.h"
#include "platform/system_info.h"

namespace scrsetup {

// An array, not a literal: every file that names it shares one copy.
inline constexpr char kLeftoversHeadingText[] = "ScrSetup leftovers";
inline constexpr std::string_view kLeftoversHeading = kLeftoversHeadingText;
inline constexpr std::string_view kLeftoverKey = "Remove";
inline constexpr size_t kMaxLeftovers = 32;
inline constexpr size_t kMaxLeftoverLength = 200;

// The user's folder a leftover lies under.
enum class LeftoverRoot { kAppData, kLocalAppData };

struct Leftover {
  LeftoverRoot root = LeftoverRoot::kAppData;
  // The names after the variable and its "\": "Aurora\settings.ini" (a
  // view into the text parsed).
  std::string_view relative;
};

// The variable that names `root`: "%APPDATA%" or "%LOCALAPPDATA%".
[[nodiscard]] std::string_view LeftoverVariable(LeftoverRoot root);

// What keeps a text from naming a leftover, found without building text.
struct LeftoverFault {
  enum Kind { kNoVariable, kNothingAfter, kTooLong, kEmptyName, kPercent, kName, kShared } kind;
  std::string_view name;  // the variable (kNothingAfter) or the name at fault
};

// The fault of `text`, walked by characters of `lead_bytes`' code page;
// nullopt when it names a leftover, which is then put into `leftover`.
[[nodiscard]] std::optional<LeftoverFault> FindLeftoverFault(std::string_view text,
                                                             LeadByteTest& lead_bytes,
                                                             Leftover& leftover);

// The leftover `text` names; nullopt when it names none (the installer's
// test, which builds no text).
[[nodiscard]] std::optional<Leftover> ParseLeftover(std::string_view text,
                                                    LeadByteTest& lead_bytes);

// Why `text` names no leftover, in words ("is not under %APPDATA% or
// %LOCALAPPDATA%: ..."); nullopt when it names one (leftover_problem.cc,
// apart, so that no installer carries the words).
[[nodiscard]] std::optional<std::string> LeftoverProblem(std::string_view text,
                                                         LeadByteTest& lead_bytes);

// `leftover` as written: "%APPDATA%\Aurora".
[[nodiscard]] std::string LeftoverText(const Leftover& leftover);

// The section that carries `texts` (each as written, in the block's code
// page), to be appended to the language block `block`: a line break first
// when `block` does not end with one.
[[nodiscard]] std::string LeftoversSection(std::string_view block,
                                           const std::vector<std::string>& texts);

// Whether the language block `block` holds the leftovers heading.
[[nodiscard]] bool HoldsLeftovers(std::string_view block);

// Calls `visit` with the value of each of the section's entries, in order
// (sound or not; ParseLeftover judges each), at most kMaxLeftovers of them.
// Views point into `block`.
template <typename Visit>
void ForEachLeftover(std::string_view block, Visit visit) {
  bool inside = false;
  size_t count = 0;
  ForEachLanguageLine(block, [&](std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      inside = line == kLeftoversHeading;
    } else if (inside && line.substr(0, equals) == kLeftoverKey && count < kMaxLeftovers) {
      ++count;
      visit(line.substr(equals + 1));
    }
  });
}

// The values ForEachLeftover visits, in order.
[[nodiscard]] std::vector<std::string> ReadLeftovers(std::string_view block);

}  // namespace scrsetup
