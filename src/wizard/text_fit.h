// Where the controls go whose place follows their texts, once the window
// has measured the texts.
//
// The web link is as wide as its text, up to its laid-out width, so that
// the hand cursor and clicks cover the text only. A button is at least as
// wide as laid out, and wider when its text needs it: the text with
// kButtonTextMargin on each side, clear of the focus frame. Buttons grow
// within their row: the foot's buttons, from the right (Cancel, Next,
// Back), keep Cancel's right edge and the gaps between them; the folder box
// gives way to Browse.
#pragma once

#include <array>
#include <span>

#include "wizard/wizard_layout.h"

namespace scrsetup {

inline constexpr int kButtonTextMargin = 8;

// The controls whose texts the window measures, in the order FitToTexts
// takes the widths and places them (the folder box after them): the link,
// the foot's buttons from the right, Browse.
inline constexpr std::array<Control, 5> kMeasuredControls = {
    Control::Link, Control::btnCancel, Control::btnNext, Control::btnBack, Control::btnBrowse};

// Whether a new text of `control` moves controls: it is measured.
bool FollowsItsText(Control control);

struct PlacedControl {
  Control control;
  Edges box;  // in pixels, within its pane
};

// The boxes at `dpi` of the measured controls and of the folder box, from
// the widths in pixels of the measured controls' texts in their fonts (by
// kMeasuredControls; an accelerator mark may count as a character).
std::array<PlacedControl, kMeasuredControls.size() + 1> FitToTexts(
    std::span<const int, kMeasuredControls.size()> text_widths, int dpi);

}  // namespace scrsetup
