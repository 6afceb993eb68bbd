/*
 * Counts the cores this process's affinity allows, falling back to hardware_concurrency and then
 * to 1, and runs tasks on std::thread, joining every started thread before returning.
 */
#include "saverpack/host/host_threads.h"

#include <sched.h>

#include <system_error>
#include <thread>

namespace saverpack {

unsigned HostCoreCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

void RunTogether(const std::vector<std::function<void()>>& tasks) {
  std::vector<std::thread> threads;
  std::vector<const std::function<void()>*> left;
  for (size_t i = 1; i < tasks.size(); ++i) {
    try {
      threads.emplace_back(tasks[i]);
    } catch (const std::system_error&) {
      // std::thread throws system_error when it cannot start a thread; that task then runs on the
      // calling thread instead.
      left.push_back(&tasks[i]);
    }
  }
  for (const auto* task : left) (*task)();
  if (!tasks.empty()) tasks[0]();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace saverpack
