// The machine as a logged run sees it: the same platform, with every change
// a step makes to files, folders, registry values and links, and every
// shell verb, written to the run's log as it happens. The steps themselves
// stay unaware of the log for these; they log only their decisions (the
// start, processes ended, earlier installations, the exit code).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/run_log.h"

namespace scrsetup {

class LoggedPlatform {
 public:
  // `inner` and `log` must outlive this object.
  LoggedPlatform(Platform& inner, RunLog& log);
  ~LoggedPlatform();
  LoggedPlatform(const LoggedPlatform&) = delete;
  LoggedPlatform& operator=(const LoggedPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  class Files;
  class Keys;
  class ShellVerbs;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Keys> registry_;
  std::unique_ptr<ShellVerbs> shell_;
  Platform platform_;
};

// "HKLM" or "HKCU", as the log names a root.
std::string_view RootName(RegistryRoot root);

}  // namespace scrsetup
