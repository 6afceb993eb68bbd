#include "install/earlier_installation.h"

#include <algorithm>

#include "install/settings_key.h"
#include "install/target_file.h"
#include "install/uninstall_entry.h"

namespace scrsetup {
namespace {

namespace w = log_words;

constexpr RegistryRoot kRoots[] = {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser};

RegistryRoot ScopeRoot(const RunContext& context) {
  return context.check.block.scope == InstallScope::kUser ? RegistryRoot::kCurrentUser
                                                          : RegistryRoot::kLocalMachine;
}

RegistryRoot OtherRoot(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? RegistryRoot::kCurrentUser
                                             : RegistryRoot::kLocalMachine;
}

std::string Folder(const RunContext& context, const std::string& path) {
  return std::string(context.Paths().FolderPart(path));
}

std::optional<EarlierInstallation> FromEntry(const RunContext& context, RegistryRoot root) {
  Registry& registry = context.platform.registry;
  const std::string title = context.Title();
  std::optional<std::string> uninstaller = EntryUninstaller(registry, root, title);
  if (!uninstaller || !context.platform.files.FileExists(*uninstaller)) return std::nullopt;
  EarlierInstallation earlier{Folder(context, *uninstaller), *uninstaller,
                              EntryValue(registry, root, title, "DisplayIcon"), root,
                              EntryValue(registry, root, title, "DisplayVersion")};
  if (earlier.screensaver.empty() || !SameFolder(context, Folder(context, earlier.screensaver),
                                                 earlier.folder)) {
    earlier.screensaver =
        earlier.folder +
        std::string(context.Paths().FileNamePart(FieldText(context.record.ScreensaverFile)));
  }
  return earlier;
}

std::optional<EarlierInstallation> FromRememberedFile(const RunContext& context) {
  FileSystem& files = context.platform.files;
  const std::string remembered =
      ReadRememberedFileName(context.platform.registry, context.Title()).value_or("");
  if (remembered.empty() || !files.FileExists(remembered)) return std::nullopt;
  const PathRules paths = context.Paths();
  const std::string folder = Folder(context, remembered);
  const std::string uninstaller =
      folder + UninstallerFileName(context.language, paths,
                                   std::string(paths.FileNamePart(remembered)));
  if (!files.FileExists(uninstaller)) return std::nullopt;
  return EarlierInstallation{folder, uninstaller, remembered, std::nullopt, ""};
}

// The uninstall entry of this title under `root` names `uninstaller`.
bool EntryNames(const RunContext& context, RegistryRoot root, const std::string& uninstaller) {
  std::optional<std::string> named =
      EntryUninstaller(context.platform.registry, root, context.Title());
  if (!named) return false;
  FileSystem& files = context.platform.files;
  const PathRules paths = context.Paths();
  return paths.LowerAsciiLetters(files.LongPath(files.FullPath(*named))) ==
         paths.LowerAsciiLetters(files.LongPath(files.FullPath(uninstaller)));
}

// Removes the files of `earlier` and its folder when empty; its screensaver
// first, and nothing else when that stays.
FileRemoval RemoveEarlierFiles(const RunContext& context, const EarlierInstallation& earlier) {
  FileSystem& files = context.platform.files;
  const FileRemoval removal = RemoveScreensaverFile(context, earlier.screensaver);
  if (removal == FileRemoval::kKept) return removal;
  if (HasReadme(context.record)) {
    (void)files.RemoveFile(earlier.folder + ReadmeFileName(context.language, context.Title()));
  }
  (void)files.RemoveFile(earlier.uninstaller);
  (void)files.RemoveEmptyFolder(std::string(context.Paths().WithoutTrailingBackslash(earlier.folder)));
  return removal;
}

// A stale entry of this title in `root`: its uninstaller gone, or in the
// new installation's folder.
void RemoveStaleEntry(const RunContext& context, RegistryRoot root, const std::string& folder) {
  Registry& registry = context.platform.registry;
  std::optional<std::string> named = EntryUninstaller(registry, root, context.Title());
  if (!named) return;
  if (!context.platform.files.FileExists(*named) ||
      SameFolder(context, Folder(context, *named), folder)) {
    RemoveUninstallEntry(registry, root, context.Title());
  }
}

}  // namespace

std::optional<EarlierInstallation> FindEarlierInstallation(const RunContext& context) {
  const RegistryRoot first = ScopeRoot(context);
  for (RegistryRoot root : {first, OtherRoot(first)}) {
    if (std::optional<EarlierInstallation> earlier = FromEntry(context, root)) return earlier;
  }
  return FromRememberedFile(context);
}

bool SameFolder(const RunContext& context, const std::string& a, const std::string& b) {
  FileSystem& files = context.platform.files;
  const PathRules paths = context.Paths();
  const auto form = [&](const std::string& folder) {
    return paths.LowerAsciiLetters(paths.WithoutTrailingBackslash(
        files.LongPath(files.FullPath(std::string(paths.WithoutTrailingBackslash(folder))))));
  };
  return form(a) == form(b);
}

int CompareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const size_t a_end = std::min(a.find('.', i), a.size());
    const size_t b_end = std::min(b.find('.', j), b.size());
    std::string x = i < a.size() ? a.substr(i, a_end - i) : "0";
    std::string y = j < b.size() ? b.substr(j, b_end - j) : "0";
    const auto digits = [](const std::string& s) {
      return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (digits(x) && digits(y)) {
      // As numbers: leading zeros aside, the longer is the larger.
      x.erase(0, std::min(x.find_first_not_of('0'), x.size() - 1));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size() - 1));
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
    i = a_end + 1;
    j = b_end + 1;
  }
  return 0;
}

void LogEarlierInstallation(const RunContext& context, const EarlierInstallation& earlier) {
  const std::string version = "version=" + earlier.version;
  context.log.Line(w::kEarlier, w::kFound, {earlier.folder, version});
  const std::string& own = context.check.block.facts.display_version;
  if (!own.empty() && !earlier.version.empty() && CompareVersions(own, earlier.version) < 0) {
    context.log.Line(w::kEarlier, w::kOlder, {earlier.folder, version, "installing=" + own});
  }
}

FileRemoval ReplaceEarlierInstallation(const RunContext& context,
                                       const std::optional<EarlierInstallation>& earlier,
                                       const std::string& folder,
                                       std::optional<RegistryRoot> new_root) {
  FileRemoval removal = FileRemoval::kGone;
  if (earlier && !SameFolder(context, earlier->folder, folder)) {
    removal = RemoveEarlierFiles(context, *earlier);
    if (removal != FileRemoval::kKept) {
      context.log.Line(w::kEarlier, w::kRemoved, {earlier->folder, "version=" + earlier->version});
      for (RegistryRoot root : kRoots) {
        if (root != new_root && EntryNames(context, root, earlier->uninstaller)) {
          RemoveUninstallEntry(context.platform.registry, root, context.Title());
        }
      }
    }
  }
  if (!context.record.AddUninstallEntry) return removal;
  for (RegistryRoot root : kRoots) {
    if (root != new_root) RemoveStaleEntry(context, root, folder);
  }
  return removal;
}

}  // namespace scrsetup
