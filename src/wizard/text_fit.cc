#include "wizard/text_fit.h"

#include <algorithm>

namespace scrsetup {
namespace {

int ButtonWidth(Control button, int text_width, int dpi) {
  return std::max(text_width + 2 * ScaledLength(kButtonTextMargin, dpi),
                  ScaledLength(LayoutOf(button).box.width, dpi));
}

}  // namespace

bool FollowsItsText(Control control) {
  return std::find(kMeasuredControls.begin(), kMeasuredControls.end(), control) !=
         kMeasuredControls.end();
}

// Each row is placed from the right: a control ends where its laid-out
// right edge was, less how far the one to its right moved its left edge.
std::array<PlacedControl, kMeasuredControls.size() + 1> FitToTexts(
    std::span<const int, kMeasuredControls.size()> text_widths, int dpi) {
  std::array<PlacedControl, kMeasuredControls.size() + 1> placed;
  const Box& link = LayoutOf(Control::Link).box;
  Edges link_box = ScaledEdges(link, dpi);
  link_box.right = link_box.left + std::min(text_widths[0] + 1, ScaledLength(link.width, dpi));
  placed[0] = {Control::Link, link_box};
  int moved = 0;  // how far the left edge of the control to the right moved
  for (size_t i = 1; i < placed.size(); ++i) {
    const Control control = i < kMeasuredControls.size() ? kMeasuredControls[i] : Control::edDirectory;
    if (control == Control::btnBrowse) moved = 0;  // the Directory page's row
    Edges box = ScaledEdges(LayoutOf(control).box, dpi);
    const int laid_out_left = box.left;
    box.right -= moved;
    // The folder box keeps its left edge; a button grows leftwards.
    if (control != Control::edDirectory) {
      box.left = box.right - ButtonWidth(control, text_widths[i], dpi);
    }
    moved = laid_out_left - box.left;
    placed[i] = {control, box};
  }
  return placed;
}

}  // namespace scrsetup
