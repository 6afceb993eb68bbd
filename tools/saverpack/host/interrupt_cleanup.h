// What a build stopped by Ctrl-C or a termination signal (SIGINT, SIGTERM,
// SIGHUP; a console's Ctrl-C or close on Windows) must not leave behind:
// the temporary files it is writing, and the signing command it runs. The
// handler removes the files, ends the command's process group, and lets
// the program end as the signal would have ended it.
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

// The process group (POSIX) of the command being run, ended on an
// interrupt; 0 for none. Windows ends it through its job object instead.
void SetInterruptedChildGroup(long group);

}  // namespace saverpack
