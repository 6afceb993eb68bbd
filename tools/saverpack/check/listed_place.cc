/*
 * Judges whether the Screen Saver settings list an installed .scr, then combines that with the
 * package's request and the uninstall entry's DisplayIcon into one check line. Every path
 * comparison is made on lower-cased text.
 */
#include "saverpack/check/listed_place.h"

#include <algorithm>
#include <cctype>

namespace saverpack {
namespace {

constexpr char kName[] = "where the screensaver went";

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Every entry is scanned, as the prefix may spell the folder in any case, such as
// "windows/SysWOW64".
bool HasFolder(const FileTree& drive_c, const std::string& lower_path) {
  return std::any_of(drive_c.begin(), drive_c.end(), [&](const auto& item) {
    return item.second.folder && Lower(item.first) == lower_path;
  });
}

}  // namespace

std::string ListedFolder(bool x86, const FileTree& drive_c) {
  return x86 && HasFolder(drive_c, "windows/syswow64") ? "c:\\windows\\syswow64\\"
                                                       : "c:\\windows\\system32\\";
}

bool InSystemFolder(std::string_view path) {
  const std::string lower = Lower(path);
  // Only at the root of drive C:, so "Program Files/windows/system32/x" does not count.
  return lower.starts_with("windows/system32/") || lower.starts_with("windows/syswow64/");
}

CheckLine JudgeScreensaverPlace(const std::string& stage, const std::vector<std::string>& installed,
                                const std::string& listed_folder, PlaceExpectation expected,
                                const std::string& recorded) {
  if (installed.empty()) return {stage, kName, CheckStatus::kFailed, "no .scr file was installed"};
  // Only the first .scr installed is judged.
  const std::string& path = installed.front();
  const std::string lower = Lower(path);
  // Listed means directly inside `listed_folder`, with no backslash after it, so
  // "c:\windows\system32\sub\aurora.scr" is not. `listed_folder` must be lower case to match.
  const bool listed = lower.starts_with(listed_folder) &&
                      lower.find('\\', listed_folder.size()) == std::string::npos;
  std::string evidence = path;
  if (listed) {
    evidence += "\nin the list of the Screen Saver settings: it lies in " + listed_folder;
  } else {
    evidence += "\nlisted by the Screen Saver settings only while it is the one selected: it lies "
                "outside " + listed_folder;
  }
  if (!recorded.empty()) evidence += "\nthe uninstall entry's DisplayIcon: " + recorded;
  CheckStatus status = CheckStatus::kOk;
  // A DisplayIcon naming another path fails first, even for a listed file, with case ignored. For
  // a file not listed, asking for the system folder fails if the installation could write there
  // and passes with a note if not; not asking gives a warning when it could have written there.
  if (!recorded.empty() && Lower(recorded) != lower) {
    status = CheckStatus::kFailed;
    evidence += " (another path)";
  } else if (!listed && expected.asked_system && expected.may_write) {
    status = CheckStatus::kFailed;
    evidence += "\nthe package asks for the system folder, and this installation could write it";
  } else if (!listed && expected.asked_system) {
    evidence += "\nthe system folder cannot be written here: the program group's link selects it "
                "again";
  } else if (!listed && expected.may_write) {
    status = CheckStatus::kWarning;
    evidence += "\nbuild with --screensaver-folder system to keep it in the list";
  }
  return {stage, kName, status, evidence};
}

}  // namespace saverpack
