#include "saverpack/host/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include "saverpack/host/wide_text_win32.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace saverpack {
namespace {

// The files the handler removes: enough for the temporary output and the
// signing work files, each path with room to spare.
constexpr int kSlots = 8;
constexpr size_t kPathRoom = 4096;

// The processes a check started (its box, its X server).
constexpr int kProcessSlots = 8;
// Removed with /bin/sh: clears immutable flags (as root, only root can set
// them) and adds the owner's write permission, then removes.
constexpr const char* kRemoveTreeScript =
    "[ \"$(id -u)\" = 0 ] && chattr -R -i -- \"$1\" 2>/dev/null; "
    "chmod -R u+w -- \"$1\" 2>/dev/null; rm -rf -- \"$1\"";

struct Registry {
  std::array<std::array<char, kPathRoom>, kSlots> paths{};
  std::array<std::atomic<bool>, kSlots> used{};
  std::array<std::array<char, kPathRoom>, kSlots> trees{};
  std::array<std::atomic<bool>, kSlots> trees_used{};
  std::array<std::atomic<long>, kProcessSlots> killed{};
  std::array<std::atomic<long>, kProcessSlots> waited{};
  std::atomic<long> child_group{0};
};


// Registers `path` in a free slot of `paths`; the slot, or -1 when the
// path is too long or every slot is taken.
int TakePathSlot(std::array<std::array<char, kPathRoom>, kSlots>& paths,
                 std::array<std::atomic<bool>, kSlots>& used, const std::string& path) {
  if (path.size() >= kPathRoom) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (used[slot].load()) continue;
    std::memcpy(paths[slot].data(), path.c_str(), path.size() + 1);
    used[slot].store(true);
    return slot;
  }
  return -1;
}

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

#ifndef _WIN32
void EndProcesses(Registry& registry) {
  const long group = registry.child_group.load();
  if (group > 0) kill(static_cast<pid_t>(-group), SIGKILL);
  for (int slot = 0; slot < kProcessSlots; ++slot) {
    const long pid = registry.killed[slot].load();
    if (pid != 0) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  for (int slot = 0; slot < kProcessSlots; ++slot) {
    const long pid = registry.waited[slot].load();
    if (pid > 0) waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
}

// fork, execve and waitpid only: the handler may call nothing else.
void RemoveTrees(Registry& registry) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!registry.trees_used[slot].load()) continue;
    char* const arguments[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                               const_cast<char*>(kRemoveTreeScript), const_cast<char*>("sh"),
                               registry.trees[slot].data(), nullptr};
    char* const environment[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
    const pid_t child = fork();
    if (child == 0) {
      execve("/bin/sh", arguments, environment);
      _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
  }
}
#endif

void RemoveRegistered() {
  Registry& registry = TheRegistry();
#ifndef _WIN32
  EndProcesses(registry);
  RemoveTrees(registry);
#endif
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!registry.used[slot].load()) continue;
#ifdef _WIN32
    DeleteFileW(WideFromUtf8(registry.paths[slot].data()).c_str());
#else
    unlink(registry.paths[slot].data());
#endif
  }
}

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD) {
  RemoveRegistered();
  return FALSE;  // the default handler ends the process
}
#else
void OnSignal(int signal_number) {
  RemoveRegistered();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}
#endif

}  // namespace

void RemoveFilesOnInterrupt() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, OnSignal);
#endif
}

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path)
    : slot_(TakePathSlot(TheRegistry().paths, TheRegistry().used, path)) {}

RemovedOnInterrupt::~RemovedOnInterrupt() {
  if (slot_ >= 0) TheRegistry().used[slot_].store(false);
}

EndedOnInterrupt::EndedOnInterrupt(long pid, long waited) : slot_(-1) {
  Registry& registry = TheRegistry();
  for (int slot = 0; slot < kProcessSlots; ++slot) {
    long expected = 0;
    if (registry.killed[slot].compare_exchange_strong(expected, pid)) {
      registry.waited[slot].store(waited);
      slot_ = slot;
      return;
    }
  }
}

EndedOnInterrupt::~EndedOnInterrupt() {
  if (slot_ < 0) return;
  TheRegistry().waited[slot_].store(0);
  TheRegistry().killed[slot_].store(0);
}

RemovedTreeOnInterrupt::RemovedTreeOnInterrupt(const std::string& path)
    : slot_(TakePathSlot(TheRegistry().trees, TheRegistry().trees_used, path)) {}

RemovedTreeOnInterrupt::~RemovedTreeOnInterrupt() {
  if (slot_ >= 0) TheRegistry().trees_used[slot_].store(false);
}

void SetInterruptedChildGroup(long group) { TheRegistry().child_group.store(group); }

}  // namespace saverpack
