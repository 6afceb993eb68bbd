// Other programs run by the tool on a Linux host, for `saverpack check`:
// starting one with extra environment variables and its output in a file,
// waiting for it with a bound, finding programs on PATH, listing the
// processes that carry a given environment variable, and keeping a folder
// from being written. host_process_posix.cc does it with fork/exec, /proc
// and the immutable flag (as root) or the file's mode bits (otherwise);
// host_process_win32.cc refuses: on Windows `check` does not run
// (HostRunsCheck).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace saverpack {

// Why this host cannot run `saverpack check`; nullopt where it can.
std::optional<std::string> HostCannotRunCheck();

// A program started by StartProgram; ended (killed) when destroyed while
// still running.
class ChildProgram {
 public:
  ChildProgram() = default;
  explicit ChildProgram(int pid, int output_fd = -1) : pid_(pid), output_fd_(output_fd) {}
  ~ChildProgram();
  ChildProgram(ChildProgram&& other) noexcept;
  ChildProgram& operator=(ChildProgram&& other) noexcept;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Its exit status once it has ended (-1 when a signal ended it); nullopt
  // while it runs. Never blocks.
  std::optional<int> Poll();
  // Waits up to `bound`; its exit status, or nullopt when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds bound);
  // Kills it (SIGKILL) and waits for it.
  void Kill();
  // With StartOptions::capture_output: reads its standard output up to the
  // first newline, waiting at most `bound`; nullopt when none came.
  std::optional<std::string> ReadLine(std::chrono::milliseconds bound);

 private:
  int pid_ = -1;
  int output_fd_ = -1;
  std::optional<int> status_;
};

struct StartOptions {
  // NAME=VALUE words added to (or replacing those of) the tool's
  // environment; a NAME alone removes that variable.
  std::vector<std::string> environment;
  // Where standard output and error go (appended); empty: /dev/null.
  std::string output_file;
  // Standard output into a pipe for ReadLine instead (error still to
  // output_file).
  bool capture_output = false;
  // The folder it starts in; empty: the tool's own.
  std::string folder;
};

// Starts `arguments` (the program first: a path, or a name looked up on
// PATH); a ChildProgram that has not started when it cannot be run.
ChildProgram StartProgram(const std::vector<std::string>& arguments, const StartOptions& options);

// Starts `arguments` and waits up to `bound`; its exit status, or nullopt
// when it could not be started or was killed at the bound.
std::optional<int> RunProgram(const std::vector<std::string>& arguments,
                              const StartOptions& options, std::chrono::milliseconds bound);

// The full path of the program `name` found on PATH; nullopt when none is
// there. A name holding '/' is taken as a path and only checked.
std::optional<std::string> FindProgram(const std::string& name);

// A running process: its id and its command line (arguments joined by blanks).
struct HostProcess {
  int pid = 0;
  std::string command_line;
};

// The processes whose environment holds exactly `variable` ("NAME=VALUE").
std::vector<HostProcess> ProcessesWithEnvironment(const std::string& variable);

// Makes the folder `path` refuse new entries for the programs the tool
// starts, until destroyed: as root with the immutable flag (root passes
// every mode bit), otherwise by taking away its write bits. `how` says
// which; `failure` says why it could not, leaving nothing changed.
class FolderWriteLock {
 public:
  explicit FolderWriteLock(std::string path);
  ~FolderWriteLock();
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;

  bool locked() const { return failure_.empty(); }
  const std::string& how() const { return how_; }
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  std::string how_;
  std::string failure_;
  bool immutable_ = false;
  unsigned mode_ = 0;
};

// Makes a new folder in the system's temporary folder, named `prefix`
// and six random characters; its path, or "" when it cannot.
std::string MakeTemporaryFolder(const std::string& prefix);

// Removes `path` with everything below it (no error when it is missing);
// false when something stays.
bool RemoveTree(const std::string& path);

}  // namespace saverpack
