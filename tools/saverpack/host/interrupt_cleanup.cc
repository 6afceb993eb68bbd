#include "saverpack/host/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include "saverpack/host/wide_text_win32.h"
#else
#include <unistd.h>
#endif

namespace saverpack {
namespace {

// The files the handler removes: enough for the temporary output and the
// signing work files, each path with room to spare.
constexpr int kSlots = 8;
constexpr size_t kPathRoom = 4096;

struct Registry {
  std::array<std::array<char, kPathRoom>, kSlots> paths{};
  std::array<std::atomic<bool>, kSlots> used{};
  std::atomic<long> child_group{0};
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void RemoveRegistered() {
  Registry& registry = TheRegistry();
#ifndef _WIN32
  const long group = registry.child_group.load();
  if (group > 0) kill(static_cast<pid_t>(-group), SIGKILL);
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

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path) : slot_(-1) {
  Registry& registry = TheRegistry();
  if (path.size() >= kPathRoom) return;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (registry.used[slot].load()) continue;
    std::memcpy(registry.paths[slot].data(), path.c_str(), path.size() + 1);
    registry.used[slot].store(true);
    slot_ = slot;
    return;
  }
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
  if (slot_ >= 0) TheRegistry().used[slot_].store(false);
}

void SetInterruptedChildGroup(long group) { TheRegistry().child_group.store(group); }

}  // namespace saverpack
