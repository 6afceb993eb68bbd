// The processes running on the machine, as far as the installer deals with
// them: which file each one runs from, and ending one. The installer ends
// only processes whose image is its own screensaver file (a screensaver or
// its preview, which keep no document); which ones those are is decided by
// the caller from the full paths listed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrsetup {

struct RunningProcess {
  uint32_t id = 0;
  // The full path of the file the process runs from, in the ANSI code
  // page; empty when the system does not tell it.
  std::string image;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Every process whose image path the system reports to this user.
  [[nodiscard]] virtual std::vector<RunningProcess> List() = 0;
  // Asks the system to end the process `id` at once; false when it refuses
  // or the process is gone. The process may take a moment to go.
  [[nodiscard]] virtual bool End(uint32_t id) = 0;
};

}  // namespace scrsetup
