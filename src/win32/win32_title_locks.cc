#include "win32/win32_title_locks.h"

#include <windows.h>

#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

struct MutexTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
using ScopedMutex = Scoped<MutexTraits>;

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

std::unique_ptr<HeldTitleLock> Win32TitleLocks::Acquire(const std::string& name,
                                                        uint32_t wait_ms) {
  const ULONGLONG deadline = GetTickCount64() + wait_ms;
  for (;;) {
    ScopedMutex mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (mutex.valid()) {
      // An abandoned mutex (its holder ended without releasing it) is ours.
      const DWORD waited = WaitForSingleObject(mutex.get(), left);
      if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        return std::make_unique<HeldMutex>(std::move(mutex));
      }
      return nullptr;
    }
    if (GetLastError() != ERROR_ACCESS_DENIED || left == 0) return nullptr;
    Sleep(left < kRetryStepMs ? left : kRetryStepMs);
  }
}

}  // namespace scrsetup::win32
