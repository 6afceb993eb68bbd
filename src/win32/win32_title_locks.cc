#include "win32/win32_title_locks.h"

#include <windows.h>

#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

using ScopedMutex = ScopedKernelHandle;

class HeldMutex final : public HeldTitleLock {
 public:
  explicit HeldMutex(ScopedMutex mutex) : mutex_(std::move(mutex)) {}
  ~HeldMutex() override { ReleaseMutex(mutex_.get()); }

 private:
  ScopedMutex mutex_;
};

// The poll step while another user's run holds the mutex: its default
// security lets this user neither open nor wait on it until it is gone.
constexpr DWORD kRetryStepMs = 100;

}  // namespace

// A mutex refused for another reason than access is refused by its name.
TitleLockAttempt Win32TitleLocks::Acquire(const std::string& name, uint32_t wait_ms) {
  // GetTickCount, which every version has; the difference of two readings
  // is right across its wrap.
  const DWORD start = GetTickCount();
  TitleLockAttempt attempt;
  for (;;) {
    ScopedMutex mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
    const DWORD error = mutex.valid() ? ERROR_SUCCESS : GetLastError();
    const DWORD elapsed = GetTickCount() - start;
    const DWORD left = elapsed < wait_ms ? wait_ms - elapsed : 0;
    if (mutex.valid()) {
      // An abandoned mutex (its holder ended without releasing it) is ours.
      const DWORD waited = WaitForSingleObject(mutex.get(), left);
      if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        attempt.lock = std::make_unique<HeldMutex>(std::move(mutex));
      }
      return attempt;
    }
    attempt.name_refused = error != ERROR_ACCESS_DENIED;
    if (attempt.name_refused || left == 0) return attempt;
    Sleep(left < kRetryStepMs ? left : kRetryStepMs);
  }
}

}  // namespace scrsetup::win32
