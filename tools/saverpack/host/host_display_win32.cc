/*
 * Reports failure with nullptr on every call: Windows has no X display.
 */
#include "saverpack/host/host_display.h"

namespace saverpack {

std::unique_ptr<DisplayWatch> WatchDisplay(const std::string&, std::string& failure) {
  failure = "Windows has no X display to watch";
  return nullptr;
}

}  // namespace saverpack
