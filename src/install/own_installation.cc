/*
 * Decides from file contents whether an uninstaller, screensaver or readme on the machine belongs
 * to an installation of this title. ReadOwnUninstaller opens a candidate uninstaller, locates its
 * package and checks its record before it builds an OwnUninstaller. OwnScreensaverFile then tries
 * the hints and the record's file name through WroteFor, which derives the uninstaller name a
 * screensaver would have been given and compares it with the real uninstaller path. IsOwnReadme
 * compares a readme byte for byte with the text the uninstaller carries. Paths are compared only
 * after ComparablePath.
 */
#include "install/own_installation.h"

#include <cstring>

#include "install/screensaver_place.h"
#include "install/target_file.h"
#include "lang/text.h"
#include "package/package_reader.h"
#include "package/record_problems.h"

namespace scrsetup {

std::optional<OwnUninstaller> ReadOwnUninstaller(const RunContext& context,
                                                 const std::string& path,
                                                 const std::string& title) {
  FileSystem& files = context.platform.files;
  // An empty path or a missing file gives nullopt before any open is tried.
  if (path.empty() || !files.FileExists(path)) return std::nullopt;
  // Shared for reading and writing: a running uninstaller is read too.
  std::unique_ptr<File> file = files.OpenForReading(path, ShareMode::kReadWrite);
  if (!file) return std::nullopt;
  // Each condition below short-circuits: the package must be an uninstaller, its record must be
  // readable and signed, it must have no problems for the uninstaller kind, and its title must
  // equal `title` exactly, so a sound uninstaller of another title is rejected.
  std::optional<PackageLocation> location = LocatePackage(*file);
  SetupRecord record;
  if (!location || location->kind != PackageKind::kUninstaller ||
      !ReadRecord(*file, location->PackageEnd, record) ||
      FieldText(record.RecordSignature) != kRecordSignature ||
      !FindRecordProblems(record, location->PackageEnd, PackageKind::kUninstaller).None() ||
      FieldText(record.Title) != title) {
    return std::nullopt;
  }
  // If the texts cannot be read, the record counts as not ours, even though it passed every check
  // above.
  std::optional<SetupTexts> texts = ReadSetupTexts(*file, location->PackageEnd, record);
  if (!texts) return std::nullopt;
  const PathRules paths = context.Paths();
  // The folder comes from the full path, and record_file keeps only the name part of the recorded
  // screensaver file.
  OwnUninstaller own{path, std::string(paths.FolderPart(files.FullPath(path))),
                     std::string(paths.FileNamePart(FieldText(record.ScreensaverFile))),
                     std::nullopt, MarksSystemFolder(record)};
  // readme stays nullopt when the uninstaller carries none; otherwise it is turned into CR LF
  // lines so IsOwnReadme can compare it byte for byte with a file.
  if (texts->readme) own.readme = WithCrLfLines(*texts->readme);
  return own;
}

std::string ComparablePath(const RunContext& context, const std::string& path) {
  return ComparablePath(context.platform.files, context.Paths(), path);
}

bool WroteFor(const RunContext& context, const std::string& uninstaller, bool in_system_folder,
              const std::string& screensaver) {
  const PathRules paths = context.Paths();
  // Both paths go through ComparablePath first, so the name and folder taken below come from the
  // comparable forms.
  const std::string own = ComparablePath(context, uninstaller);
  const std::string long_form = ComparablePath(context, screensaver);
  const std::string name(paths.FileNamePart(long_form));
  // An empty folder, as when no system folder is listed, makes the result false.
  const std::string folder = in_system_folder
                                 ? ListedSystemFolder(context.platform.files, paths)
                                 : std::string(paths.FolderPart(own));
  // Two conditions must hold. First, folder plus name must be the screensaver itself. Second, the
  // uninstaller name derived from that name, lowered, must equal the uninstaller's file name. For
  // example, Aurora1.scr derives "uninstall Aurora1.exe", so an uninstaller named "uninstall
  // Aurora.exe" beside it fails.
  return !folder.empty() && ComparablePath(context, folder + name) == long_form &&
         paths.LowerAsciiLetters(UninstallerFileName(context.language, paths, name)) ==
             paths.FileNamePart(own);
}

bool WroteBeside(const RunContext& context, const std::string& uninstaller,
                 const std::string& screensaver) {
  return WroteFor(context, uninstaller, false, screensaver);
}

std::string OwnScreensaverFile(const RunContext& context, const OwnUninstaller& own,
                               std::initializer_list<std::string_view> hints) {
  // Hints are tried in the order given, and empty ones are skipped; the first that passes WroteFor
  // wins.
  for (std::string_view hint : hints) {
    const std::string path(hint);
    if (!path.empty() && WroteFor(context, own.path, own.in_system_folder, path)) return path;
  }
  const std::string folder =
      own.in_system_folder ? ListedSystemFolder(context.platform.files, context.Paths())
                           : own.folder;
  // The record's name in the folder the mark points to is still checked with WroteFor, so a
  // fallback that this uninstaller would not be named after gives "".
  const std::string fallback = folder + own.record_file;
  return !folder.empty() && WroteFor(context, own.path, own.in_system_folder, fallback)
             ? fallback
             : std::string();
}

bool IsOwnReadme(FileSystem& files, const std::string& path,
                 const std::optional<std::string>& text) {
  // Without a text nothing can match, so no file is opened.
  if (!text || !files.FileExists(path)) return false;
  std::unique_ptr<File> file = files.OpenForReading(path, ShareMode::kReadWrite);
  if (!file) return false;
  const int64_t size = file->Size();
  // A file of a different length is rejected before any read; otherwise the whole file is read and
  // compared.
  if (size != static_cast<int64_t>(text->size())) return false;
  std::optional<std::string> bytes = ReadBlock(*file, 0, size);
  return bytes && *bytes == *text;
}

}  // namespace scrsetup
