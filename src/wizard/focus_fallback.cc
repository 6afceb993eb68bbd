/*
 * Picks the control that should hold the focus: the chosen one, then the focused one, then the
 * first usable tab stop.
 */
#include "wizard/focus_fallback.h"

#include "wizard/wizard_keys.h"

namespace scrsetup {

std::optional<Control> FocusBelongsOn(const FocusState& state) {
  auto usable = [&state](std::optional<Control> control) {
    return control && (state.usable & ControlBit(*control));
  };
  if (usable(state.chosen)) return state.chosen;
  if (usable(state.focused)) return state.focused;
  // Only this step needs a tab stop; chosen and focused need only be usable.
  for (Control control : kReadingOrder) {
    if (state.usable & state.tab_stops & ControlBit(control)) return control;
  }
  return std::nullopt;
}

}  // namespace scrsetup
