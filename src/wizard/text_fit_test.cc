#include "wizard/text_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace scrsetup {
namespace {

using Widths = std::array<int, kMeasuredControls.size()>;  // link, Cancel, Next, Back, Browse

std::map<Control, Edges> Fit(const Widths& widths, int dpi) {
  std::map<Control, Edges> boxes;
  for (const PlacedControl& placed : FitToTexts(widths, dpi)) boxes[placed.control] = placed.box;
  return boxes;
}

void ExpectBox(const std::map<Control, Edges>& boxes, Control control, Edges expected) {
  const Edges& box = boxes.at(control);
  EXPECT_EQ(box.left, expected.left) << static_cast<int>(control);
  EXPECT_EQ(box.top, expected.top) << static_cast<int>(control);
  EXPECT_EQ(box.right, expected.right) << static_cast<int>(control);
  EXPECT_EQ(box.bottom, expected.bottom) << static_cast<int>(control);
}

// At 96 DPI: texts that fit leave every button and the folder box as laid
// out; a longer text widens its button leftwards, pushing the buttons on
// its left along or narrowing the folder box; the link follows its text up
// to its laid-out width.
TEST(TextFit, LongerTextsWidenTheirButtonsLeftwards) {
  struct Case {
    const char* name;
    Widths widths;
    Edges link, cancel, next, back, browse, folder;
  } cases[] = {
      {"texts that fit", {30, 40, 40, 40, 40},
       {8, 342, 39, 356}, {424, 336, 505, 361}, {337, 336, 417, 361}, {256, 336, 337, 361},
       {385, 58, 465, 83}, {32, 60, 377, 81}},
      {"a long Next pushes Back along", {0, 40, 100, 40, 40},
       {8, 342, 9, 356}, {424, 336, 505, 361}, {301, 336, 417, 361}, {220, 336, 301, 361},
       {385, 58, 465, 83}, {32, 60, 377, 81}},
      {"a long Cancel moves Next and Back", {0, 75, 40, 40, 40},
       {8, 342, 9, 356}, {414, 336, 505, 361}, {327, 336, 407, 361}, {246, 336, 327, 361},
       {385, 58, 465, 83}, {32, 60, 377, 81}},
      {"a long Browse narrows the folder box", {0, 40, 40, 40, 90},
       {8, 342, 9, 356}, {424, 336, 505, 361}, {337, 336, 417, 361}, {256, 336, 337, 361},
       {359, 58, 465, 83}, {32, 60, 351, 81}},
      {"a long link stops at its laid-out width", {300, 40, 40, 40, 40},
       {8, 342, 248, 356}, {424, 336, 505, 361}, {337, 336, 417, 361}, {256, 336, 337, 361},
       {385, 58, 465, 83}, {32, 60, 377, 81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<Control, Edges> boxes = Fit(c.widths, kDesignDpi);
    EXPECT_EQ(boxes.size(), kMeasuredControls.size() + 1);
    ExpectBox(boxes, Control::Link, c.link);
    ExpectBox(boxes, Control::btnCancel, c.cancel);
    ExpectBox(boxes, Control::btnNext, c.next);
    ExpectBox(boxes, Control::btnBack, c.back);
    ExpectBox(boxes, Control::btnBrowse, c.browse);
    ExpectBox(boxes, Control::edDirectory, c.folder);
  }
}

// At every scale: Cancel keeps its right edge and the scaled gaps between
// the foot's buttons and between the folder box and Browse stay; a button
// holds its text and its margins and is never narrower than laid out; every
// box keeps its scaled top and bottom.
TEST(TextFit, EveryScaleKeepsEdgesAndGaps) {
  auto gap = [](Control left_one, Control right_one, int dpi) {
    return ScaledEdges(LayoutOf(right_one).box, dpi).left -
           ScaledEdges(LayoutOf(left_one).box, dpi).right;
  };
  for (int dpi : {96, 120, 144, 168, 192, 288}) {
    for (int text : {0, 60, 150}) {
      SCOPED_TRACE(testing::Message() << dpi << " DPI, texts " << text << " wide");
      const Widths widths = {text, text, text, text, text};
      const std::map<Control, Edges> boxes = Fit(widths, dpi);
      for (const auto& [control, box] : boxes) {
        const Edges laid_out = ScaledEdges(LayoutOf(control).box, dpi);
        EXPECT_EQ(box.top, laid_out.top);
        EXPECT_EQ(box.bottom, laid_out.bottom);
        if (control == Control::Link || control == Control::edDirectory) {
          EXPECT_EQ(box.left, laid_out.left);
          EXPECT_LE(box.right, laid_out.right);
          continue;
        }
        EXPECT_GE(box.right - box.left, ScaledLength(LayoutOf(control).box.width, dpi));
        EXPECT_GE(box.right - box.left, text + 2 * ScaledLength(kButtonTextMargin, dpi));
      }
      EXPECT_EQ(boxes.at(Control::btnCancel).right,
                ScaledEdges(LayoutOf(Control::btnCancel).box, dpi).right);
      EXPECT_EQ(boxes.at(Control::btnBrowse).right,
                ScaledEdges(LayoutOf(Control::btnBrowse).box, dpi).right);
      EXPECT_EQ(boxes.at(Control::btnCancel).left - boxes.at(Control::btnNext).right,
                gap(Control::btnNext, Control::btnCancel, dpi));
      EXPECT_EQ(boxes.at(Control::btnNext).left - boxes.at(Control::btnBack).right,
                gap(Control::btnBack, Control::btnNext, dpi));
      EXPECT_EQ(boxes.at(Control::btnBrowse).left - boxes.at(Control::edDirectory).right,
                gap(Control::edDirectory, Control::btnBrowse, dpi));
      EXPECT_EQ(boxes.at(Control::Link).right - boxes.at(Control::Link).left,
                std::min(text + 1, ScaledLength(LayoutOf(Control::Link).box.width, dpi)));
    }
  }
}

// A button or link added to the layout is fitted to its text too.
TEST(TextFit, EveryButtonAndTheLinkFollowTheirTexts) {
  for (const ControlLayout& layout : kControlLayouts) {
    EXPECT_EQ(FollowsItsText(layout.control),
              layout.kind == ControlKind::kButton || layout.kind == ControlKind::kLink)
        << static_cast<int>(layout.control);
  }
}

}  // namespace
}  // namespace scrsetup
