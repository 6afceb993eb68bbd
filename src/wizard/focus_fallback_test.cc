/*
 * Checks each step of the focus fallback: the chosen control wins back the focus, the focused one
 * keeps it while the chosen one is unusable, and otherwise the first usable tab stop in reading
 * order takes it. When no usable tab stop exists, nothing takes it.
 */
#include "wizard/focus_fallback.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace scrsetup {
namespace {

// Builds a ControlSet from a list, one ControlBit per control.
ControlSet Set(std::initializer_list<Control> controls) {
  ControlSet set = 0;
  for (Control control : controls) set |= ControlBit(control);
  return set;
}

TEST(FocusFallback, TheChosenControlElseTheFocusedElseTheFirstTabStop) {
  using C = Control;
  const std::optional<Control> none;
  // Usable and tab stop sets are given separately, so rows can show a tab stop that is hidden or a
  // usable control that is not a stop, like the unchecked radio button passed over for the licence
  // text.
  struct Case {
    const char* name;
    std::optional<Control> chosen, focused;
    ControlSet usable, tab_stops;
    std::optional<Control> expected;
  } cases[] = {
      {"the chosen control takes the focus back", C::btnNext, C::btnCancel,
       Set({C::btnNext, C::btnCancel}), Set({C::btnNext, C::btnCancel}), C::btnNext},
      {"the focus stays where the user put it while the chosen one is hidden", C::btnNext,
       C::Link, Set({C::btnCancel, C::Link}), Set({C::btnCancel, C::Link}), C::Link},
      {"a hidden focused control hands it to the first tab stop", C::btnNext, C::btnBack,
       Set({C::btnCancel, C::Link}), Set({C::btnCancel, C::Link}), C::btnCancel},
      {"the copy: Next and Back hidden, Cancel disabled, the link stands in", C::btnNext, none,
       Set({C::ProgressBar, C::Link, C::lbTitle}), Set({C::Link}), C::Link},
      {"the copy without a link: nothing takes it", C::btnNext, none,
       Set({C::ProgressBar, C::lbTitle}), ControlSet{0}, none},
      {"the licence page before acceptance: the licence text, not the unchecked radio button",
       C::btnNext, none,
       Set({C::edLicense, C::rbAccept, C::rbNotAccept, C::btnCancel, C::Link}),
       Set({C::edLicense, C::rbNotAccept, C::btnNext, C::btnCancel, C::Link}), C::edLicense},
      {"the page's controls come before the foot's", none, none,
       Set({C::btnBack, C::btnBrowse, C::edDirectory}), Set({C::btnBack, C::btnBrowse, C::edDirectory}),
       C::edDirectory},
      {"a tab stop that is hidden is passed over", none, none, Set({C::btnCancel}),
       Set({C::edReadme, C::btnCancel}), C::btnCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is built in FocusState's field order: chosen, focused, usable, tab stops.
    EXPECT_EQ(FocusBelongsOn({c.chosen, c.focused, c.usable, c.tab_stops}), c.expected);
  }
}

}  // namespace
}  // namespace scrsetup
