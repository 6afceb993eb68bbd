/*
 * Chooses where the screensaver goes and logs the choice. The system folder is the one the system
 * names for 32-bit programs when present, else the plain system folder; "" means the installation
 * folder.
 */
#include "install/screensaver_place.h"

namespace scrsetup {

std::string ListedSystemFolder(FileSystem& files, const PathRules& paths) {
  std::string folder = files.Wow64SystemFolder();
  if (folder.empty()) folder = files.SystemFolder();
  if (!folder.empty() && !paths.EndsWithBackslash(folder)) folder += '\\';
  return folder;
}

std::string ScreensaverSystemFolder(const RunContext& context) {
  const CheckBlock& block = context.check.block;
  if (block.screensaver_folder != ScreensaverFolder::kSystem) return "";
  Session& session = context.platform.session;
  std::string folder;
  // The reason is narrowed at each test passed, so an empty folder logs the last test that failed.
  // A machine-scope administrator whose system names no folder logs "no-system-folder".
  std::string_view reason = "scope=user";
  if (block.scope == InstallScope::kMachine) {
    reason = "administrator=no";
    if (session.IsAdministrator() || session.IsLocalSystem()) {
      reason = "no-system-folder";
      folder = ListedSystemFolder(context.platform.files, context.Paths());
    }
  }
  namespace w = log_words;
  if (folder.empty()) {
    context.log.Line(w::kScreensaver, w::kInstallationFolder, {reason});
  } else {
    context.log.Line(w::kScreensaver, w::kSystemFolder, {folder});
  }
  return folder;
}

}  // namespace scrsetup
