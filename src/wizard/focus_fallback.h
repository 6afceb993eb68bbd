// Where the keyboard focus goes when the wizard's controls change: a page
// shown, a control shown, hidden, enabled or disabled, the window
// activated. The window asks after each such change and moves the focus
// there; it keeps no rule of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/wizard_window.h"

namespace scrsetup {

// A set of controls: bit i for the control of value i.
using ControlSet = uint32_t;
static_assert(kControlCount <= 32);
constexpr ControlSet ControlBit(Control control) {
  return ControlSet{1} << static_cast<int>(control);
}

struct FocusState {
  std::optional<Control> chosen;   // the control the user or the core focused last
  std::optional<Control> focused;  // the control that has the focus now
  ControlSet usable = 0;           // the controls shown and enabled
  ControlSet tab_stops = 0;        // the controls Tab stops at
};

// The control the focus belongs on: the chosen one while it is usable;
// else the focused one while it is; else the first usable tab stop in
// reading order (kReadingOrder), which stands in for the chosen one
// without becoming it, so the focus goes back as soon as the chosen one is
// usable again. nullopt when no control can take it.
std::optional<Control> FocusBelongsOn(const FocusState& state);

}  // namespace scrsetup
