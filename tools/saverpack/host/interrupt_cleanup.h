// What a build or check stopped by Ctrl-C or a termination signal (SIGINT,
// SIGTERM, SIGHUP; a console's Ctrl-C or close on Windows) must not leave
// behind: the temporary files it is writing, the signing command it runs,
// the programs a check started and its work folder. The handler ends the
// processes first (and waits for them), then removes the files and
// folders, and lets the program end as the signal would have ended it.
//
// The handler can only reach what is registered in one place for the whole
// process; that registry, of fixed size so the handler need not allocate,
// is the only process-wide state of the tool.
#pragma once

#include <string>

namespace saverpack {

// Installs the handler once; the commands that write files call it first.
void RemoveFilesOnInterrupt();

// Keeps `path` registered for removal on an interrupt while it lives.
class RemovedOnInterrupt {
 public:
  explicit RemovedOnInterrupt(const std::string& path);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

 private:
  int slot_;  // -1 when the registry was full
};

// Keeps a process registered while it lives: on an interrupt it gets
// SIGKILL (a negative `pid`: its process group) and `waited` (a child of
// ours, 0 for none) is waited for. POSIX only.
class EndedOnInterrupt {
 public:
  EndedOnInterrupt(long pid, long waited);
  ~EndedOnInterrupt();
  EndedOnInterrupt(const EndedOnInterrupt&) = delete;
  EndedOnInterrupt& operator=(const EndedOnInterrupt&) = delete;

 private:
  int slot_;
};

// Keeps the folder `path` registered for removal with everything in it on
// an interrupt (immutable flags and missing write permission cleared
// first), after the processes have ended. POSIX only.
class RemovedTreeOnInterrupt {
 public:
  explicit RemovedTreeOnInterrupt(const std::string& path);
  ~RemovedTreeOnInterrupt();
  RemovedTreeOnInterrupt(const RemovedTreeOnInterrupt&) = delete;
  RemovedTreeOnInterrupt& operator=(const RemovedTreeOnInterrupt&) = delete;

 private:
  int slot_;
};

// The process group (POSIX) of the command being run, ended on an
// interrupt; 0 for none. Windows ends it through its job object instead.
void SetInterruptedChildGroup(long group);

}  // namespace saverpack
