// Running work on the host's cores, for the payload's coder: how many
// there are, and running a few tasks at once. host_threads_posix.cc uses
// std::thread; host_threads_win32.cc CreateThread (this toolchain's Windows
// C++ library has no std::thread).
#pragma once

#include <functional>
#include <vector>

namespace saverpack {

// The cores this process may run on, at least 1.
unsigned HostCoreCount();

// Runs tasks[0] on the calling thread and every other task on a thread of
// its own; returns once all have ended. A task for which no thread can be
// started runs on the calling thread before tasks[0], so every task always
// runs, and tasks[0] may wait for the others.
void RunTogether(const std::vector<std::function<void()>>& tasks);

}  // namespace saverpack
