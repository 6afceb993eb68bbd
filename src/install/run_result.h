// How an installation or a removal ended, and the one exit code a silent
// run ends with for each.
#pragma once

#include <cstdint>

#include "platform/run_flags.h"

namespace scrsetup {

enum class RunResult : uint8_t {
  kDone,                // installed, previewed or removed (or the removal not confirmed)
  kDoneAtRestart,       // done, but a held screensaver file goes only at the next restart
  kFailed,              // the copy failed, or the title's lock stayed held: reported,
                        // nothing this run made is left
  kDamaged,             // the package is damaged or cannot be read: reported as a
                        // corrupted file (an uninstaller's by the caller)
  kFileKept,            // the removal's screensaver file is held: nothing removed
  kBackToDirectoryPage  // a folder or target error: reported, back on the Directory
                        // page for another folder
};

// The exit code of a silent run that ended with `result`.
[[nodiscard]] constexpr ExitCode SilentExitCode(RunResult result) {
  switch (result) {
    case RunResult::kDone: return kExitOk;
    case RunResult::kDoneAtRestart: return kExitRestartRequired;
    case RunResult::kDamaged:
    case RunResult::kFileKept: return kExitPackageUnreadable;
    case RunResult::kFailed:
    case RunResult::kBackToDirectoryPage: break;
  }
  return kExitInstallFailed;
}

}  // namespace scrsetup
