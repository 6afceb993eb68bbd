/*
 * Windows version: cores are counted from the process affinity mask. Each task after the first
 * gets a CreateThread thread, whose ThreadHandle waits for it on destruction, so leaving the inner
 * scope joins them all.
 */
#include "saverpack/host/host_threads.h"

#include <windows.h>

namespace saverpack {
namespace {

DWORD WINAPI RunTask(void* task) {
  (*static_cast<const std::function<void()>*>(task))();
  return 0;
}

// A started thread's handle, closed once the thread has been waited for.
class ThreadHandle {
 public:
  explicit ThreadHandle(HANDLE handle) : handle_(handle) {}
  ~ThreadHandle() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
  }
  // The moved-from handle is set to null, so growing the vector neither waits nor closes twice.
  ThreadHandle(ThreadHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

unsigned HostCoreCount() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned cores = 0;
    // Clears the lowest set bit on each turn: mask 0b1011 takes three turns, giving 3 cores.
    for (; process != 0; process &= process - 1) ++cores;
    return cores;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

void RunTogether(const std::vector<std::function<void()>>& tasks) {
  std::vector<const std::function<void()>*> left;
  {
    std::vector<ThreadHandle> threads;
    for (size_t i = 1; i < tasks.size(); ++i) {
      void* task = const_cast<std::function<void()>*>(&tasks[i]);
      HANDLE thread = CreateThread(nullptr, 0, RunTask, task, 0, nullptr);
      if (thread) {
        threads.emplace_back(thread);
      } else {
        left.push_back(&tasks[i]);
      }
    }
    for (const auto* task : left) (*task)();
    if (!tasks.empty()) tasks[0]();
  }  // each thread waited for here
}

}  // namespace saverpack
