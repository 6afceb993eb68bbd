/*
 * Finds and replaces an earlier installation of the same title. FindEarlierInstallation searches
 * the run's own scope root, then the other, under the title key and OwnEntryKey. It accepts only
 * an uninstaller that ReadOwnUninstaller proves ours, and falls back to the uninstaller beside the
 * remembered screensaver. ChooseEntryKeys picks the keys the new entry is written under.
 * ReplaceEarlierInstallation then removes the earlier files and entries, keeping everything when
 * the earlier screensaver stays. CompareVersions orders dotted versions for the log.
 */
#include "install/earlier_installation.h"

#include <algorithm>

#include "install/screensaver_selection.h"
#include "install/settings_key.h"
#include "install/target_file.h"
#include "install/uninstall_entry.h"

namespace scrsetup {
namespace {

namespace w = log_words;

// The order in which RemoveEntriesNaming visits the two roots.
constexpr RegistryRoot kRoots[] = {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser};

RegistryRoot ScopeRoot(const RunContext& context) {
  return context.check.block.scope == InstallScope::kUser ? RegistryRoot::kCurrentUser
                                                          : RegistryRoot::kLocalMachine;
}

RegistryRoot OtherRoot(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? RegistryRoot::kCurrentUser
                                             : RegistryRoot::kLocalMachine;
}

// Whether the entry `key` under `root` names the file `path`.
bool EntryNames(const RunContext& context, RegistryRoot root, const std::string& key,
                const std::string& path) {
  // A missing entry or value gives false.
  std::optional<std::string> named = EntryUninstaller(context.platform.registry, root, key);
  return named && ComparablePath(context, *named) == ComparablePath(context, path);
}

// The installation whose uninstaller is `uninstaller`: nullopt unless that
// is one of ours of this title; a file that is not is logged as foreign.
std::optional<EarlierInstallation> Proven(const RunContext& context,
                                          const std::string& uninstaller,
                                          const std::string& remembered) {
  // A missing file yields nullopt without a log line. Only an existing file that is not ours is
  // logged as foreign.
  if (uninstaller.empty() || !context.platform.files.FileExists(uninstaller)) return std::nullopt;
  std::optional<OwnUninstaller> own = ReadOwnUninstaller(context, uninstaller, context.Title());
  if (!own) {
    context.log.Line(w::kEarlier, w::kForeign, {uninstaller});
    return std::nullopt;
  }
  // Root and version are filled in by FindEarlierInstallation when the uninstaller came from an
  // entry; the fallback leaves them as given here.
  return EarlierInstallation{own->folder, own->path,
                             OwnScreensaverFile(context, *own, {remembered}),
                             std::move(own->readme), std::nullopt, ""};
}

// Removes the earlier screensaver file unless it is `kept` (the new
// installation's own file, taken over).
FileRemoval RemoveEarlierScreensaver(const RunContext& context, const EarlierInstallation& earlier,
                                     const std::string& kept) {
  // With no earlier file, or the same file the new installation uses, there is nothing to delete,
  // and the result is kGone.
  if (earlier.screensaver.empty() ||
      ComparablePath(context, earlier.screensaver) == ComparablePath(context, kept)) {
    return FileRemoval::kGone;
  }
  // A user who had selected the earlier file keeps the screensaver selected.
  const bool selected = SelectionNames(context, earlier.screensaver);
  const FileRemoval removal = RemoveScreensaverFile(context, earlier.screensaver);
  // The selection moves to the new file only if the earlier one is gone. While it stays, the old
  // selection still names an existing file.
  if (selected && removal != FileRemoval::kKept) ChangeSelection(context.platform.registry, kept);
  return removal;
}

// Removes the files of `earlier` and its folder when empty; its screensaver
// first (but `kept`), and nothing else when that stays.
FileRemoval RemoveEarlierFiles(const RunContext& context, const EarlierInstallation& earlier,
                               const std::string& kept) {
  FileSystem& files = context.platform.files;
  const FileRemoval removal = RemoveEarlierScreensaver(context, earlier, kept);
  // When the screensaver stays, the readme, the uninstaller and the folder stay too, so the
  // earlier installation keeps its own means of removal.
  if (removal == FileRemoval::kKept) return removal;
  const std::string readme = earlier.folder + ReadmeFileName(context.language, context.Title());
  // The readme is deleted only when IsOwnReadme matches it against the earlier one.
  if (IsOwnReadme(files, readme, earlier.readme)) (void)files.RemoveFile(readme);
  (void)files.RemoveFile(earlier.uninstaller);
  (void)files.RemoveEmptyFolder(std::string(context.Paths().WithoutTrailingBackslash(earlier.folder)));
  return removal;
}

// Removes the entries of this title, but the one this run wrote, that name
// `uninstaller`.
void RemoveEntriesNaming(const RunContext& context, const NewInstallation& installed,
                         const std::string& uninstaller) {
  const std::string title = context.Title();
  for (RegistryRoot root : kRoots) {
    for (const std::string& key : {title, OwnEntryKey(title)}) {
      // Skips the key this run wrote under its own root, so the new entry survives.
      if (root == installed.root && key == installed.keys.For(root)) continue;
      if (EntryNames(context, root, key, uninstaller)) {
        RemoveUninstallEntry(context.platform.registry, root, key);
      }
    }
  }
}

}  // namespace

std::optional<EarlierInstallation> FindEarlierInstallation(const RunContext& context) {
  Registry& registry = context.platform.registry;
  const std::string title = context.Title();
  const std::string remembered = ReadRememberedFileName(registry, title).value_or("");
  const RegistryRoot first = ScopeRoot(context);
  // The package's own scope root comes first, so a user-scope package looks in HKCU before HKLM.
  for (RegistryRoot root : {first, OtherRoot(first)}) {
    for (const std::string& key : {title, OwnEntryKey(title)}) {
      std::optional<EarlierInstallation> earlier =
          Proven(context, EntryUninstaller(registry, root, key).value_or(""), remembered);
      if (earlier) {
        earlier->root = root;
        earlier->version = EntryValue(registry, root, key, entry_value::kDisplayVersion);
        return earlier;
      }
    }
  }
  // Without a remembered file name there is nothing to fall back on.
  if (remembered.empty()) return std::nullopt;
  // The uninstaller an installation would have written beside it.
  const PathRules paths = context.Paths();
  // Builds the uninstaller's path from the remembered file's folder and a name derived from that
  // file's name, then proves it like an entry's uninstaller.
  return Proven(context,
                std::string(paths.FolderPart(remembered)) +
                    UninstallerFileName(context.language, paths,
                                        std::string(paths.FileNamePart(remembered))),
                remembered);
}

EntryKeyNames ChooseEntryKeys(const RunContext& context,
                              const std::optional<EarlierInstallation>& earlier,
                              const std::string& uninstaller) {
  const std::string title = context.Title();
  const auto key_for = [&](RegistryRoot root) {
    // The title key is used when it is free, or when it already names this uninstaller or the
    // earlier one. Otherwise it belongs to something else, so the new entry goes beside it under
    // OwnEntryKey and the choice is logged.
    if (!HasUninstallEntry(context.platform.registry, root, title) ||
        EntryNames(context, root, title, uninstaller) ||
        (earlier && EntryNames(context, root, title, earlier->uninstaller))) {
      return title;
    }
    context.log.Line(w::kEarlier, w::kBeside,
                     {std::string(root == RegistryRoot::kLocalMachine ? "HKLM" : "HKCU") +
                          "\\" + title,
                      "key=" + OwnEntryKey(title)});
    return OwnEntryKey(title);
  };
  return EntryKeyNames{key_for(RegistryRoot::kLocalMachine), key_for(RegistryRoot::kCurrentUser)};
}

bool SameFolder(const RunContext& context, const std::string& a, const std::string& b) {
  const PathRules paths = context.Paths();
  // Trailing backslashes are dropped before and after ComparablePath, so "C:\S\" and "C:\S"
  // compare equal.
  const auto form = [&](const std::string& folder) {
    return std::string(paths.WithoutTrailingBackslash(
        ComparablePath(context, std::string(paths.WithoutTrailingBackslash(folder)))));
  };
  return form(a) == form(b);
}

int CompareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  // Runs until both strings are used up. A missing part counts as "0", so "1.2" equals "1.2.0".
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
    // With no dot, the end index is the size, so stepping past it makes that side read "0" from
    // now on.
    i = a_end + 1;
    j = b_end + 1;
  }
  return 0;
}

void LogEarlierInstallation(const RunContext& context, const EarlierInstallation& earlier) {
  const std::string version = "version=" + earlier.version;
  context.log.Line(w::kEarlier, w::kFound, {earlier.folder, version});
  const std::string& own = context.check.block.facts.display_version;
  // "Older" is logged only when both versions are known and the one being installed is lower. For
  // example, installing "1.2" over "1.10" compares 2 with 10 and logs it.
  if (!own.empty() && !earlier.version.empty() && CompareVersions(own, earlier.version) < 0) {
    context.log.Line(w::kEarlier, w::kOlder, {earlier.folder, version, "installing=" + own});
  }
}

FileRemoval ReplaceEarlierInstallation(const RunContext& context,
                                       const std::optional<EarlierInstallation>& earlier,
                                       const NewInstallation& installed) {
  FileRemoval removal = FileRemoval::kGone;
  // In a different folder, all the earlier files and the entries naming its uninstaller are
  // removed, unless its screensaver stays.
  if (earlier && !SameFolder(context, earlier->folder, installed.folder)) {
    removal = RemoveEarlierFiles(context, *earlier, installed.screensaver);
    if (removal != FileRemoval::kKept) {
      context.log.Line(w::kEarlier, w::kRemoved, {earlier->folder, "version=" + earlier->version});
      RemoveEntriesNaming(context, installed, earlier->uninstaller);
    }
  } else if (earlier) {
    removal = RemoveEarlierScreensaver(context, *earlier, installed.screensaver);
    if (removal != FileRemoval::kKept &&
        ComparablePath(context, earlier->uninstaller) !=
            ComparablePath(context, installed.uninstaller)) {
      (void)context.platform.files.RemoveFile(earlier->uninstaller);
      RemoveEntriesNaming(context, installed, earlier->uninstaller);
    }
  }
  // When the package adds an entry, other entries of this title that name the new uninstaller are
  // removed as well, keeping only the one this run wrote.
  if (context.record.AddUninstallEntry) RemoveEntriesNaming(context, installed, installed.uninstaller);
  return removal;
}

}  // namespace scrsetup
