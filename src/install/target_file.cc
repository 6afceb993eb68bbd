/*
 * Chooses the screensaver's target name so that it clashes with no other file, derives the
 * uninstaller and readme names, deletes files only when they can be opened for writing, and
 * computes progress percentages. ChooseTargetFileName compares paths through ComparablePath, so a
 * file of `own` counts as free whatever its case or short form.
 */
#include "install/target_file.h"

#include "lang/english_texts.h"

namespace scrsetup {

std::string ComparablePath(FileSystem& files, const PathRules& paths, const std::string& path) {
  return paths.LowerAsciiLetters(files.LongPath(files.FullPath(path)));
}

void ChooseTargetFileName(FileSystem& files, const PathRules& paths,
                          const LanguageTable& language, const ReplaceableFiles& own,
                          std::string& target_path, const std::string& folder) {
  ChooseTargetFileName(files, paths, language, own, target_path, folder, folder);
}

void ChooseTargetFileName(FileSystem& files, const PathRules& paths,
                          const LanguageTable& language, const ReplaceableFiles& own,
                          std::string& target_path, const std::string& folder,
                          const std::string& uninstaller_folder) {
  // An empty owned path means no own file and never matches.
  const auto same = [&](const std::string& path, const std::string& owned) {
    return !owned.empty() &&
           ComparablePath(files, paths, path) == ComparablePath(files, paths, owned);
  };
  const auto free = [&](const std::string& name) {
    const std::string uninstaller = uninstaller_folder + UninstallerFileName(language, paths, name);
    return (!files.FileExists(folder + name) || same(folder + name, own.screensaver)) &&
           (!files.FileExists(uninstaller) || same(uninstaller, own.uninstaller));
  };
  const std::string earlier(paths.FileNamePart(own.screensaver));
  // The earlier screensaver's name is reused only when that file lies in this very folder and its
  // uninstaller name is free too.
  if (!earlier.empty() && same(folder + earlier, own.screensaver) && free(earlier)) {
    target_path = folder + earlier;
    return;
  }
  const std::string name(paths.FileNamePart(target_path));
  if (free(name)) return;
  // "Aurora.scr" splits into base "Aurora" and ".scr"; a name under 4 characters is all extension
  // with an empty base.
  const std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  std::string base = name.substr(0, name.size() - extension.size());
  for (int number = 1;; ++number) {
    const std::string digits = std::to_string(number);
    if (digits.size() >= 8) return;
    while (base.size() + digits.size() > 8) base = std::string(paths.WithoutLastCharacter(base));
    target_path = folder + base + digits + extension;
    if (free(base + digits + extension)) return;
  }
}

std::string UninstallerFileName(const LanguageTable& language, const PathRules& paths,
                                const std::string& name) {
  std::string file_name = paths.LowerAsciiLetters(language.Translate(kTextUninstall)) + " " + name;
  size_t dot = file_name.rfind('.');
  // The last dot of the whole text goes: "uninstall Aurora.scr" becomes "uninstall Aurora", and a
  // name without a dot is kept whole.
  if (dot != std::string::npos) file_name.erase(dot);
  return file_name + ".exe";
}

std::string ReadmeFileName(const LanguageTable& language, const std::string& title) {
  return title + " " + language.Translate(kTextReadme) + ".txt";
}

bool DeleteIfExists(FileSystem& files, const std::string& path) {
  if (!files.FileExists(path)) return true;
  // A read-only or open file fails to open for update and is left in place.
  if (!files.OpenForUpdate(path)) return false;
  return files.RemoveFile(path);
}

int ProgressPercent(int64_t position, int64_t size) {
  if (size <= 0 || position <= 0) return 0;
  // Divided bit by bit: a 64-bit division would make a 32-bit stub carry
  // the runtime's division routines, over a kilobyte, for this one use.
  const auto divisor = static_cast<uint64_t>(size);
  const auto scaled = static_cast<uint64_t>(position) * 100;
  uint64_t quotient = 0, remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    // Long division, one bit per step. For 7 of 200, scaled is 700, giving quotient 3 and
    // remainder 100.
    remainder = (remainder << 1) | ((scaled >> bit) & 1);
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= uint64_t{1} << bit;
    }
  }
  const uint64_t twice_remainder = 2 * remainder;
  // Rounding: twice the remainder against the divisor. For 7 of 200, 200 equals 200 and 3 is odd,
  // giving 4; for 5 of 200, quotient 2 is even and stays.
  if (twice_remainder > divisor || (twice_remainder == divisor && quotient % 2 == 1)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace scrsetup
