/*
 * Lists the uninstaller records an installation could write from a package, and makes the bytes of
 * each one. UninstallerVariants builds record and label pairs: the given record, plus the record
 * after the short-name rule when that changes it, crossed with each recordable language, then
 * doubled with the system-folder mark when the package asks for that folder. UninstallerBytes runs
 * the core's writer into a MemoryFile and returns what it wrote.
 */
#include "saverpack/uninstaller/uninstallers.h"

#include <algorithm>
#include <cstring>

#include "lang/language_choice.h"
#include "package/package_reader.h"
#include "package/short_name.h"
#include "platform/path_rules.h"
#include "platform/system_info.h"

namespace saverpack {
namespace {

// A file that keeps what is written to it, for the uninstaller the core writes.
class MemoryFile : public scrsetup::File {
 public:
  int64_t Size() override { return static_cast<int64_t>(bytes.size()); }
  int64_t Position() override { return position_; }
  // Allows positions up to the end but not beyond, so a write never leaves a gap in `bytes`.
  bool Seek(int64_t offset) override {
    if (offset < 0 || offset > Size()) return false;
    position_ = offset;
    return true;
  }
  // Always fails, since nothing reads the uninstaller back through this file.
  int64_t Read(void*, int64_t) override { return -1; }
  int64_t Write(const void* data, int64_t count) override {
    // Overwrites the bytes that exist from the position onward and appends the rest, so a write
    // that runs past the end grows the string.
    bytes.replace(static_cast<size_t>(position_),
                  std::min(static_cast<size_t>(count), bytes.size() - static_cast<size_t>(position_)),
                  static_cast<const char*>(data), static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  std::string bytes;

 private:
  int64_t position_ = 0;
};

}  // namespace

std::optional<std::vector<UninstallerVariant>> UninstallerVariants(
    scrsetup::File& package, int64_t package_end, const scrsetup::SetupRecord& record,
    std::optional<int> code_page, scrsetup::ScreensaverFolder folder) {
  const std::optional<std::string> language_text =
      scrsetup::ReadLanguageText(package, package_end, record);
  if (!language_text) return std::nullopt;
  // "as built" comes first, so within each language it comes before "short name".
  std::vector<UninstallerVariant> names{{record, "as built"}};
  // The Windows a package is installed on, as far as the rule sees it: the
  // lead bytes of the package's code page.
  scrsetup::CodePageLeadBytes lead_bytes(static_cast<uint32_t>(code_page.value_or(0)));
  scrsetup::SetupRecord after_rule = record;
  // Added only when the rule succeeds and changes at least one byte of the whole record.
  if (scrsetup::ApplyShortNameRule(scrsetup::PathRules(lead_bytes), after_rule) &&
      std::memcmp(&after_rule, &record, sizeof(record)) != 0) {
    names.push_back({after_rule, "short name"});
  }
  std::vector<UninstallerVariant> variants;
  for (const uint8_t language : scrsetup::RecordableLanguages(*language_text)) {
    for (UninstallerVariant variant : names) {
      variant.record.UninstallLanguage = language;
      // Languages other than the English one that are 1 or below add nothing to the label.
      if (language == scrsetup::kEnglishTextsRecorded) {
        variant.label += ", English";
      } else if (language > 1) {
        variant.label += ", table " + std::to_string(language);
      }
      variants.push_back(std::move(variant));
    }
  }
  if (folder == scrsetup::ScreensaverFolder::kSystem) {
    // The count is taken before the loop, so copies appended inside it are not copied again. All
    // marked variants follow all unmarked ones, in the same order.
    const size_t beside = variants.size();
    for (size_t i = 0; i < beside; ++i) {
      UninstallerVariant variant = variants[i];
      variant.record.SystemFolderMark = scrsetup::kScreensaverInSystemFolder;
      variant.label += ", system folder";
      variants.push_back(std::move(variant));
    }
  }
  return variants;
}

std::optional<std::string> UninstallerBytes(scrsetup::File& package, int64_t package_end,
                                            const scrsetup::SetupRecord& record) {
  MemoryFile uninstaller;
  if (!scrsetup::WriteUninstallerPackage(package, package_end, record, uninstaller)) {
    return std::nullopt;
  }
  // Moves the written bytes out rather than copying them.
  return std::move(uninstaller.bytes);
}

}  // namespace saverpack
