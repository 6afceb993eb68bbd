// The top-level windows of an X display, for `saverpack check`: every
// window mapped on the display's root while a program runs, with its
// caption. host_display_posix.cc loads the X library (libX11.so.6) when a
// watch starts, so saverpack itself links no X library and only `check`
// needs one; host_display_win32.cc has none (check does not run there).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace saverpack {

// A window that was shown: its caption ("" for none) and the program it
// says it belongs to (its class name, e.g. "aurora.scr"; "" when unset).
struct ShownWindow {
  unsigned long id = 0;
  std::string caption;
  std::string program;
};

// Watches one display. Every child of the root window mapped from the
// start of the watch on is collected until Take() hands the list over; a
// window that stays mapped is not listed again.
class DisplayWatch {
 public:
  virtual ~DisplayWatch() = default;
  // Reads what the display reported since the last call, without waiting.
  virtual void Update() = 0;
  // The windows mapped since the last Take().
  virtual std::vector<ShownWindow> Take() = 0;
};

// Connects to display `name` (":99"); nullptr with `failure` set (what is
// missing: the X library, or the display) when it cannot.
std::unique_ptr<DisplayWatch> WatchDisplay(const std::string& name, std::string& failure);

}  // namespace saverpack
