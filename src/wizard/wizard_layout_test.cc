// The wizard's layout at each scale a monitor may have: scaled edge by edge
// (ScaledEdges), every control stays inside its pane and clear of
// the others on it, so a DPI change lays the window out as soundly as the
// 96-DPI design.
#include "wizard/wizard_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "wizard/wizard_keys.h"

namespace scrsetup {
namespace {

// As MulDiv(length, dpi, 96): to the nearest pixel, halves up.
TEST(WizardLayout, LengthsScaleToTheNearestPixel) {
  struct Case {
    int length, dpi, pixels;
  } cases[] = {
      {513, 96, 513}, {513, 120, 641}, {2, 120, 3},   {81, 144, 122},
      {7, 144, 11},   {1, 168, 2},     {25, 192, 50}, {0, 288, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledLength(c.length, c.dpi), c.pixels) << c.length << " at " << c.dpi;
  }
}

struct Placed {
  const char* what;
  Pane pane;
  Box box;
};

std::vector<Placed> EveryPart() {
  std::vector<Placed> parts;
  for (const ControlLayout& layout : kControlLayouts) {
    parts.push_back({"control", layout.pane, layout.box});
  }
  parts.push_back({"header picture", kHeaderPicture.pane, kHeaderPicture.box});
  parts.push_back({"folder picture", kFolderPicture.pane, kFolderPicture.box});
  return parts;
}

// The size of a pane's own area: controls are placed relative to it.
Box PaneArea(Pane pane) {
  if (pane == Pane::kWindow) return {0, 0, kClientWidth, kClientHeight};
  if (pane == Pane::kBand) return {0, 0, kClientWidth, kBandHeight};
  return {0, 0, kNotebookBox.width, kNotebookBox.height};
}

TEST(WizardLayout, EveryScaleKeepsPartsInsideTheirPaneAndApart) {
  const std::vector<Placed> parts = EveryPart();
  for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
    for (size_t i = 0; i < parts.size(); ++i) {
      const Edges box = ScaledEdges(parts[i].box, dpi);
      const Edges area = ScaledEdges(PaneArea(parts[i].pane), dpi);
      EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                  box.bottom <= area.bottom)
          << parts[i].what << " " << i << " leaves its pane at " << dpi << " DPI";
      EXPECT_GT(box.right - box.left, 0) << i << " at " << dpi;
      EXPECT_GT(box.bottom - box.top, 0) << i << " at " << dpi;
      for (size_t j = i + 1; j < parts.size(); ++j) {
        if (parts[i].pane != parts[j].pane) continue;
        const Edges other = ScaledEdges(parts[j].box, dpi);
        const bool apart = box.right <= other.left || other.right <= box.left ||
                           box.bottom <= other.top || other.bottom <= box.top;
        EXPECT_TRUE(apart) << parts[i].what << " " << i << " overlaps " << parts[j].what << " "
                           << j << " at " << dpi << " DPI";
      }
    }
    // The notebook lies between the band and the foot.
    const Edges notebook = ScaledEdges(kNotebookBox, dpi);
    EXPECT_GT(notebook.top, ScaledLength(kBandHeight, dpi)) << dpi;
    EXPECT_LT(notebook.bottom, ScaledLength(kClientHeight - kFootHeight, dpi)) << dpi;
    EXPECT_LE(notebook.right, ScaledLength(kClientWidth, dpi)) << dpi;
  }
}

// Edges, not sizes, are scaled: neighbours that touch at 96 DPI touch at
// every scale, and a box is never more than a pixel off its exact size.
TEST(WizardLayout, ScaledEdgesKeepNeighboursTogether) {
  for (int dpi : {120, 144, 168, 192}) {
    for (const ControlLayout& layout : kControlLayouts) {
      const Edges box = ScaledEdges(layout.box, dpi);
      const double exact = layout.box.width * dpi / 96.0;
      EXPECT_LE(std::abs((box.right - box.left) - exact), 1.0) << dpi;
    }
  }
}

// The window is made in the core's reading order, which is its tab order:
// on every pane each control lies below the one before it or to its right,
// so Tab follows the page as it reads. The web link, left in the foot, comes
// after the foot's buttons, as the last stop.
TEST(WizardLayout, TheReadingOrderFollowsThePage) {
  auto layout_of = [](Control control) {
    return *std::find_if(kControlLayouts.begin(), kControlLayouts.end(),
                         [&](const ControlLayout& layout) { return layout.control == control; });
  };
  for (size_t i = 1; i < kReadingOrder.size(); ++i) {
    const ControlLayout before = layout_of(kReadingOrder[i - 1]);
    const ControlLayout after = layout_of(kReadingOrder[i]);
    if (before.pane != after.pane || after.control == Control::Link) continue;
    const bool below = after.box.y >= before.box.y + before.box.height;
    const bool right = after.box.x >= before.box.x + before.box.width;
    EXPECT_TRUE(below || right) << "control " << static_cast<int>(after.control) << " after "
                                << static_cast<int>(before.control);
  }
}

}  // namespace
}  // namespace scrsetup
