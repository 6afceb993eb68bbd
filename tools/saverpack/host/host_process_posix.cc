/*
 * Runs and watches other programs on Linux. StartProgram resolves the program with FindProgram and
 * builds the arguments, merged environment and output descriptors in the parent, then forks; the
 * child only redirects descriptors, changes folder and execs. ChildProgram owns the pid and the
 * pipe's read end, caching the exit status once reaped so Poll, Wait and Kill reap it once, and
 * kills a child still running when destroyed. ProcessesWithEnvironment scans /proc, and
 * FolderWriteLock changes a folder's flag or mode in its constructor and puts it back in its
 * destructor.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "saverpack/host/host_process.h"

extern char** environ;

namespace saverpack {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The tool's environment with `overrides` laid over it (a NAME alone
// removes NAME).
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  // An entry is dropped when any override has its name, whether setting or removing it; then each
  // override holding '=' is appended. Example: HOME=/h and DISPLAY=:0 with overrides {DISPLAY=:99,
  // HOME} give {DISPLAY=:99}.
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& override : overrides) {
      replaced = replaced || override.substr(0, override.find('=')) == name;
    }
    if (!replaced) merged.emplace_back(text);
  }
  for (const std::string& override : overrides) {
    if (override.find('=') != std::string::npos) merged.push_back(override);
  }
  return merged;
}

// The pointers point into `texts`, which must stay alive and unchanged while they are used; the
// list ends with the null entry execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const std::string& program, char* const* arguments,
                            char* const* environment, int output_fd, int pipe_fd,
                            const char* folder) {
  // Standard input reads /dev/null, output goes to the pipe when capturing and else to the output
  // file, error to the output file. setpgid gives the child its own group so Kill can signal all
  // of it. Status 127 when chdir or execve fails.
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(pipe_fd >= 0 ? pipe_fd : output_fd, 1);
  dup2(output_fd, 2);
  setpgid(0, 0);
  if (folder != nullptr && chdir(folder) != 0) _exit(127);
  execve(program.c_str(), arguments, environment);
  _exit(127);
}

}  // namespace

std::optional<std::string> HostCannotRunCheck() { return std::nullopt; }

ChildProgram::~ChildProgram() {
  if (started() && !status_) Kill();
  if (output_fd_ >= 0) close(output_fd_);
}

// The members start at their defaults before the swap, so `other` is left not started and its
// destructor does nothing.
ChildProgram::ChildProgram(ChildProgram&& other) noexcept { *this = std::move(other); }

// Swapping hands the target's old child to `other`, which ends it when destroyed.
ChildProgram& ChildProgram::operator=(ChildProgram&& other) noexcept {
  std::swap(pid_, other.pid_);
  std::swap(output_fd_, other.output_fd_);
  std::swap(status_, other.status_);
  return *this;
}

// Once reaped the status is cached and waitpid is not called again; a child ended by a signal
// gives -1.
std::optional<int> ChildProgram::Poll() {
  if (status_ || !started()) return status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}

// Polls every 20 ms until it exits or the deadline passes; a zero bound polls once.
std::optional<int> ChildProgram::Wait(milliseconds bound) {
  const auto deadline = steady_clock::now() + bound;
  while (!Poll() && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  return status_;
}

void ChildProgram::Kill() {
  if (!started() || Poll()) return;
  // -pid signals the group made by setpgid, reaching the child's own children too; the plain kill
  // covers a child that has not yet set its group. waitpid then blocks until it is reaped.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  status_ = -1;
}

// One byte per read, so nothing past the newline is taken. Each poll waits only the time left:
// with a bound of 500 and data for 200 ms, the next poll waits at most 300. A timeout, error or
// end of output returns nullopt, dropping a partial line.
std::optional<std::string> ChildProgram::ReadLine(milliseconds bound) {
  std::string line;
  const auto deadline = steady_clock::now() + bound;
  while (output_fd_ >= 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    pollfd ready{output_fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (read(output_fd_, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

// All allocation happens before fork, so the child needs only async-signal-safe calls;
// arguments[0] is passed on as given while the resolved path is run.
ChildProgram StartProgram(const std::vector<std::string>& arguments, const StartOptions& options) {
  if (arguments.empty()) return {};
  std::optional<std::string> program = FindProgram(arguments[0]);
  if (!program) return {};
  std::vector<std::string> argument_texts = arguments;
  std::vector<std::string> environment = MergedEnvironment(options.environment);
  std::vector<char*> argument_pointers = Pointers(argument_texts);
  std::vector<char*> environment_pointers = Pointers(environment);
  // O_APPEND lets several children share one output file; O_CLOEXEC closes the originals at exec,
  // while the dup2 copies stay open.
  const int output_fd =
      options.output_file.empty()
          ? open("/dev/null", O_WRONLY | O_CLOEXEC)
          : open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (output_fd < 0) return {};
  int pipe_fds[2] = {-1, -1};
  if (options.capture_output && pipe2(pipe_fds, O_CLOEXEC) != 0) {
    close(output_fd);
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    ExecChild(*program, argument_pointers.data(), environment_pointers.data(), output_fd,
              pipe_fds[1], options.folder.empty() ? nullptr : options.folder.c_str());
  }
  // The parent closes its copies; the pipe's write end must go so that ReadLine sees end of output
  // once the child exits.
  close(output_fd);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    return {};
  }
  return ChildProgram(pid, pipe_fds[0]);
}

std::optional<int> RunProgram(const std::vector<std::string>& arguments,
                              const StartOptions& options, milliseconds bound) {
  ChildProgram child = StartProgram(arguments, options);
  if (!child.started()) return std::nullopt;
  std::optional<int> status = child.Wait(bound);
  // A child still running at the bound is killed and nullopt returned.
  if (!status) child.Kill();
  return status;
}

std::optional<std::string> FindProgram(const std::string& name) {
  auto runnable = [](const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) {
    return runnable(name) ? std::optional<std::string>(name) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  // An empty PATH entry means the current folder: "/bin::/usr/bin" tries "./name" second.
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (runnable(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<HostProcess> ProcessesWithEnvironment(const std::string& variable) {
  std::vector<HostProcess> found;
  // readdir, not a directory_iterator: a process that ends while /proc is
  // listed must not end the listing.
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return found;
  while (const dirent* item = readdir(proc.get())) {
    const std::string name = item->d_name;
    // Only all-digit names are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string folder = "/proc/" + name;
    // An environ that cannot be read (another user's process, or one already ended) reads as
    // empty, so that process is skipped.
    std::ifstream environment_file(folder + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(environment_file)),
                                  std::istreambuf_iterator<char>());
    bool holds = false;
    // Entries are NUL-separated and each is compared whole, so "A=1" does not match "A=10".
    for (size_t start = 0; start < environment.size() && !holds;) {
      size_t end = environment.find('\0', start);
      if (end == std::string::npos) end = environment.size();
      holds = std::string_view(environment).substr(start, end - start) == variable;
      start = end + 1;
    }
    if (!holds) continue;
    std::ifstream command_file(folder + "/cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(command_file)),
                        std::istreambuf_iterator<char>());
    while (!command.empty() && command.back() == '\0') command.pop_back();
    for (char& c : command) c = c == '\0' ? ' ' : c;
    found.push_back({std::atoi(name.c_str()), command});
  }
  return found;
}

FolderWriteLock::FolderWriteLock(std::string path) : path_(std::move(path)) {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    failure_ = "'" + path_ + "' is no folder";
    return;
  }
  if (geteuid() == 0) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
    // how_ is set even when the flag could not be set; errno then comes from the failed open or
    // ioctl.
    how_ = "the folder made immutable (chattr +i), as root passes every permission";
    if (!immutable_) {
      failure_ = "cannot make '" + path_ + "' immutable (its file system has no such flag): " +
                 std::strerror(errno);
    }
    return;
  }
  // Keeps the permission and special bits so the destructor can put them back, then clears all
  // three write bits.
  mode_ = info.st_mode & 07777;
  how_ = "the folder's write permission taken away (chmod a-w)";
  if (chmod(path_.c_str(), mode_ & ~0222u) != 0) {
    failure_ = "cannot take the write permission of '" + path_ + "': " + std::strerror(errno);
  }
}

FolderWriteLock::~FolderWriteLock() {
  // After a failure nothing was changed, so nothing is restored.
  if (!failure_.empty()) return;
  if (immutable_) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  } else {
    chmod(path_.c_str(), mode_);
  }
}

std::string MakeTemporaryFolder(const std::string& prefix) {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

bool RemoveTree(const std::string& path) {
  std::error_code error;
  // Errors of remove_all are ignored; the result depends only on whether `path` still exists.
  std::filesystem::remove_all(path, error);
  return !std::filesystem::exists(path, error);
}

}  // namespace saverpack
