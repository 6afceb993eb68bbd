/*
 * Runs on Linux: arguments and output pass through as UTF-8 bytes, the program's path is read from
 * /proc/self/exe, and RunShellCommand forks sh -c into a process group of its own with stdout and
 * stderr on one pipe. The parent reads the pipe until it ends or the deadline passes, then reaps
 * the child within the time left. On a timeout the whole group gets SIGKILL and is reaped. While
 * the command runs, its group is registered with the interrupt handler, and it is unregistered
 * afterwards.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "saverpack/host/host_program.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "saverpack/host/interrupt_cleanup.h"

namespace saverpack {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

std::string ProgramFilePath() {
  // The link's target has no length limit of its own: grow until it fits.
  for (size_t size = 256; size <= (size_t{1} << 20); size *= 2) {
    std::string path(size, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), size);
    if (length < 0) return {};
    // readlink neither terminates nor reports truncation, so a length equal to size may be cut
    // short and only a shorter one is taken; e.g. a 300-byte path fills 256 bytes and then
    // succeeds at 512.
    if (static_cast<size_t>(length) < size) return path.substr(0, static_cast<size_t>(length));
  }
  return {};
}

std::string ShellQuoted(std::string_view path) {
  std::string quoted = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen); e.g. it's gives 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // poll takes an int timeout: a deadline already passed gives 0, and the upper end is capped at
  // 2^30 ms.
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1 << 30));
}

// Reads `pipe` into `output` until it ends or `deadline` passes; false
// when the deadline passed first.
bool ReadUntil(int pipe, Clock::time_point deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    pollfd ready{pipe, POLLIN, 0};
    const int polled = poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    // A poll error other than EINTR is reported the same way as a timeout.
    if (polled <= 0) return false;
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // read returns 0 only once every holder of the write end, descendants of the shell included,
    // has closed it.
    if (got <= 0) return true;
    AppendKeepingTail(output, buffer, static_cast<size_t>(got));
  }
}

// Waits for `child` until `deadline`; its wait status, or nullopt when the
// deadline passed first.
std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (MillisecondsLeft(deadline) == 0) return std::nullopt;
    // waitpid has no timeout, so the child is polled every 20 ms.
    usleep(20000);
  }
}

}  // namespace

int RunShellCommand(const std::string& command, std::string& output, uint32_t timeout_seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
  int pipe_ends[2];
  // O_CLOEXEC keeps the pipe's own descriptors out of the shell; the copies dup2 makes lose the
  // flag and survive exec.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return -1;
  }
  if (child == 0) {
    // Its own process group, so that it ends with everything it started.
    setpgid(0, 0);
    dup2(pipe_ends[1], STDOUT_FILENO);
    dup2(pipe_ends[1], STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set in both processes, so the group exists whichever of them runs first, before kill(-child)
  // or exec can depend on it.
  setpgid(child, child);
  SetInterruptedChildGroup(child);
  // The parent's copy of the write end must be closed, or the read would never see the end.
  close(pipe_ends[1]);
  const bool read_all = ReadUntil(pipe_ends[0], deadline, output);
  close(pipe_ends[0]);
  std::optional<int> status = read_all ? WaitUntil(child, deadline) : std::nullopt;
  if (!status) {
    // Reached on a timeout in reading or in waiting: the group is killed and the child reaped, so
    // no zombie is left.
    kill(-child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  SetInterruptedChildGroup(0);
  if (!status) return kCommandTimedOut;
  // A shell ended by a signal gives -1.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace saverpack
