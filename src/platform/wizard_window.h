// The wizard window as the installer's logic sees it: a set of named
// controls on six pages, driven from the core, and the events it reports.
//
// The window decides nothing: it shows what it is told and passes every
// click, and Escape and Enter, on to its WizardEvents. Which page is current is kept by the core;
// ShowPage only makes a page visible, and no page shows before the first
// ShowPage.
#pragma once

#include <cstdint>
#include <string>

namespace scrsetup {

// The window's controls, by their component names.
enum class Control {
  lbTitle,
  lbDescription,
  Link,
  btnBack,
  btnNext,
  btnCancel,
  Label1,  // Directory page text
  Label2,  // License page text
  Label3,  // Readme page text
  Label4,  // Finished page text
  Label5,  // Ready page text
  edLicense,
  rbAccept,
  rbNotAccept,
  edDirectory,
  btnBrowse,
  ProgressBar,
  edReadme,
};

// The number of controls; the one count every control table is sized by.
inline constexpr int kControlCount = static_cast<int>(Control::edReadme) + 1;

// The pages, in their order; the value is the page's index.
enum WizardPage : int {
  kLicensePage = 0,
  kDirectoryPage = 1,
  kReadyPage = 2,
  kProgressPage = 3,
  kReadmePage = 4,
  kFinishedPage = 5,
};

// The number of pages; the one count every page table is sized by.
inline constexpr int kPageCount = kFinishedPage + 1;

// How the window is coloured: as the classic light wizard, dark, or in the
// system's own (high-contrast) colours with nothing painted by the window.
enum class ColourScheme { kLight, kDark, kHighContrast };

// The system colours a scheme may name; the window takes their values from
// the system as it paints.
enum class SystemColour : uint8_t { kButtonFace, kButtonText, kWindow, kWindowText, kHotLight };

// One colour: a fixed 0xRRGGBB value, or a system colour.
struct Colour {
  enum Kind : uint8_t { kFixed, kSystem } kind;
  uint32_t value;  // 0xRRGGBB, or a SystemColour

  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};
constexpr Colour FixedColour(uint32_t rrggbb) { return {Colour::kFixed, rrggbb}; }
constexpr Colour OfSystem(SystemColour colour) {
  return {Colour::kSystem, static_cast<uint32_t>(colour)};
}

// The colours of every part of the window, chosen by the core
// (ChooseWizardColours). A background's text colour is named beside it.
struct WizardColours {
  ColourScheme scheme;
  Colour face, face_text;          // window, pages and foot; their labels and radio buttons
  Colour band, band_text, title;   // header band (and the read-only licence text)
  Colour link;                     // the web link, on the face
  Colour edit, edit_text;          // folder box and readme
  Colour button, button_text;      // push buttons
  Colour disabled_text;            // a disabled button's text
  Colour button_edge;              // their frame (the default button's is doubled)
  Colour progress, progress_back;  // the progress bar's filled and empty parts
  Colour separator;                // the lines under the band and above the foot

  friend constexpr bool operator==(const WizardColours&, const WizardColours&) = default;
};

// Clicks and other user actions, delivered by the window.
class WizardEvents {
 public:
  virtual ~WizardEvents() = default;
  virtual void btnNextClick() = 0;
  virtual void btnBackClick() = 0;
  virtual void btnCancelClick() = 0;
  virtual void btnBrowseClick() = 0;
  virtual void rbAcceptClick() = 0;
  virtual void LinkClick() = 0;
  // Escape, wherever the focus is.
  virtual void EscapePressed() = 0;
  // Enter on `focused`, a control that does not take Enter itself.
  virtual void EnterPressed(Control focused) = 0;
  // Space on `focused`, a control that takes no keys itself (the link).
  virtual void SpacePressed(Control focused) = 0;
};

class WizardWindow {
 public:
  virtual ~WizardWindow() = default;
  // Colours the window (before it is shown); kLight until called.
  virtual void SetColours(const WizardColours& colours) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual std::string Text(Control control) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual bool IsChecked(Control control) = 0;
  // Whether the user can click `control` now: it is visible and enabled.
  virtual bool CanClick(Control control) = 0;
  virtual void Focus(Control control) = 0;
  // Shows `page` and hides the others.
  virtual void ShowPage(WizardPage page) = 0;
  // Sets the progress bar's range to 0..`maximum` and its position. The
  // core calls it only when the value shown changes (ProgressPacer).
  virtual void SetProgress(int position, int maximum) = 0;
  // Paints the progress bar now, so that it shows its new position before
  // the next chunk is copied (nothing to do while it is hidden).
  virtual void RepaintProgress() = 0;
  // Enables or disables the whole window (during the copy loop).
  virtual void SetWindowEnabled(bool enabled) = 0;
  // Closes the window; the message loop then ends.
  virtual void Close() = 0;
  // Shrinks the window to an invisible 1 x 1 pixel without a border, so that
  // a run that ends during its creation never shows it.
  virtual void HideForExit() = 0;
};

}  // namespace scrsetup
