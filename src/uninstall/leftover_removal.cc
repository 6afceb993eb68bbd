#include "uninstall/leftover_removal.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "package/leftovers.h"
#include "package/package_reader.h"
#include "platform/path_rules.h"

namespace scrsetup {
namespace {

namespace w = log_words;

// Folders nested deeper than this under a leftover stay: no settings
// folder goes this deep, and the walk's stack stays small.
constexpr int kMaxDepth = 32;

// Removes what `path` names: a link itself, a file, or a folder with all
// it holds. True when nothing of it is left.
bool RemoveTree(FileSystem& files, const std::string& path, int depth) {
  switch (files.KindOf(path)) {
    case PathKind::kMissing:
      return true;
    case PathKind::kLink:
      return files.RemoveLink(path);
    case PathKind::kFile:
      return files.RemoveFile(path);
    case PathKind::kFolder:
      break;
  }
  const std::optional<std::string> names = files.FolderEntries(path);
  if (!names || depth >= kMaxDepth) return false;
  bool all_gone = true;
  for (size_t at = 0, end; (end = names->find('\0', at)) != std::string::npos; at = end + 1) {
    std::string child = path;
    child += '\\';
    child.append(*names, at, end - at);
    all_gone = RemoveTree(files, child, depth + 1) && all_gone;
  }
  return all_gone && files.RemoveEmptyFolder(path);
}

// Removes `path`, the user's folder and the leftover's names after
// `root_length` bytes, unless a folder on the way is a link or missing:
// what the log says of it.
std::string_view RemoveBelow(FileSystem& files, const std::string& path, size_t root_length,
                             const PathRules& paths) {
  for (size_t at = root_length; at < path.size(); at += paths.CharacterLength(path, at)) {
    if (path[at] != '\\' || paths.CharacterLength(path, at) != 1) continue;
    const PathKind kind = files.KindOf(path.substr(0, at));
    if (kind == PathKind::kLink) return w::kKept;
    if (kind != PathKind::kFolder) return w::kMissing;
  }
  if (files.KindOf(path) == PathKind::kMissing) return w::kMissing;
  return RemoveTree(files, path, 0) ? w::kRemoved : w::kKept;
}

// Removes one leftover, as the package lists it in `text`, and logs it.
void RemoveLeftover(std::string_view text, const RunContext& context) {
  Leftover leftover;
  std::string path;
  std::string_view outcome = w::kRefused;
  if (!FindLeftoverFault(text, context.platform.system, leftover)) {
    outcome = w::kKept;
    std::optional<std::string> root = context.platform.shell.SpecialFolderPath(
        leftover.root == LeftoverRoot::kAppData ? SpecialFolder::kAppData
                                                : SpecialFolder::kLocalAppData,
        ShellOwner::kNone);
    if (root) path = std::move(*root);
  }
  if (!path.empty()) {
    if (path.back() != '\\') path += '\\';  // a root's path ends with one
    const size_t root_length = path.size();
    path.append(leftover.relative);
    outcome = RemoveBelow(context.platform.files, path, root_length, context.Paths());
  }
  context.log.Line(w::kLeftover, outcome, {text, path});
}

}  // namespace

void RemoveLeftovers(File& own_file, const RunContext& context) {
  const std::optional<std::string> block =
      ReadLanguageText(own_file, context.PackageEnd, context.record);
  if (!block) return;
  ForEachLeftover(*block, [&context](std::string_view text) { RemoveLeftover(text, context); });
}

}  // namespace scrsetup
