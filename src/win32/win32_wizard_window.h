// The wizard window on Win32.
//
// A top-level window with a white header band and six pages, each a child
// window (WS_EX_CONTROLPARENT) that is shown only while it is the current
// page. Keyboard navigation runs through IsDialogMessage on the top-level
// window; every click goes to the WizardEvents.
#pragma once

#include <windows.h>

#include <array>

#include <commctrl.h>

#include "win32/dpi_scale.h"
#include "win32/wizard_resources.h"
#include "platform/wizard_window.h"
#include "wizard/wizard_layout.h"

namespace scrsetup::win32 {

class Win32Application;

class Win32WizardWindow : public WizardWindow {
 public:
  Win32WizardWindow(HINSTANCE instance, WizardEvents& events, Win32Application& app);
  ~Win32WizardWindow() override;

  HWND handle() const { return window_; }
  // Centres the window on the screen and shows it.
  void ShowCentred();
  // Gives Tab, Escape, Enter, arrows and accelerator keys their dialog
  // meaning; true when `message` was handled.
  bool TranslateDialogKeys(MSG& message);
  // Shows the hourglass over the whole window until called with false.
  void SetWaitCursor(bool waiting);

  void SetColours(const WizardColours& colours) override;
  void SetCaption(const std::string& caption) override;
  void SetText(Control control, const std::string& text) override;
  std::string Text(Control control) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  bool IsChecked(Control control) override;
  bool CanClick(Control control) override;
  void Focus(Control control) override;
  void ShowPage(WizardPage page) override;
  void SetProgress(int position, int maximum) override;
  void RepaintProgress() override;
  void SetWindowEnabled(bool enabled) override;
  void Close() override;
  void HideForExit() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PaneProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
  static void RegisterClasses(HINSTANCE instance);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateChildren(HINSTANCE instance);
  HWND PaneWindow(HINSTANCE instance, Pane pane);
  RECT PaneBox(Pane pane) const;
  RECT BoxOf(const Box& box) const;
  HFONT FontOf(Control control, const WizardResources& resources) const;
  void Rescale(int dpi, const RECT& suggested);
  HWND CreateControl(HINSTANCE instance, const ControlLayout& layout);
  HWND CreatePicture(HINSTANCE instance, const PictureLayout& layout, DWORD style, UINT type,
                     HANDLE picture);
  HWND Handle(Control control) const;

  void OnCommand(int id, int code);
  void Click(Control control);
  void PressEnter();
  void MoveFocus(HWND target, bool select_text);
  void MarkDefaultButton(Control pressed);
  void KeepFocusUsable();
  void RestoreFocus();
  bool CanTakeFocus(HWND control) const;
  void SyncRadioTabStops();
  int TextWidth(Control control);
  void FitControlsToTexts();
  LRESULT ColourStatic(HDC dc, HWND control);
  LRESULT ColourEdit(HDC dc);
  LRESULT Paint(HDC dc, Colour text, Colour background, HBRUSH brush);
  bool IsDark() const { return colours_.scheme == ColourScheme::kDark; }
  HBRUSH Brush(Colour colour, const ScopedBrush& made) const;
  void ApplyDarkLook();
  LRESULT OnNotify(const NMHDR& header);
  void PaintButton(const NMCUSTOMDRAW& draw);
  void PaintLines();

  WizardEvents& events_;
  Win32Application& app_;
  DpiScale scale_;
  const HINSTANCE instance_;
  WizardResources resources_;
  // As the core chose them; the brushes of their fixed background colours.
  WizardColours colours_;
  ScopedBrush face_brush_, band_brush_, edit_brush_;
  HWND window_ = nullptr;
  HWND header_picture_ = nullptr;
  HWND folder_picture_ = nullptr;
  HWND band_ = nullptr;
  std::array<HWND, kPageCount> pages_{};
  std::array<HWND, kControlCount> controls_{};
  // The control last focused by the user or the core (see RestoreFocus).
  HWND chosen_focus_ = nullptr;
  bool placing_fallback_focus_ = false;
  bool waiting_ = false;
};

}  // namespace scrsetup::win32
