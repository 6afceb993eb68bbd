// TitleLocks over named mutexes.
#pragma once

#include "platform/title_lock.h"

namespace scrsetup::win32 {

class Win32TitleLocks final : public TitleLocks {
 public:
  TitleLockAttempt Acquire(const std::string& name, uint32_t wait_ms) override;
};

}  // namespace scrsetup::win32
