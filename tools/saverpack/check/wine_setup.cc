/*
 * Builds the argument and environment lists that start Xvfb and Wine for a throwaway prefix, and
 * turns the profile folder links under the prefix's drive_c/users into empty real folders. The
 * list builders touch nothing; MakeProfileFoldersReal changes the disk and reports no error.
 */
#include "saverpack/check/wine_setup.h"

#include <filesystem>

namespace saverpack {

std::vector<std::string> XvfbArguments(int display_fd, const std::string& screen) {
  return {"-displayfd", std::to_string(display_fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
}

std::vector<std::string> WineEnvironment(const std::string& prefix, const std::string& home) {
  return {"WINEPREFIX=" + prefix,
          "HOME=" + home,
          "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_CACHE_HOME=" + home + "/.cache",
          "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree,mshtml="};
}

std::vector<std::string> NoCrashDialogCommand() {
  return {"reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f"};
}

void MakeProfileFoldersReal(const std::string& prefix) {
  namespace fs = std::filesystem;
  // One error code serves the walk and every change. Any walk error ends the walk, and a failed
  // remove or create_directory is passed over without a report.
  std::error_code error;
  // Links are gathered first and replaced only after the walk, so the tree does not change while
  // the iterator is still moving through it.
  std::vector<fs::path> links;
  for (fs::recursive_directory_iterator item(fs::path(prefix) / "drive_c/users", error), end;
       !error && item != end; item.increment(error)) {
    // Depth 0 entries are the users' own folders and stay as they are, even when one is a link.
    // The iterator does not follow directory links by default, so nothing in a link's target is
    // visited.
    if (item.depth() >= 1 && item->is_symlink(error)) links.push_back(item->path());
  }
  for (const fs::path& link : links) {
    fs::remove(link, error);
    fs::create_directory(link, error);
  }
}

}  // namespace saverpack
