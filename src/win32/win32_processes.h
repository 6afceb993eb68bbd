// The running processes through the tool-help snapshot, each one's image
// path asked of the process itself.
#pragma once

#include "platform/processes.h"

namespace scrsetup::win32 {

class Win32Processes : public Processes {
 public:
  std::vector<RunningProcess> List() override;
  bool End(uint32_t id) override;
};

}  // namespace scrsetup::win32
