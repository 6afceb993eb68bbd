// The wizard window's layout at 96 DPI: where every control sits, what kind
// of control it is and its initial state, and how it scales to a monitor's
// DPI. Controls are made without text: the core sets every text before the
// window is shown, and the controls that follow their texts are then placed
// by FitToTexts (wizard/text_fit.h).
//
// The window is 513 x 370 (client area): a white header band at the top, a
// page area (the notebook) in the middle holding one of six pages, and a foot
// with the link and the three buttons. Page controls are placed relative to
// the notebook, band controls relative to the band.
#pragma once

#include <array>

#include "platform/wizard_window.h"

namespace scrsetup {

struct Box {
  int x, y, width, height;
};

// The DPI the layout is drawn for.
inline constexpr int kDesignDpi = 96;

// A length of the layout in pixels at `dpi`: rounded to the nearest pixel,
// halves up, as MulDiv rounds.
constexpr int ScaledLength(int design_pixels, int dpi) {
  return (design_pixels * dpi + kDesignDpi / 2) / kDesignDpi;
}

// A box in pixels, by its edges.
struct Edges {
  int left, top, right, bottom;
};

// A box of the layout at `dpi`: its edges are scaled, not its size, so
// neighbouring boxes stay neighbours.
constexpr Edges ScaledEdges(const Box& box, int dpi) {
  return {ScaledLength(box.x, dpi), ScaledLength(box.y, dpi), ScaledLength(box.x + box.width, dpi),
          ScaledLength(box.y + box.height, dpi)};
}

inline constexpr int kClientWidth = 513;
inline constexpr int kClientHeight = 370;
// The white header band (Panel2), full width; an etched line runs under it.
inline constexpr int kBandHeight = 65;
// The foot under the lower etched line, holding the link and the buttons.
inline constexpr int kFootHeight = 45;
inline constexpr Box kNotebookBox{8, 72, 497, 249};

// Where a control lives: on the window itself, in the header band, or on
// one of the pages (PagePane; the value is the page index).
enum class Pane : int {
  kWindow = -2,
  kBand = -1,
};

inline constexpr Pane PagePane(WizardPage page) { return static_cast<Pane>(page); }

enum class ControlKind {
  kLabel,         // one line, cut with "..." when too long
  kWrappedLabel,  // word-wrapped over its height
  kLink,          // one line, clickable
  kButton,
  kRadioButton,
  kEdit,          // one line
  kMemo,          // multi-line with a vertical scroll bar
  kReadOnlyMemo,
  kProgressBar,
};

enum ControlFlags : unsigned {
  kNoFlags = 0,
  kHidden = 1,
  kDisabled = 2,
  kChecked = 4,
  // A radio button that belongs to the group of the control before it.
  kContinuesGroup = 8,
};

struct ControlLayout {
  Control control;
  Pane pane;
  ControlKind kind;
  Box box;
  unsigned flags;
};

// The window makes them in the core's reading order (wizard/wizard_keys.h),
// which is also the tab order; labels take no focus.
inline constexpr std::array<ControlLayout, kControlCount> kControlLayouts{{
    {Control::btnNext, Pane::kWindow, ControlKind::kButton, {337, 336, 80, 25}, kDisabled},
    {Control::btnCancel, Pane::kWindow, ControlKind::kButton, {424, 336, 81, 25}, kNoFlags},

    {Control::Label2, PagePane(kLicensePage), ControlKind::kWrappedLabel, {32, 8, 417, 28},
     kNoFlags},
    {Control::edLicense, PagePane(kLicensePage), ControlKind::kReadOnlyMemo, {32, 42, 433, 145},
     kNoFlags},
    {Control::rbAccept, PagePane(kLicensePage), ControlKind::kRadioButton, {32, 196, 433, 17},
     kNoFlags},
    {Control::rbNotAccept, PagePane(kLicensePage), ControlKind::kRadioButton, {32, 217, 433, 17},
     kChecked | kContinuesGroup},

    {Control::Label1, PagePane(kDirectoryPage), ControlKind::kWrappedLabel, {76, 10, 389, 42},
     kNoFlags},
    {Control::edDirectory, PagePane(kDirectoryPage), ControlKind::kEdit, {32, 60, 345, 21},
     kNoFlags},
    {Control::btnBrowse, PagePane(kDirectoryPage), ControlKind::kButton, {385, 58, 80, 25},
     kNoFlags},

    {Control::Label5, PagePane(kReadyPage), ControlKind::kWrappedLabel, {32, 8, 433, 56}, kNoFlags},

    {Control::ProgressBar, PagePane(kProgressPage), ControlKind::kProgressBar, {32, 8, 433, 25},
     kNoFlags},

    {Control::Label3, PagePane(kReadmePage), ControlKind::kLabel, {32, 8, 433, 14}, kNoFlags},
    {Control::edReadme, PagePane(kReadmePage), ControlKind::kMemo, {32, 28, 433, 193}, kNoFlags},

    {Control::Label4, PagePane(kFinishedPage), ControlKind::kWrappedLabel, {32, 8, 433, 42},
     kNoFlags},

    {Control::btnBack, Pane::kWindow, ControlKind::kButton, {256, 336, 81, 25}, kHidden},

    {Control::lbTitle, Pane::kBand, ControlKind::kLabel, {18, 12, 430, 19}, kNoFlags},
    {Control::lbDescription, Pane::kBand, ControlKind::kWrappedLabel, {40, 34, 408, 28}, kNoFlags},

    // Its width follows its text, up to the width given here.
    {Control::Link, Pane::kWindow, ControlKind::kLink, {8, 342, 240, 14}, kNoFlags},
}};

constexpr bool EveryControlLaidOutOnce() {
  for (int i = 0; i < kControlCount; ++i) {
    int found = 0;
    for (const ControlLayout& layout : kControlLayouts) {
      if (static_cast<int>(layout.control) == i) ++found;
    }
    if (found != 1) return false;
  }
  return true;
}
static_assert(EveryControlLaidOutOnce());

// The layout of `control`.
inline const ControlLayout& LayoutOf(Control control) {
  const ControlLayout* found = kControlLayouts.data();
  while (found->control != control) ++found;
  return *found;
}

// The pictures: the monitor in the header band (Image2) and the folder icon
// on the Directory page (Image1).
struct PictureLayout {
  Pane pane;
  Box box;
};
inline constexpr PictureLayout kHeaderPicture{Pane::kBand, {456, 8, 48, 48}};
inline constexpr PictureLayout kFolderPicture{PagePane(kDirectoryPage), {32, 8, 32, 32}};

}  // namespace scrsetup
