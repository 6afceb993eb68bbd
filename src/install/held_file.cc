/*
 * Frees and deletes an installed screensaver file. RunningFrom finds the processes whose image is
 * the file; EndProcessesRunningFrom asks each to end, logs it, then polls until none remain or the
 * time limit passes. RemoveScreensaverFile ends them before deleting, falling back to deletion at
 * restart.
 */
#include "install/held_file.h"

#include <algorithm>
#include <vector>

#include "install/own_installation.h"

namespace scrsetup {
namespace {

namespace w = log_words;

// The processes whose image is `file`, compared as the long form of both,
// letter case aside.
std::vector<RunningProcess> RunningFrom(const RunContext& context, const std::string& file) {
  const std::string wanted = ComparablePath(context, file);
  std::vector<RunningProcess> found;
  for (RunningProcess& process : context.platform.processes.List()) {
    // Processes with no known image are skipped, so they are never matched or ended.
    if (!process.image.empty() && ComparablePath(context, process.image) == wanted) {
      found.push_back(std::move(process));
    }
  }
  return found;
}

}  // namespace

int EndProcessesRunningFrom(const RunContext& context, const std::string& file) {
  const std::vector<RunningProcess> running = RunningFrom(context, file);
  for (const RunningProcess& process : running) {
    const bool ended = context.platform.processes.End(process.id);
    context.log.Line(w::kProcess, ended ? w::kEnded : w::kKept,
                     {std::to_string(process.id), process.image});
  }
  // With nothing found there is nothing to wait for, so no sleep happens.
  if (running.empty()) return 0;
  SystemInfo& system = context.platform.system;
  const uint64_t start = system.TickCount();
  // Matches are listed again on each look rather than trusting End's result; a process that never
  // goes costs 5000 / 50 = 100 sleeps.
  while (!RunningFrom(context, file).empty() && system.TickCount() - start < kProcessEndWaitMs) {
    system.Sleep(kProcessEndPollMs);
  }
  // This is the count found, whether or not each one ended.
  return static_cast<int>(running.size());
}

FileRemoval RemoveScreensaverFile(const RunContext& context, const std::string& file) {
  FileSystem& files = context.platform.files;
  if (!files.FileExists(file)) return FileRemoval::kGone;
  // Ended first: a screensaver left running from a deleted file would go on
  // showing a removed program.
  EndProcessesRunningFrom(context, file);
  // A failed delete that nonetheless left no file still counts as gone.
  if (files.RemoveFile(file) || !files.FileExists(file)) return FileRemoval::kGone;
  if (context.platform.session.IsAdministrator() && files.DeleteAtRestart(file)) {
    return FileRemoval::kScheduled;
  }
  context.log.Line(w::kFile, w::kKept, {file});
  return FileRemoval::kKept;
}

}  // namespace scrsetup
