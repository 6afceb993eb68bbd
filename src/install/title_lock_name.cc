#include "install/title_lock_name.h"

namespace scrsetup {

std::string TitleLockName(const PathRules& paths, std::string_view title) {
  return "Global\\ScrSetup.title." + paths.LowerAsciiLetters(title);
}

std::unique_ptr<HeldTitleLock> LockTitle(const RunContext& context) {
  return context.platform.locks.Acquire(TitleLockName(context.Paths(), context.Title()),
                                        kTitleLockWaitMs);
}

}  // namespace scrsetup
