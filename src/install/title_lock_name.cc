/*
 * Builds a per-title lock name under "Global\" with ASCII letters lowered, and acquires it,
 * retrying once without the namespace where the system refuses the name.
 */
#include "install/title_lock_name.h"

namespace scrsetup {
namespace {

constexpr std::string_view kNamespace = "Global\\";

}  // namespace

std::string TitleLockName(const PathRules& paths, std::string_view title) {
  return std::string(kNamespace) + "ScrSetup.title." + paths.LowerAsciiLetters(title);
}

std::unique_ptr<HeldTitleLock> AcquireTitleLock(TitleLocks& locks, const std::string& name,
                                                uint32_t wait_ms) {
  TitleLockAttempt attempt = locks.Acquire(name, wait_ms);
  // Only a refused name is retried; a lock held past the wait yields nullptr at once.
  if (attempt.name_refused && name.starts_with(kNamespace)) {
    attempt = locks.Acquire(name.substr(kNamespace.size()), wait_ms);
  }
  return std::move(attempt.lock);
}

std::unique_ptr<HeldTitleLock> LockTitle(const RunContext& context) {
  return AcquireTitleLock(context.platform.locks, TitleLockName(context.Paths(), context.Title()),
                          kTitleLockWaitMs);
}

}  // namespace scrsetup
