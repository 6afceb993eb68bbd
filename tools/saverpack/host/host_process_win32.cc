// `saverpack check` runs Wine, an X server and /proc, none of which a
// Windows host has: HostCannotRunCheck refuses the command before any of
// the rest is reached, which here only keeps the tool linkable.
#include "saverpack/host/host_process.h"

namespace saverpack {

std::optional<std::string> HostCannotRunCheck() {
  return "saverpack check runs on Linux only: it tries the package in a throwaway Wine "
         "prefix, and running it on this Windows would install the package on the real "
         "machine. Run it on a Linux machine (or under WSL) with Wine and Xvfb.";
}

ChildProgram::~ChildProgram() = default;
ChildProgram::ChildProgram(ChildProgram&& other) noexcept { *this = std::move(other); }
ChildProgram& ChildProgram::operator=(ChildProgram&& other) noexcept {
  std::swap(pid_, other.pid_);
  return *this;
}
std::optional<int> ChildProgram::Poll() { return status_; }
std::optional<int> ChildProgram::Wait(std::chrono::milliseconds) { return status_; }
void ChildProgram::Kill() {}
std::optional<std::string> ChildProgram::ReadLine(std::chrono::milliseconds) { return {}; }

ChildProgram StartProgram(const std::vector<std::string>&, const StartOptions&) { return {}; }
std::optional<int> RunProgram(const std::vector<std::string>&, const StartOptions&,
                              std::chrono::milliseconds) {
  return std::nullopt;
}
std::optional<std::string> FindProgram(const std::string&) { return std::nullopt; }
std::vector<HostProcess> ProcessesWithEnvironment(const std::string&) { return {}; }

FolderWriteLock::FolderWriteLock(std::string path)
    : path_(std::move(path)), failure_("not on Windows") {}
FolderWriteLock::~FolderWriteLock() = default;

std::string MakeTemporaryFolder(const std::string&) { return ""; }

bool RemoveTree(const std::string&) { return false; }

}  // namespace saverpack
