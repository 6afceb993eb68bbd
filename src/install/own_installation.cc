#include "install/own_installation.h"

#include <cstring>

#include "install/target_file.h"
#include "lang/text.h"
#include "package/package_reader.h"
#include "package/record_problems.h"

namespace scrsetup {

std::optional<OwnUninstaller> ReadOwnUninstaller(const RunContext& context,
                                                 const std::string& path,
                                                 const std::string& title) {
  FileSystem& files = context.platform.files;
  if (path.empty() || !files.FileExists(path)) return std::nullopt;
  // Shared for reading and writing: a running uninstaller is read too.
  std::unique_ptr<File> file = files.OpenForReading(path, ShareMode::kReadWrite);
  if (!file) return std::nullopt;
  std::optional<PackageLocation> location = LocatePackage(*file);
  SetupRecord record;
  if (!location || location->kind != PackageKind::kUninstaller ||
      !ReadRecord(*file, location->PackageEnd, record) ||
      FieldText(record.RecordSignature) != kRecordSignature ||
      !FindRecordProblems(record, location->PackageEnd, PackageKind::kUninstaller).None() ||
      FieldText(record.Title) != title) {
    return std::nullopt;
  }
  std::optional<SetupTexts> texts = ReadSetupTexts(*file, location->PackageEnd, record);
  if (!texts) return std::nullopt;
  const PathRules paths = context.Paths();
  OwnUninstaller own{path, std::string(paths.FolderPart(files.FullPath(path))),
                     std::string(paths.FileNamePart(FieldText(record.ScreensaverFile))),
                     std::nullopt};
  if (texts->readme) own.readme = WithCrLfLines(*texts->readme);
  return own;
}

std::string ComparablePath(const RunContext& context, const std::string& path) {
  FileSystem& files = context.platform.files;
  return context.Paths().LowerAsciiLetters(files.LongPath(files.FullPath(path)));
}

bool WroteBeside(const RunContext& context, const std::string& uninstaller,
                 const std::string& screensaver) {
  const PathRules paths = context.Paths();
  const std::string long_form = ComparablePath(context, screensaver);
  const std::string expected =
      std::string(paths.FolderPart(long_form)) +
      UninstallerFileName(context.language, paths, std::string(paths.FileNamePart(long_form)));
  return paths.LowerAsciiLetters(expected) == ComparablePath(context, uninstaller);
}

std::string OwnScreensaverFile(const RunContext& context, const OwnUninstaller& own,
                               std::initializer_list<std::string_view> hints) {
  for (std::string_view hint : hints) {
    const std::string path(hint);
    if (!path.empty() && WroteBeside(context, own.path, path)) return path;
  }
  const std::string fallback = own.folder + own.record_file;
  return WroteBeside(context, own.path, fallback) ? fallback : std::string();
}

bool IsOwnReadme(FileSystem& files, const std::string& path,
                 const std::optional<std::string>& text) {
  if (!text || !files.FileExists(path)) return false;
  std::unique_ptr<File> file = files.OpenForReading(path, ShareMode::kReadWrite);
  if (!file) return false;
  const int64_t size = file->Size();
  if (size != static_cast<int64_t>(text->size())) return false;
  std::optional<std::string> bytes = ReadBlock(*file, 0, size);
  return bytes && *bytes == *text;
}

}  // namespace scrsetup
