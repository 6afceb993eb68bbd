/*
 * Recognises paths under a user's roaming or local application data and turns each into the
 * leftover a package would list: the variable plus the first name under it. From that, it builds
 * the check line comparing what the screensaver wrote there with what stayed after removal.
 * InUserAppData is defined through SuggestedLeftover, so the two always agree.
 */
#include "saverpack/check/app_data_writes.h"

#include <algorithm>
#include <cctype>

#include "package/leftovers.h"

namespace saverpack {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The names of `path` between "/".
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  // Splits at every '/' and keeps empty names. "a/b/" gives "a", "b" and "".
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// "%APPDATA%" or "%LOCALAPPDATA%" for a path in a user's application
// data with at least one name below it, else empty.
std::string_view VariableOf(const std::vector<std::string_view>& names) {
  // Needs "users", any user name, "AppData", "Roaming" or "Local", and at least one name below,
  // matched without regard to case. "users/tester/AppData/Roaming" has only four names, so it
  // gives empty.
  if (names.size() < 5 || Lower(names[0]) != "users" || Lower(names[2]) != "appdata") return {};
  const std::string folder = Lower(names[3]);
  if (folder == "roaming") return "%APPDATA%";
  if (folder == "local") return "%LOCALAPPDATA%";
  return {};
}

}  // namespace

bool InUserAppData(std::string_view path) { return !SuggestedLeftover(path).empty(); }

std::string SuggestedLeftover(std::string_view path) {
  const std::vector<std::string_view> names = Names(path);
  const std::string_view variable = VariableOf(names);
  if (variable.empty()) return {};
  // What the system and every program share there (the temporary folder,
  // Wine's and Windows' own) is no screensaver's.
  const std::string leftover = std::string(variable) + "\\" + std::string(names[4]);
  scrsetup::CodePageLeadBytes utf8_has_none(0);
  // ParseLeftover rejects the shared folders, such as Temp under Local, and those give an empty
  // result.
  return scrsetup::ParseLeftover(leftover, utf8_has_none) ? leftover : std::string();
}

CheckLine JudgeAppDataWrites(const std::string& stage, const std::vector<std::string>& written,
                             const std::vector<std::string>& left, size_t listed) {
  // The evidence starts as "it wrote nothing there" only when nothing was written. Otherwise each
  // path adds its own line.
  CheckLine line{stage, "what the screensaver wrote under the user's application data is removed",
                 CheckStatus::kOk, written.empty() ? "it wrote nothing there" : ""};
  std::vector<std::string> suggestions;
  for (const std::string& path : written) {
    const bool stays = std::find(left.begin(), left.end(), path) != left.end();
    line.evidence += (line.evidence.empty() ? "" : "\n") + path + (stays ? ": kept" : ": removed");
    const std::string suggestion = SuggestedLeftover(path);
    // Only kept paths give suggestions, and repeats are merged: two kept files under
    // Roaming/Aurora give one --remove-on-uninstall.
    if (stays && std::find(suggestions.begin(), suggestions.end(), suggestion) == suggestions.end()) {
      suggestions.push_back(suggestion);
    }
  }
  // When everything written was removed, the line stays ok whatever `listed` is.
  if (suggestions.empty()) return line;
  line.status = CheckStatus::kWarning;
  // A package listing no leftovers gets the full fix. One that lists some only hears that its list
  // misses these.
  if (listed == 0) {
    line.evidence += "\nthe package removes none of it: build with";
    for (const std::string& suggestion : suggestions) {
      line.evidence += " --remove-on-uninstall '" + suggestion + "'";
    }
  } else {
    line.evidence += "\nthe package's --remove-on-uninstall list does not take it";
  }
  return line;
}

}  // namespace saverpack
