// One installation or removal of a title at a time on the machine: a lock
// with a name that every process of every session sees (a named mutex on
// Windows), held while an installation or removal runs. A second run of the
// same title waits a short while for it, then gives up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace scrsetup {

// A lock this process holds; released when destroyed (also when the
// process ends, however it ends).
class HeldTitleLock {
 public:
  virtual ~HeldTitleLock() = default;
};

// What one attempt at a lock came to.
struct TitleLockAttempt {
  std::unique_ptr<HeldTitleLock> lock;  // null when not taken
  // The system refused the name itself, not because a run holds it: a
  // system that knows no such name (a namespace) may take another.
  bool name_refused = false;
};

class TitleLocks {
 public:
  virtual ~TitleLocks() = default;
  // Takes the lock `name`, waiting up to `wait_ms` milliseconds while
  // another process holds it; no lock when it is still held then, or the
  // system refuses the lock.
  virtual TitleLockAttempt Acquire(const std::string& name, uint32_t wait_ms) = 0;
};

}  // namespace scrsetup
