// Which lock keeps one installation or removal of a title at a time
// (platform/title_lock.h), and how long a second run waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "install/run_context.h"
#include "platform/path_rules.h"
#include "platform/title_lock.h"

namespace scrsetup {

// A second run waits this long for the first, then gives up.
inline constexpr uint32_t kTitleLockWaitMs = 5000;

// The lock's name for `title`: in the Global\ namespace, so that runs in
// every session see it (another user's, a fleet job's service session): the
// folders, uninstall entry and shortcuts a machine-scope title installs are
// shared by them all. Letters compared without case, as Windows compares
// the folder and key names the title becomes.
[[nodiscard]] std::string TitleLockName(const PathRules& paths, std::string_view title);

// Takes the lock `name` (a TitleLockName), waiting up to `wait_ms`; where
// the system refuses the name (systems before Windows 2000 know no
// "Global\" namespace and refuse a "\" in a name) the part after the
// namespace serves, there seen by every process alike. nullptr when a run
// holds it beyond the wait, or no name is taken.
[[nodiscard]] std::unique_ptr<HeldTitleLock> AcquireTitleLock(TitleLocks& locks,
                                                              const std::string& name,
                                                              uint32_t wait_ms);

// Takes the lock of the run's title; nullptr when another run holds it
// beyond kTitleLockWaitMs.
[[nodiscard]] std::unique_ptr<HeldTitleLock> LockTitle(const RunContext& context);

}  // namespace scrsetup
