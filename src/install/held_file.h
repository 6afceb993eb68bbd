// Freeing the installed screensaver file before it is replaced or deleted.
//
// What holds a screensaver file is mostly the screensaver itself: a run
// started by the "install" verb, or a preview in the Screen Saver settings.
// Those processes keep no document, so ending them loses nothing. Only
// processes whose image is that very file, by full path, are ever ended;
// a process of the same name elsewhere, or any other program holding the
// file, is left alone.
#pragma once

#include <string>

#include "install/run_context.h"

namespace scrsetup {

// How long the ending processes are waited for, in all, and the pause
// between two looks.
inline constexpr uint64_t kProcessEndWaitMs = 5000;
inline constexpr uint32_t kProcessEndPollMs = 50;

// Ends every process running from `file` (full paths, each in long form,
// compared without regard to letter case) and waits until they are gone
// or kProcessEndWaitMs have passed. Each process is logged. The number of
// processes found.
int EndProcessesRunningFrom(const RunContext& context, const std::string& file);

enum class FileRemoval {
  kGone,       // deleted, or there was no file
  kScheduled,  // held still: left to the system to delete at the next restart
  kKept,       // held still, and its deletion could not even be scheduled
};

// Deletes the installed screensaver file `file`, first ending the
// processes that run from it. A file still held afterwards is scheduled for
// deletion at the next restart where this process may (an administrator);
// otherwise it stays and is logged as kept.
[[nodiscard]] FileRemoval RemoveScreensaverFile(const RunContext& context,
                                                const std::string& file);

}  // namespace scrsetup
