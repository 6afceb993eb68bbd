#include "uninstall/finish_uninstall.h"

#include <memory>

#include "install/title_lock_name.h"

namespace scrsetup {
namespace {

// Whether `target` is still the file the request was made for.
bool StillTheFile(FileSystem& files, const DeferredDeletion& request) {
  return request.identity.empty() || files.FileIdentity(request.file) == request.identity;
}

}  // namespace

void FinishUninstall(Platform& platform, const DeferredDeletion& request) {
  FileSystem& files = platform.files;
  const std::string& target = request.file;
  const bool checked = !request.identity.empty();
  const std::string lock_name =
      checked ? TitleLockName(PathRules(platform.system), request.title) : std::string();
  const uint64_t started = platform.system.TickCount();
  for (;;) {
    {
      // Held while the file is looked at and deleted: no installation of
      // the title writes a new uninstaller there meanwhile.
      const std::unique_ptr<HeldTitleLock> lock =
          checked ? AcquireTitleLock(platform.locks, lock_name, kDeleteRetryPauseMs) : nullptr;
      if (!checked || lock) {
        if (!files.FileExists(target) || !StillTheFile(files, request)) break;
        (void)files.RemoveFile(target);  // whether it is gone is checked next
        if (!files.FileExists(target)) break;
      }
    }
    if (platform.system.TickCount() - started >= kDeleteRetryLimitMs) {
      if (files.FileExists(target) && StillTheFile(files, request)) {
        (void)files.DeleteAtRestart(target);
      }
      break;
    }
    platform.system.Sleep(kDeleteRetryPauseMs);
  }
  (void)files.DeleteAtRestart(files.ProgramPath());
  if (request.show_message) {
    platform.dialogs.ShowMessage(request.text, request.caption, MessageButtons::kOk,
                                 MessageIcon::kInformation);
  }
}

}  // namespace scrsetup
